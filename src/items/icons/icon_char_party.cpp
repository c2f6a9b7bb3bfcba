/*
 * Fills a party icon from one of the player's characters or from one of three kinds of enemy
 * record. A fill first clears the focus, strength and boss marks, then goes through ShowCharacter,
 * which hides the life bars and draws frame, job, attribute and portrait. Life is shown after that
 * call, which would otherwise hide it again. Marks may be absent from an icon: ShowMark makes one
 * through Mark only in order to show it, and hides only what is there. SetStrongAttr and
 * GetCharacterAttr read the table row that ShowCharacter stores, so they answer for the last
 * character drawn.
 */
#include "items/icons/icon_char_party.h"

#include <algorithm>

#include "battle/party/party_setting.h"
#include "character/tab/character_tab.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/content/defense_war_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "engine/widgets/slider.h"
#include "protocol/battle_guild/guild_raid.h"
#include "protocol/battle_guild/trial_tower.h"
#include "protocol/core/battle.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/item_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/style_pack.h"
#include "ui/effects/ui_effect.h"
#include "ui/utils/images.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr float kFullLife = 100;
// The parts that an icon shows only in some modes, for some characters or after a tap.
constexpr std::string_view kMarks[] = {"FocusBG", "check",  "cancel",   "HP",   "HP_Defense",      "Strong",
                                       "Weak",    "IsAlba", "IsBattle", "Boss", "IsDefenseBattle", "InSet"};

// Gives a percentage, not a fraction: 150 left of 600 is 25. The clamp keeps the result between 0
// and 100 when `left` is negative or above `life`, and a `life` of 0 gives 0 instead of a division
// by zero.
float LifePercent(float left, float life) { return life > 0 ? std::clamp(left / life, 0.0f, 1.0f) * kFullLife : 0; }

// Pieces are counted by their own item id, so this first looks for the piece whose MixResult is
// the character. A character without such a piece counts as 0.
int PiecesHeldOf(int charId) {
  const auto piece =
      KeTableManager::Instance().ItemPieceChar().Find([&](auto row) { return row->MixResult == charId; });
  return piece ? KeDataManager::Instance().CharPiece->GetCount(piece->Id) : 0;
}

// For enemies whose job is taken from the character table; 0 if the id has no row.
int JobTypeOf(int charId) {
  const auto row = KeTableManager::Instance().Character()[charId];
  return row ? row->JobType : 0;
}

}  // namespace

void ShowAwakenStars(Handle<Node> row, int level) {
  for (const Handle<Node> star : row->Children()) {
    // Style 0 is lit and 1 unlit. With level 3 the stars "0", "1" and "2" are lit and "3" onwards
    // are not; level 0 lights none. A name that is no number counts as star 0.
    star->Get<StylePack>()->Apply(ParseInt(star->Name()).value_or(0) >= level ? 1 : 0);
  }
}

KEST_REGISTER(KeUISIconCharParty, KeUIIcon) {
  // Optional because SetStrongAttr and SetBossTag fetch these through Mark the first time they
  // have something to show.
  KEST_OPTIONAL_FIELDS(m_goStrongAttrs, m_goBossTag);
  KEST_HANDLERS(OnLongPress);
}

void KeUISIconCharParty::SetIconCollection(Ref<KeCharData> character, ECharacterOrderBy orderBy, bool showBp,
                                           bool useLongPress, bool isDefense) {
  SetFocusBG(false);
  SetStrongAttr(0);
  SetBossTag(false);
  // Without a character only the marks above are cleared; the picture and `data` stay as they
  // were.
  if (!character) return;
  // These are kept beyond the fill: InfoText reads the order, and OnLongPress fills the icon again
  // from them once the tab reports back.
  data = character;
  m_orderBy = orderBy;
  m_showBp = showBp;
  m_bUseLongPress = useLongPress;

  // The defense war keeps the main character, who never awakens, as she was when it began.
  const KeDataManager& player = KeDataManager::Instance();
  const KeDefenseWarData& war = *player.DefenseWar;
  if (isDefense && data->AwakenLv == 0) {
    ShowCharacter(war.Main_char_id, war.Main_char_job, war.Main_char_avatar_id, 0);
  } else {
    // Only the main character wears a chosen avatar. For the others 0 makes ShowCharacter take the
    // portrait that goes with the job.
    const int avatarId = KeUtils::IsMainChar(data->CharId) ? player.User->AvatarId.Value() : 0;
    ShowCharacter(data->CharId, data->Job, avatarId, data->AwakenLv);
  }
  Part("Info")->Get<Text>()->SetText(m_showBp ? InfoText(isDefense) : "");
  // Must follow ShowCharacter, which hides the defense bar and clears m_bDefenseEnd.
  if (isDefense) ShowDefenseLife();
}

