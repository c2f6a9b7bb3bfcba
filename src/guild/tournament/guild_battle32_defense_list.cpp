/*
 * Lists the members of one guild with their battle points, and opens a member's party on a press.
 * The window requests the members by guild index, drops null records and builds one cell for each
 * of the rest. A cell keeps its record and the guild index, because its button later sends a
 * second request that needs both. The list is drawn only if the window still stands when the reply
 * comes, while the party popup does not depend on the list.
 */
#include "guild/tournament/guild_battle32_defense_list.h"

#include "assets/asset_manager.h"
#include "battle/party/battle_user_info.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/record_lists.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_war.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kCell[] = "GuildBattle32/GuildBattle32_Defense_List_Cell";
constexpr int kTextBattlePoint = 2002113;
constexpr int kTextMembers = 2000601;
constexpr int kPartySize = 6;

}  // namespace

KEST_REGISTER(KeUIGuildBattle32DefenseListItem, KeAssetUI) {
  KEST_FIELDS(m_trIconChar, m_txName, m_txBp, m_txMember);
  KEST_HANDLERS(OnBtnInfo);
}

// The record must not be null, since it is read at once; UpdateDefenseList filters its list for
// that reason.
void KeUIGuildBattle32DefenseListItem::SetGuildWarDefenseItem(Ref<GuildWarMemberProto> defenseInfo,
                                                              std::int64_t guildIdx) {
  m_lGuildIdx = guildIdx;
  m_DefenseInfo = std::move(defenseInfo);
  const auto& member = *m_DefenseInfo;
  // The icon from an earlier fill goes back first, or a cell filled twice would hold two.
  if (m_uiCharIcon) m_uiCharIcon->PutAsset();
  m_uiCharIcon = KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER, m_trIconChar);
  if (m_uiCharIcon) m_uiCharIcon->SetIconUser(member.portrait_id, member.member_idx, true);
  m_txName->SetText(KeUIUtils::PlayerText(member.member_name));
  m_txBp->SetText(GetString(kTextBattlePoint, ToNumberString(member.battle_point)));
  // A member with 4 characters passes 4 and 6 to the text.
  m_txMember->SetText(GetString(kTextMembers, member.char_count, kPartySize));
}

void KeUIGuildBattle32DefenseListItem::OnBtnInfo() {
  if (m_DefenseInfo) GuildWarPartyInfoAsync();
}

// The party opens whether or not the list is still there.
Task<> KeUIGuildBattle32DefenseListItem::GuildWarPartyInfoAsync() {
  // Everything needed after the wait is copied out here, as the cell may be gone by the time the
  // reply comes.
  const std::int64_t guildIdx = m_lGuildIdx;
  const std::int64_t memberIdx = m_DefenseInfo->member_idx;
  const Handle<Node> anchor = GetNode();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      KeUIWindowRef::Around(*GetNode()), GuildWarPartyInfoReq{.guild_idx = guildIdx, .member_idx = memberIdx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIBattleUserInfo>(KeDefine::UI_BATTLEUSER_INFO);
  if (!popup) co_return;
  popup->Init(WithoutNulls(res->char_list), res->lv, anchor, BATTLE_TYPE::GUILD_BATTLE);
  popup->SetGuildBattleData(guildIdx, memberIdx);
}

KEST_REGISTER(KeUIGuildBattle32DefenseListMain, KeUIWindow) {
  KEST_FIELDS(m_trDeck);
  KEST_HANDLERS(OnBtnRefesh);
}

void KeUIGuildBattle32DefenseListMain::OnStart() { Options = EUIWindowOption::ExclusiveInAllLayers; }

// The request takes m_lGuildIdx as it stands, so SetGuildWarIdx has to run before this; otherwise
// the index sent is 0.
void KeUIGuildBattle32DefenseListMain::OnSetupView() { GuildWarDefenseDeckInfo(); }

void KeUIGuildBattle32DefenseListMain::Refresh() { GuildWarDefenseDeckInfo(); }

Task<> KeUIGuildBattle32DefenseListMain::GuildWarDefenseDeckInfo() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, GuildWarMemberInfoReq{.guild_idx = m_lGuildIdx});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  UpdateDefenseList(res->member_list);
}

void KeUIGuildBattle32DefenseListMain::UpdateDefenseList(List<Ref<GuildWarMemberProto>> members) {
  m_defenseList = WithoutNulls(members);
  // The old cells go back before new ones are made, or a refresh would add a second set beneath
  // the first.
  KeAssetManager::Instance().PutAssetChild(m_trDeck);
  for (const auto& member : m_defenseList) {
    const auto cell =
        KeAssetManager::Instance().GetAsset<KeUIGuildBattle32DefenseListItem>(EAssetType::UI, kCell, m_trDeck);
    if (cell) cell->SetGuildWarDefenseItem(member, m_lGuildIdx);
  }
}

}  // namespace kest
