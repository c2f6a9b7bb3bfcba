/*
 * Fills six icon slots with another player's party and, on request, fetches that party in full and
 * opens it in a detail view. Init stores the party and clears what the mode setters hold, so
 * SetUserData, SetLandWarData and SetGuildBattleData have to come after it. OnSetupView reads
 * these members to place the body and fill the slots. The three request coroutines differ in the
 * request they send and meet in ShowDetailView.
 */
#include "battle/party/battle_user_info.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "character/collection/detail_view.h"
#include "core/define/asset_paths.h"
#include "data/characters/char_data.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/guild_war.h"
#include "protocol/battle_guild/land_war.h"
#include "protocol/character_item/simple_char.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kSlots = 6;
// The body floats this far above the list entry that it belongs to.
constexpr float kAboveTarget = 110;
constexpr float kCanvasHeight = 1280;
constexpr float kHeaderHeight = 110;
constexpr float kEdgeMargin = 16;

}  // namespace

KEST_REGISTER(KeUIBattleUserInfo, KeUIWindow) {
  KEST_FIELDS(m_trDeckSlot, m_trChild);
  KEST_HANDLERS(OnBtnClose);
}

void KeUIBattleUserInfo::Init(List<Ref<SimpleCharProto>> party, int userLv, Handle<Node> target, BATTLE_TYPE type) {
  // Dropping nulls closes the gaps: {a, null, b} fills slots 0 and 1, and the other four show as
  // locked.
  std::erase(party, nullptr);
  partyList = std::move(party);
  userLevel = userLv;
  trTarget = target;
  battleType = type;
  // The window is pooled, and each opener sets only its own mode's data.
  pvpUserData = nullptr;
  guildIdx = memberIdx = 0;
  landIdx = 0;
  defenseCharList.clear();
}

void KeUIBattleUserInfo::SetLandWarData(std::int64_t guild, std::int64_t member, int land,
                                        List<Ref<LandWarBattleCharProto>> defense) {
  guildIdx = guild;
  memberIdx = member;
  landIdx = land;
  // Entry i here is paired with party entry i by position alone, so both lists must come in the
  // same order.
  std::erase(defense, nullptr);
  defenseCharList = std::move(defense);
}

void KeUIBattleUserInfo::SetGuildBattleData(std::int64_t guild, std::int64_t member) {
  guildIdx = guild;
  memberIdx = member;
}

void KeUIBattleUserInfo::OnSetupView() {
  if (trTarget) {
    // Above its entry, but never over the window's header nor off the foot of the screen.
    const float halfHeight = m_trChild->Size().y / 2;
    Vec2 at = trTarget->WorldPosition() + Vec2{0, kAboveTarget};
    // A body 400 high has a half height of 200, so its y stays between 216 and 970. std::clamp
    // needs the lower bound not above the upper one, which holds up to a height of 1154.
    at.y = std::clamp(at.y, halfHeight + kEdgeMargin, kCanvasHeight - kHeaderHeight - halfHeight);
    m_trChild->SetWorldPosition(at);
  }
  KeAssetManager::Instance().PutAssetChild(m_trDeckSlot);
  for (int i = 0; i < kSlots; ++i) {
    const auto slot = KeAssetManager::Instance()
                          .GetAsset(EAssetType::UI, KeDefine::ITEM_ICON_USER_SIMPLE, m_trDeckSlot)
                          ->Get<KeUISIconUserSimple>();
    if (i < partyList.Count()) {
      slot->SetIconUserSimple(*partyList[i], battleType, userLevel);
    } else {
      slot->SetLockIcon();
    }
    // Init empties this list and only SetLandWarData fills it, so the other modes skip the HP.
    if (i < defenseCharList.Count()) slot->UpdateHPSlider(*defenseCharList[i]);
  }
}

Task<> KeUIBattleUserInfo::PvpPartyInfoAsync(int charId) {
  if (!pvpUserData) co_return;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, PvpPartyDetailReq{pvpUserData->user_idx});
  // The window may have closed during the wait, and the detail view must not open for it then.
  if (result == KTResult::KTR_SUCCESS && context.IsValid())
    ShowDetailView(res->char_list, res->equip_list, charId, res->avatar_id);
}

Task<> KeUIBattleUserInfo::LandWarPartyInfoAsync(int charId) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, LandWarPartyDetailReq{landIdx, guildIdx, memberIdx});
  if (result == KTResult::KTR_SUCCESS && context.IsValid())
    ShowDetailView(res->char_list, res->equip_list, charId, res->avatar_Id);
}

Task<> KeUIBattleUserInfo::GuildBattlePartyInfoAsync(int charId) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, GuildWarPartyDetailReq{guildIdx, memberIdx});
  if (result == KTResult::KTR_SUCCESS && context.IsValid())
    ShowDetailView(res->char_list, res->equip_list, charId, res->avatar_id);
}

void KeUIBattleUserInfo::ShowDetailView(const List<Ref<CharProto>>& charProtos,
                                        const List<Ref<EquipProto>>& equipProtos, int startId, int avatarId) {
  const auto record = charProtos.Find([&](const auto& proto) { return proto && proto->char_id == startId; });
  // If the reply lacks the tapped character, `start` is null and the view opens all the same.
  const auto start = record ? MakeRef<KeCharData>(record) : nullptr;
  const auto view = KeUIManager::Instance().OpenBody<KeUICharacterDetailViewMain>(
      KeDefine::UI_FRIEND_CHARACTER_DETAIL_VIEW_MAIN, this);
  if (!view) return;
  view->Init(charProtos, equipProtos, start, avatarId);
  view->InitVSInfo(pvpUserData);
}

}  // namespace kest