void KeUISIconCharParty::SetDefenseInfo(Ref<EntryProto> allyInfo, Ref<EntryProto> planInfo) {
  defenseAllyInfo = allyInfo;
  defensePlanInfo = planInfo;
}

void KeUISIconCharParty::ShowCharacter(int charId, int job, int avatarId, int awakenLv) {
  // A bar still running for the previous character would go on writing its values into this one.
  StopAllRoutines();
  for (const auto effect : GetNode()->GetAllInChildren<KeUIEffect>(Include::Inactive)) {
    effect->SetEffectMode(KeUIEffect::EEffectMode::None);
  }
  // Hidden through Part rather than Mark, so that a part the icon does not have is not made just
  // to be hidden.
  for (const char* part : {"IsAlba", "HP", "HP_Defense"}) SetActiveIfAny(Part(part), false);
  m_bDefenseEnd = false;
  ShowFallen(false);
  ShowAwakenLv(awakenLv != 0);
  UpdateAwakenLv(awakenLv);

  const auto image = [this](std::string_view path) { return Part(path)->Get<Image>(); };
  // The frame and background have no look for level 0, so an unawakened character gets that of
  // level 1. The stars above still use the real level.
  const int look = std::max(awakenLv, 1);
  KeUIUtils::SetBorderIconEx(look, image("Border"));
  KeUIUtils::SetAttrTypeBorderIconEx(look, image("BorderAttr"));
  image("Pos_UserIcon")->SetSprite(nullptr);
  KeUIUtils::SetIconCharSubBg(look, image("Pos_UserIcon"));

  m_TableChar = KeTableManager::Instance().Character()[charId];
  // An id without a row gets the frame and background only, and GetCharacterAttr then answers 0.
  if (!m_TableChar) return;
  KeUIUtils::SetJobTypeIconEx(static_cast<JobType>(m_TableChar->JobType), image("JobType"));
  KeUIUtils::SetAttrTypeIconEx(m_TableChar->Attr, image("Attr"));
  // An avatar's own picture comes first. With avatar 0, or when no entry is found for the avatar,
  // the portrait comes from the stats of the character's job.
  if (const auto show = avatarId != 0 ? KeDataManager::GetCharShow(charId, job, avatarId) : nullptr) {
    KeUIUtils::SetTableIconImage(show->Icon, image("Pos_UserIcon/Icon"));
  } else if (const auto stat = KeDataManager::GetCharStat(charId, job)) {
    KeUIUtils::SetPortraitIcon(stat->Show, image("Pos_UserIcon/Icon"));
  }
}

// The figure follows the sort order, so that the player sees what the list is sorted by. Awakening
// level 0 is the main character, who shows no count of pieces, and an order without a case here
// gives an empty text.
std::string KeUISIconCharParty::InfoText(bool isDefense) const {
  const auto text = [](int id, const FormatArg& value) { return GetString(id, ToNumberString(value)); };
  const CharParamProto& stats = *data->Parameters;
  switch (m_orderBy) {
    using enum ECharacterOrderBy;
    case Piece: return data->AwakenLv == 0 ? "" : text(2002110, PiecesHeldOf(data->CharId));
    case Hp: return text(2002112, stats.life);
    case BattlePoint: return text(2002113, isDefense ? DefenseBattlePoint() : stats.battle_point);
    case Atk: return text(2002114, stats.atk);
    case Str: return text(2002115, stats.str);
    case Wis: return text(2002116, stats.wis);
    case Dex: return text(2002117, stats.dex);
    case Vit: return text(2002118, stats.vit);
    default: return {};
  }
}

std::int64_t KeUISIconCharParty::DefenseBattlePoint() const {
  // The ally's entry wins over the planned one, as in ShowDefenseLife, so that figure and bar
  // describe the same entry. With neither, an awakened character shows her current points and the
  // main character those stored with the war.
  if (const auto entry = defenseAllyInfo ? defenseAllyInfo : defensePlanInfo) return entry->battle_point;
  if (data->AwakenLv != 0) return data->Parameters->battle_point;
  return KeDataManager::Instance().DefenseWar->Main_char_battle_point;
}

void KeUISIconCharParty::ShowDefenseLife() {
  const auto entry = defenseAllyInfo ? defenseAllyInfo : defensePlanInfo;
  // A character without an entry in the war counts as unhurt. One whose entry has no life left
  // gives exactly 0, which the next line takes as fallen.
  const float life = entry ? LifePercent(entry->life_play, entry->life) : kFullLife;
  m_bDefenseEnd = life == 0;
  ShowFallen(m_bDefenseEnd);

  const Handle<Slider> bar = Mark("HP_Defense")->Get<Slider>();
  bar->SetActive(true);
  // The bar keeps its value while hidden, so a refill can run from the life shown before to the
  // new one. Otherwise both ends are `life` and the bar jumps: LeanHP has no distance to cover.
  const bool runs = m_bUseLongPress && bar->Value() != 0;
  SetHP(runs ? bar->Value() : life, life, "HP_Defense");
}

