/*
 * Lets guild staff set the order of the tournament's members, by moving single rows or by sorting
 * on battle points or level. The order lives in m_matchMemberInfos; the cells merely show it and
 * report presses by member index. Each change reorders that list first, then refills the cells and
 * enables the apply button. Nothing reaches the server until apply sends the whole order, and a
 * successful save disables the button again. Other members see the same list without the controls.
 */
#include "guild/tournament/guild_battle32_member_setting.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_war.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr char kCell[] = "GuildBattle32/GuildBattle32_MemberSetting_Cell";
constexpr char kSortControls[] = "Win/FooterBar/AutoSetting";
constexpr char kNoSortText[] = "Win/FooterBar/TextDis";
constexpr char kApply[] = "Win/Footer/BtnConfirm";
constexpr char kApplyDisabled[] = "Win/Footer/BtnConfirm_Dis";
constexpr int kTextStaffOnly = 2000689;
constexpr int kTextSaved = 2000936;
constexpr int kTextCharacters = 2000141;
constexpr int kPartySize = 6;

bool IsStaff() { return KeDataManager::Instance().User->IsGuildStaff(); }

// Highest first when `descending`; equal keys keep no particular order.
template <class Key>
void SortBy(List<Ref<GuildWarMemberProto>>& members, Key key, bool descending) {
  // Both comparisons are strict, as the sort requires: for equal keys neither member may come
  // before the other. Turning the order by negating the result would break that.
  std::ranges::sort(members,
                    [&](const auto& a, const auto& b) { return descending ? key(*a) > key(*b) : key(*a) < key(*b); });
}

}  // namespace

KEST_REGISTER(KeUISGuildBattle32MemberInfo, KeAssetUI) {
  KEST_FIELDS(m_txNum, m_txName, m_trIconRoot, m_txJob, m_txLevel, m_txMemberCount, m_txBattlePoint);
  KEST_HANDLERS(OnBtnUp, OnBtnDown);
}

// Runs again on a living cell when SwapRows gives it another member, so everything shown and both
// callbacks are replaced. The number is the place counted from 1, and the record must not be null.
void KeUISGuildBattle32MemberInfo::Init(int iNum, Ref<GuildWarMemberProto> info, Move onPosUp, Move onPosDown) {
  SetActiveIfAny(GetNode()->Find("Btn_ChangeOrder"), IsStaff());
  m_memberInfo = std::move(info);
  OnMemberPosUp = std::move(onPosUp);
  OnMemberPosDown = std::move(onPosDown);
  const auto& member = *m_memberInfo;
  m_txNum->SetText(std::to_string(iNum));
  m_txName->SetText(KeUIUtils::PlayerText(member.member_name));
  // The portrait of the member shown before goes back first, or the cell would gather one more
  // with every swap.
  if (m_uiCharIcon) m_uiCharIcon->PutAsset();
  m_uiCharIcon = KeAssetManager::Instance().GetAsset<KeUISIconUser>(EAssetType::UI, KeDefine::ICON_USER, m_trIconRoot);
  if (m_uiCharIcon) {
    // Without a user index the portrait opens no profile.
    m_uiCharIcon->SetIconUser(member.portrait_id, 0, true);
    m_uiCharIcon->SetBattlePoint(static_cast<float>(member.battle_point));
  }
  // A job missing from the table leaves the text empty instead of stopping the fill.
  const auto job = KeTableManager::Instance().Job()[member.job];
  m_txJob->SetText(job ? GetStringOrEmpty(job->Name) : "");
  m_txLevel->SetText(std::to_string(member.lv));
  m_txMemberCount->SetText(GetString(kTextCharacters, std::to_string(member.char_count), kPartySize));
  m_txBattlePoint->SetText(ToNumberString(member.battle_point));
}

void KeUISGuildBattle32MemberInfo::OnBtnUp() {
  // The member's index is reported rather than a row, and the window looks up where that member
  // stands at the time of the press.
  if (m_memberInfo && OnMemberPosUp) OnMemberPosUp(m_memberInfo->member_idx);
}

void KeUISGuildBattle32MemberInfo::OnBtnDown() {
  if (m_memberInfo && OnMemberPosDown) OnMemberPosDown(m_memberInfo->member_idx);
}

