/*
 * Fills the rank announcement from a finished arena battle. Init takes the new rank from the
 * result, the player's card from the user data and the opponent's from the battle's EnemyInfo,
 * then plays the animation. Both cards go through FillCard.
 */
#include "content/arena/pvp_rank_change.h"

#include <cstdint>
#include <string>

#include "battle/battle_manager.h"
#include "battle/modes/pvp_battle.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "protocol/battle_guild/arena.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextLevel = 2000134;
constexpr int kMedals = 3;

// Parts are looked up by path under the card, and a text that is not found is skipped, so a card
// may lack some of them.
void FillCard(Handle<Node> card, const std::string& name, int level, std::int64_t battlePoint, int portraitId) {
  if (!card) return;
  const auto set = [&](std::string_view path, const std::string& text) {
    if (const auto child = card->Find(path)) {
      if (const auto label = child->Get<Text>()) label->SetText(text);
    }
  };
  set("Name", name);
  set("Lv", GetString(kTextLevel, ToNumberString(level, "D")));
  set("BattlePoint", ToNumberString(battlePoint));
  if (const auto figure = card->Find("Figure/Char/1")) KeUIUtils::SetPortrait(portraitId, figure->Get<Image>());
}

}  // namespace

KEST_REGISTER(KeUIPvpRankChange, KeUIWindow) { KEST_FIELDS(PvpRankMine, PvpRankEnemy, RankIcons, RankTxt); }

void KeUIPvpRankChange::Init(Handle<KeBattleManager> manager, Ref<PvpResultProto> result) {
  const auto battle = manager ? manager->UIBattle().As<KeUIPvpBattle>() : nullptr;
  // Any battle other than an arena one, or a null result, leaves the window as it was.
  if (!battle || !result) return;
  const int rank = result->new_rank;
  for (int i = 0; i < RankIcons.Count(); ++i) {
    // Rank 2 lights only index 1. Rank 7 lights none of the first three, but index 3, since 7 >
    // kMedals.
    if (RankIcons[i]) RankIcons[i]->SetActive(i < kMedals ? rank == i + 1 : rank > kMedals);
  }
  // Plain digits: the rank stands alone, large.
  RankTxt->SetText(ToNumberString(rank, "D"));

  const auto& data = KeDataManager::Instance();
  FillCard(PvpRankMine, data.User->Name.Value(), data.User->Lv.Value(), data.GetPartyBattlePoint(PartyType::PARTY_PVP),
           data.User->PortraitId.Value());
  if (const auto enemy = battle->EnemyInfo) {
    FillCard(PvpRankEnemy, KeUIUtils::PlayerText(enemy->user_name), enemy->lv, enemy->battle_point, enemy->portrait_id);
  }
  // Played last, so that the animation starts with the texts already filled.
  if (const auto animator = GetNode()->Get<Animator>()) animator->Play();
}

}  // namespace kest