void KeUISIconCharParty::ShowFallen(bool fallen) {
  ShowMark("cancel", fallen);
  ShowMark("IsDefenseBattle", fallen);
}

void KeUISIconCharParty::SetIconEnemy(Ref<EntryProto> enemy, int index, bool isBoss, bool isDefense) {
  enemyInfo = enemy;
  // Has to come before the life and the fallen marks below, since it resets both through
  // ShowCharacter.
  ShowEnemy(enemy->char_id, enemy->job, enemy->avatar_id, index, isBoss, ToNumberString(enemy->battle_point));
  if (!isDefense) return;
  const float life = LifePercent(enemy->life_play, enemy->life);
  ShowEnemyLife(life);
  ShowFallen(life == 0);
}

void KeUISIconCharParty::SetIconRaidEnemy(Ref<GuildRaidEnemyProto> enemy, int index, bool isBoss) {
  guildRaidEnemyInfo = enemy;
  // The figure is the life left, where the other enemies show battle points. The bar below shows
  // the same life as a share of the whole.
  ShowEnemy(enemy->char_id, JobTypeOf(enemy->char_id), 0, index, isBoss, ToNumberString(enemy->life_play));
  ShowEnemyLife(LifePercent(enemy->life_play, enemy->life));
}

void KeUISIconCharParty::SetIconTrialTowerEnemy(Ref<TrialTowerEnemyProto> enemy, int index, bool isBoss) {
  trialTowerEnemyInfo = enemy;
  ShowEnemy(enemy->char_id, JobTypeOf(enemy->char_id), 0, index, isBoss, ToNumberString(enemy->battle_point));
}

void KeUISIconCharParty::ShowEnemy(int charId, int job, int avatarId, int index, bool isBoss, std::string_view info) {
  // Enemies have no character tab to open, so the long press is switched off in case the icon held
  // one of the player's characters before.
  m_bUseLongPress = false;
  iconIndex = index;
  SetFocusBG(false);
  SetStrongAttr(0);
  SetBossTag(isBoss);
  UpdateState(false);
  // Awakening level 0 hides the row of stars and gives the plain frame.
  ShowCharacter(charId, job, avatarId, 0);
  Part("Info")->Get<Text>()->SetText(info);
  Part("Info")->Get<Text>()->SetColor(kWhite);
}

void KeUISIconCharParty::ShowEnemyLife(float percent) {
  const Handle<Node> bar = Mark("HP");
  bar->SetActive(true);
  bar->Get<Slider>()->SetValue(percent);
}

void KeUISIconCharParty::SetStrongAttr(int targetAttr) {
  // Positive is an advantage, negative a weakness. No target, or an icon without a table row,
  // counts as neither and so hides both marks.
  const float edge = targetAttr == 0 || !m_TableChar ? 0 : KeUtils::GetStrongAttrValue(m_TableChar->Attr, targetAttr);
  // The two marks are made together and only when one is needed. Until then the list stays empty
  // and the next line returns, as there is nothing to hide.
  if (m_goStrongAttrs.empty() && edge != 0) m_goStrongAttrs = {Mark("Strong"), Mark("Weak")};
  if (m_goStrongAttrs.Count() < 2 || !m_goStrongAttrs[0] || !m_goStrongAttrs[1]) return;
  m_goStrongAttrs[0]->SetActive(edge > 0);
  m_goStrongAttrs[1]->SetActive(edge < 0);
}

int KeUISIconCharParty::GetCharacterAttr() const { return m_TableChar ? m_TableChar->Attr : 0; }

void KeUISIconCharParty::UpdateState(bool bIsPartyIn) {
  m_bIsPartyIn = bIsPartyIn;
  ShowMark("check", bIsPartyIn);
  ShowMark("IsBattle", bIsPartyIn);
  ShowMark("InSet", false);
}

void KeUISIconCharParty::UpdateSetState(bool isInSet) {
  // Membership of the set is not membership of a party: with this false, OnLongPress looks for no
  // party setting to refresh.
  m_bIsPartyIn = false;
  ShowMark("check", isInSet);
  ShowMark("IsBattle", false);
  ShowMark("InSet", isInSet);
}