KEST_REGISTER(KeUIGuildBattle32MemberSetting, KeUIWindow) {
  KEST_FIELDS(m_trMemberRoot, m_goAutoBpUp, m_goAutoBpDown, m_goAutoLvUp, m_goAutoLvDown, m_tgAutoBp, m_tgAutoLv);
  KEST_HANDLERS(OnBtnAutoBp, OnBtnAutoLevel, OnBtnMatchEntryApply);
}

// The paths start from "Win", wherever the screen's frame puts it.
Handle<Node> KeUIGuildBattle32MemberSetting::Footer(std::string_view path) const {
  // Searches the tree level by level, with each node's children joining the end of the queue. If
  // "Win" lies under a frame node, the path fails at the root and is found from the frame. The
  // match from the node nearest the root wins, and null comes back when no node knows the path.
  List<Handle<Node>> pending{GetNode()};
  while (!pending.empty()) {
    const Handle<Node> node = pending.front();
    pending.erase(pending.begin());
    if (const Handle<Node> found = node->Find(path)) return found;
    for (const auto& child : node->Children()) pending.push_back(child);
  }
  return nullptr;
}

void KeUIGuildBattle32MemberSetting::OnSetupView() {
  // Neither footer shows until the members have arrived, since it is not known before then whether
  // there is anything to sort.
  SetActiveIfAny(Footer(kSortControls), false);
  SetActiveIfAny(Footer(kNoSortText), false);
  GuildMatchEntryListInfoAsync();
}

Task<> KeUIGuildBattle32MemberSetting::GuildMatchEntryListInfoAsync() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, GuildWarMemberInfoReq{.guild_idx = Data().User->GuildIdx.Value()});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  InitMatchMember(res->member_list);
}

void KeUIGuildBattle32MemberSetting::InitMatchMember(List<Ref<GuildWarMemberProto>> members) {
  // The order just loaded is the one the server has, so there is nothing to apply yet.
  BtnSetting(false);
  m_matchMemberInfos = WithoutNulls(members);
  UpdateMatchMeberInfo();
}

void KeUIGuildBattle32MemberSetting::BtnSetting(bool bActive) {
  SetActiveIfAny(Footer(kApply), bActive);
  SetActiveIfAny(Footer(kApplyDisabled), !bActive);
}

void KeUIGuildBattle32MemberSetting::UpdateMatchMeberInfo() {
  KeAssetManager::Instance().PutAssetChild(m_trMemberRoot);
  // The handles are dropped together with the cells they point to, so that SwapRows doesn't refill
  // a cell that was put back.
  m_uiMatchMeberInfos.clear();
  for (int i = 0; i < m_matchMemberInfos.Count(); ++i) {
    const auto cell =
        KeAssetManager::Instance().GetAsset<KeUISGuildBattle32MemberInfo>(EAssetType::UI, kCell, m_trMemberRoot);
    if (!cell) continue;
    cell->Init(i + 1, m_matchMemberInfos[i], Guarded([this](std::int64_t idx) { OnMemberUp(idx); }),
               Guarded([this](std::int64_t idx) { OnMemberDown(idx); }));
    m_uiMatchMeberInfos.push_back(cell);
  }
  // Sorting needs both a member to sort and a staff rank; an empty list shows the other text to
  // staff as well.
  ShowFooter(!m_matchMemberInfos.empty() && IsStaff());
}

void KeUIGuildBattle32MemberSetting::ShowFooter(bool sortable) {
  SetActiveIfAny(Footer(kSortControls), sortable);
  SetActiveIfAny(Footer(kNoSortText), !sortable);
}

bool KeUIGuildBattle32MemberSetting::CheckStaff() const {
  // The rank is read anew at each press, because it may have changed since the cells and the
  // footer were drawn.
  if (IsStaff()) return true;
  KeUIUtils::DrawLineMsg(GetString(kTextStaffOnly));
  return false;
}