void KeUISIconCharParty::SetHP(float preValue, float curValue, std::string_view objectName) {
  const Handle<Slider> bar = Mark(objectName)->Get<Slider>();
  // Two routines on one bar would overwrite each other's values, so the earlier one ends first.
  StopAllRoutines();
  // A hidden icon runs no routine.
  bar->SetValue(curValue);
  StartRoutine(LeanHP(preValue, curValue, bar));
}

// Moves the bar one point at a time and ends on the exact value. From 40 to 37.5 it shows 40, 39
// and 38, then 37.5. A change of one point or less is not animated, as SetHP has already set the
// final value.
Routine KeUISIconCharParty::LeanHP(float preValue, float curValue, Handle<Slider> bar) {
  constexpr double kStepSeconds = 0.005;
  const float step = curValue > preValue ? 1 : -1;
  if (std::abs(curValue - preValue) <= 1) co_return;
  for (float shown = preValue; (curValue - shown) * step > 0; shown += step) {
    bar->SetValue(shown);
    co_await Delay(kStepSeconds);
  }
  bar->SetValue(curValue);
}

// A long press shows the character's tab alone; what changed there shows in the icon and the parties afterwards.
void KeUISIconCharParty::OnLongPress() {
  // Enemy fills switch m_bUseLongPress off but leave `data` alone, so both have to be checked.
  if (!m_bUseLongPress || !data) return;
  const auto tab = KeUIManager::Instance().OpenBody<KeUICharacter>(KeDefine::UI_CHARACTER_MAIN);
  if (!tab) return;
  // The party setting this icon stands in, if any.
  const Handle<KeUIBattlePartySetting> party =
      m_bIsPartyIn ? GetNode()->GetInParents<KeUIBattlePartySetting>(KeUIBattlePartySetting::PartKey())
                   : Handle<KeUIBattlePartySetting>();
  tab->InitSingleMode(data, KeDataManager::Instance().User->AvatarId.Value(), Guarded([this, party] {
                        SetIconCollection(data, m_orderBy, m_showBp, m_bUseLongPress);
                        // The party setting may have been closed while the tab was open.
                        if (party && party->IsOpened()) party->RefreshPartyInfo();
                      }));
}

void KeUISIconCharParty::SetBossTag(bool active) {
  // The tag is looked up or made only when it is to be shown; hiding one that was never made does
  // nothing.
  if (active && !m_goBossTag) m_goBossTag = Mark("Boss");
  SetActiveIfAny(m_goBossTag, active);
}

void KeUISIconCharParty::SetMarksAside(Handle<Node> marks) {
  for (const Handle<Node> part : GetNode()->Children()) {
    if (std::ranges::count(kMarks, part->Name()) > 0) {
      part->SetParent(marks);
    } else {
      // An empty node of the same name takes the place of each part that stays. `marks` thus lists
      // all the parts in their original order, which Mark needs to find where a copy belongs.
      Node::Create(part->Name(), marks);
    }
  }
  // The nodes held here may now lie below `marks`. Forgetting them makes the next use ask Mark for
  // the icon's own.
  m_goStrongAttrs.clear();
  m_goBossTag = nullptr;
}

Handle<Node> KeUISIconCharParty::Mark(std::string_view name) {
  // An existing part is returned as it is, so repeated calls make no second copy.
  if (const Handle<Node> part = Part(name)) return part;
  const Handle<Node> marks = PartyIconMarks(GetNode());
  const Handle<Node> source = marks ? marks->Find(name) : nullptr;
  if (!source) return nullptr;
  // After the parts that come before it in the pattern, which the icon holds in the same order.
  const Handle<Node> icon = GetNode();
  // Counts the parts of the icon that precede the mark. If `marks` lists FocusBG, Border, check,
  // Info and the icon holds Border, Info, then for "check" FocusBG matches nothing and Border
  // raises the count to 1, which puts the mark between Border and Info.
  int place = 0;
  for (int index = 0; index < marks->ChildCount() && marks->Child(index) != source; ++index) {
    if (place < icon->ChildCount() && icon->Child(place)->Name() == marks->Child(index)->Name()) ++place;
  }
  const Handle<Node> part = source->Clone(icon);
  part->SetName(std::string(name));
  part->SetSiblingIndex(place);
  return part;
}

void KeUISIconCharParty::ShowMark(std::string_view name, bool show) {
  SetActiveIfAny(show ? Mark(name) : Part(name), show);
}

void KeUISIconCharParty::OnDisable() {
  // Focus and strength belong to the moment of choosing. An icon that is switched off and on again
  // comes back without them until its owner sets them anew.
  SetActiveIfAny(Part("FocusBG"), false);
  for (const Handle<Node> mark : m_goStrongAttrs) SetActiveIfAny(mark, false);
}

}  // namespace kest