// Swaps a row with the one below it, so `upper` must lie between 0 and the count minus 2. With
// `upper` 1 the entries 1 and 2 change places, and the rows numbered 2 and 3 are refilled; the
// others keep their cells.
void KeUIGuildBattle32MemberSetting::SwapRows(int upper) {
  std::swap(m_matchMemberInfos[upper], m_matchMemberInfos[upper + 1]);
  const auto reinit = [this](int row) {
    if (row >= m_uiMatchMeberInfos.Count()) return;
    m_uiMatchMeberInfos[row]->Init(row + 1, m_matchMemberInfos[row],
                                   Guarded([this](std::int64_t idx) { OnMemberUp(idx); }),
                                   Guarded([this](std::int64_t idx) { OnMemberDown(idx); }));
  };
  reinit(upper);
  reinit(upper + 1);
  BtnSetting(true);
}

void KeUIGuildBattle32MemberSetting::OnMemberUp(std::int64_t memberIdx) {
  if (!CheckStaff()) return;
  const auto found = std::ranges::find(m_matchMemberInfos, memberIdx, &GuildWarMemberProto::member_idx);
  const int row = static_cast<int>(found - m_matchMemberInfos.begin());
  // The first row has nowhere to go, and a member no longer in the list is ignored. Row 3 moves up
  // by swapping the pair that starts at row 2.
  if (found == m_matchMemberInfos.end() || row == 0) return;
  SwapRows(row - 1);
}

void KeUIGuildBattle32MemberSetting::OnMemberDown(std::int64_t memberIdx) {
  if (!CheckStaff()) return;
  const auto found = std::ranges::find(m_matchMemberInfos, memberIdx, &GuildWarMemberProto::member_idx);
  const int row = static_cast<int>(found - m_matchMemberInfos.begin());
  // With 5 members, row 4 is the last and stays: 4 + 1 reaches the count, and a swap would read
  // past the end.
  if (found == m_matchMemberInfos.end() || row + 1 >= m_matchMemberInfos.Count()) return;
  SwapRows(row);
}

void KeUIGuildBattle32MemberSetting::OnBtnAutoBp() {
  if (!CheckStaff() || !m_tgAutoBp->IsOn()) return;
  // The flag gives the direction of this sort and is flipped afterwards. When it is true, the
  // highest battle points come first, the down node is then shown, and the next sort runs lowest
  // first.
  SortBy(m_matchMemberInfos, [](const GuildWarMemberProto& member) { return member.battle_point; }, m_bAutoBpUp);
  m_bAutoBpUp = !m_bAutoBpUp;
  m_goAutoBpUp->SetActive(m_bAutoBpUp);
  m_goAutoBpDown->SetActive(!m_bAutoBpUp);
  // A sort can move every row, so all the cells are built again, unlike the two that a swap
  // refills.
  UpdateMatchMeberInfo();
  BtnSetting(true);
}

void KeUIGuildBattle32MemberSetting::OnBtnAutoLevel() {
  if (!CheckStaff() || !m_tgAutoLv->IsOn()) return;
  // The level has a flag of its own, so sorting by one key leaves the direction of the other
  // untouched.
  SortBy(m_matchMemberInfos, [](const GuildWarMemberProto& member) { return member.lv; }, m_bAutoLvUp);
  m_bAutoLvUp = !m_bAutoLvUp;
  m_goAutoLvUp->SetActive(m_bAutoLvUp);
  m_goAutoLvDown->SetActive(!m_bAutoLvUp);
  UpdateMatchMeberInfo();
  BtnSetting(true);
}

void KeUIGuildBattle32MemberSetting::OnBtnMatchEntryApply() {
  if (CheckStaff()) SetGuildMatchEntryListAsync();
}

Task<> KeUIGuildBattle32MemberSetting::SetGuildMatchEntryListAsync() {
  // The position in this list is the order itself: the server gets all the member indexes from
  // first to last, not just those that moved.
  List<std::int64_t> order;
  for (const auto& member : m_matchMemberInfos) order.push_back(member->member_idx);
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, GuildWarMemberUpdateReq{.member_idx_list = order});
  // After a failure the apply button stays enabled and the order stays in the list, so it can be
  // sent again.
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUIUtils::DrawLineMsg(GetString(kTextSaved));
  // The notice above appears even if the window has closed, but the footer can be changed only
  // while it stands.
  if (!context.IsValid()) co_return;
  BtnSetting(false);
}

}  // namespace kest
