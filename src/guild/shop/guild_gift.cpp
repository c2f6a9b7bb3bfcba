/*
 * Lets guild staff buy a shop item with guild crystals for chosen members. Init takes the product,
 * while OnSetupView resets the popup and requests the member list that fills the scroll view. The
 * ticks live in m_DicSelectInfo by member index, with m_iSelectCount kept beside them. The two
 * must change together, since the price comes from the count and the recipients from the map. A
 * search shows a subset of the loaded list and starts the selection over.
 */
#include "guild/shop/guild_gift.h"

#include <algorithm>
#include <limits>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/input_field.h"
#include "guild/donate/guild_donate.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/shop_event/shop.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/purchase/control_count.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/balance.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kEnoughText = 2000406;
constexpr int kShortText = 2001438;
constexpr int kPairText = 2000132;
constexpr int kNotStaffText = 2000954;
constexpr float kNotForHerAlpha = 0.45F;
constexpr int kDoneTitle = 2000094;
constexpr int kFewCrystalsText = 2000961;
constexpr int kSentText = 2000982;
constexpr int kNobodyChosenText = 9190072;
constexpr int kNobodyFoundText = 9190073;
// What the wire carries as the price.
constexpr std::int64_t kMostCrystal = std::numeric_limits<int>::max();

bool IsStaff(GuildGradeType grade) {
  return grade == GuildGradeType::GUILD_GRADE_LEADER || grade == GuildGradeType::GUILD_GRADE_SUB_LEADER;
}

}  // namespace

KEST_REGISTER(KeUIGuildGift, KeUIWindow) {
  KEST_FIELDS(m_trIconRoot, m_goCheckImg, m_txBuyCount, m_txRequireDiaCount, m_txCheckMember, m_txItemName,
              m_txItemDesc, m_ifSearch, m_ScvMember);
  KEST_OPTIONAL_FIELDS(scvMemberEffect, scCountControl, goStaffOnlyHint, btnGift);
  KEST_HANDLERS(OnBtnCheckBox, OnBtnSearch, OnBtnGift);
}

// shopData must not be null, as it is read on the very next line. It may be called again for
// another product.
void KeUIGuildGift::Init(Ref<KeTableShopResourceData> shopData) {
  m_tableShop = std::move(shopData);
  m_tableRwdElement = KeTableManager::Instance().RewardElement()[m_tableShop->RwdElement];
  if (!m_tableRwdElement) return;
  const KeTableRwdElementData& element = *m_tableRwdElement;
  // The icon of the product shown before goes back first, or a second Init would leave two under
  // the same root.
  if (m_goItem) KeAssetManager::Instance().PutBack(EAssetType::UI, m_goItem);
  m_goItem = KeUIUtils::CreateItemIcon(element.Type, element.Par, element.ValMax, m_trIconRoot);
  m_txItemName->SetText(KeUIUtils::GetItemName(element.Type, element.Par));
  m_txItemDesc->SetText(KeUIUtils::GetItemDesc(element.Type, element.Par));
  UpdateUI();
}

void KeUIGuildGift::OnSetupView() {
  const bool isStaff = KeDataManager::Instance().User->IsGuildStaff();
  SetActiveIfAny(goStaffOnlyHint, !isStaff);
  // Only the alpha changes here; OnBtnGift makes its own check of the player's grade.
  if (btnGift) btnGift->GetOrAdd<CanvasGroup>()->alpha = isStaff ? 1.0F : kNotForHerAlpha;
  m_ifSearch->SetText("");
  GuildMemberListAsync();
  m_bAllCheck = false;
  m_goCheckImg->SetActive(false);
  m_DicSelectInfo.clear();
  m_iSelectCount = 0;
  m_iBuyCount = 1;
  m_lSearchGuildMemberData.clear();
  b_search = false;
  UpdateUI();
  if (scCountControl) scCountControl->SetAction(Guarded([this](int step) { CheckCount(step); }));
}

// Copies times price times members: 3 copies at 50 for 4 members cost 600. The first factor is
// widened, so the product is worked out in 64 bits and can exceed an int, which OnBtnGift checks
// for. Before Init the price counts as 0.
std::int64_t KeUIGuildGift::Cost() const {
  const std::int64_t price = m_tableShop ? m_tableShop->ReqVal : 0;
  return std::int64_t{m_iBuyCount} * price * m_iSelectCount;
}

void KeUIGuildGift::UpdateUI() {
  m_txBuyCount->SetText(ToNumberString(m_iBuyCount));
  const std::int64_t cost = Cost();
  const int crystal = KeDataManager::Instance().Guild->Crystal.Value();
  // Both texts take the guild's crystals first and the cost second; which one is used depends on
  // whether the crystals cover the cost.
  m_txRequireDiaCount->SetText(GetString(KeUIUtils::ReqCheckGuildDiamondTotal(cost) ? kEnoughText : kShortText,
                                         ToNumberString(crystal), ToNumberString(cost)));
}

void KeUIGuildGift::UpdateCheckNumber() {
  // The total is the whole guild, even while a search shows fewer members.
  m_txCheckMember->SetText(": " + GetString(kPairText, m_iSelectCount, m_lGuildMemberData.Count()));
  UpdateUI();
}

// A step below 1 is turned into a positive amount to take away: -10 becomes a decrease by 10, and
// 0 changes nothing.
void KeUIGuildGift::CheckCount(int step) {
  if (step < 1) return UpdateCount(-step, false);
  UpdateCount(step, true);
}

void KeUIGuildGift::UpdateCount(int iBuyCount, bool bPlus) {
  // The count stops at 0, so 4 less 10 gives 0. OnBtnGift does nothing at that count.
  m_iBuyCount = bPlus ? m_iBuyCount + iBuyCount : std::max(m_iBuyCount - iBuyCount, 0);
  UpdateUI();
}

Task<> KeUIGuildGift::GuildMemberListAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GuildMemberListReq{.guild_idx = KeDataManager::Instance().User->GuildIdx.Value()});
  // The popup may have closed during the wait, and its lists and widgets must not be touched then.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  // Nulls are dropped here because the sort, the cells and the search read through each entry
  // unchecked.
  m_lGuildMemberData = res->guild_list.Where([](const auto& member) { return member != nullptr; });
  // Ascending by the numeric value of the grade.
  std::ranges::sort(m_lGuildMemberData, {}, [](const auto& member) { return static_cast<int>(member->member_grade); });
  // Must come before SetMemberScView, which does nothing until this is set.
  hasMembers = true;
  SetMemberScView();
  UpdateCheckNumber();
  CheckSelectAll();
}

void KeUIGuildGift::SetMemberScView() {
  if (!hasMembers) return;
  if (m_lGuildMemberData.empty()) return m_ScvMember->ClearCells();
  // Gives every member an entry and clears every tick. The select-all box relies on these entries,
  // as it only goes through what the map already holds.
  for (const auto& member : m_lGuildMemberData) m_DicSelectInfo[member->member_idx] = false;
  m_iSelectCount = 0;
  // Cells read the list by index whenever they are filled, so the list and the item count given
  // here have to stay in step.
  m_ScvMember->SetItems(m_lGuildMemberData.Count(),
                        [this](int index, Handle<Node> cell) { FillMember(cell, m_lGuildMemberData[index]); });
  if (scvMemberEffect) scvMemberEffect->Play();
}

void KeUIGuildGift::SetSearchMemberScView() {
  // The ticks themselves were cleared by SetMemberScView, which OnBtnSearch calls first, so a
  // count of 0 agrees with the map.
  m_iSelectCount = 0;
  if (m_lSearchGuildMemberData.empty()) return m_ScvMember->ClearCells();
  m_ScvMember->SetItems(m_lSearchGuildMemberData.Count(),
                        [this](int index, Handle<Node> cell) { FillMember(cell, m_lSearchGuildMemberData[index]); });
  if (scvMemberEffect) scvMemberEffect->Play();
}

// A recycled icon keeps its own mark, so the popup's selection is written over it on every fill.
void KeUIGuildGift::FillMember(Handle<Node> cell, const Ref<GuildMemberProto>& member) {
  const auto icon = cell->Get<KeUISIconGuildMember>();
  if (!icon) return;
  icon->SetIconUser(member, this, true);
  icon->MemberSelect(m_DicSelectInfo[member->member_idx]);
}

// Expects one call per real change. A second call with true for a member already ticked would
// count that member twice and raise the price.
void KeUIGuildGift::OnMemberChecked(std::int64_t memberIdx, bool isChecked) {
  m_iSelectCount += isChecked ? 1 : -1;
  m_DicSelectInfo[memberIdx] = isChecked;
  CheckSelectAll();
  UpdateCheckNumber();
}

void KeUIGuildGift::OnBtnSearch() {
  m_lSearchGuildMemberData.clear();
  // Every search starts from the full list with no ticks, so nobody hidden by the new result stays
  // selected.
  SetMemberScView();
  const std::string text = m_ifSearch->GetText();
  // An empty field ends the search: the full list set above stays, and the number of copies
  // returns to 1. A search by name leaves that number as it was.
  if (text.empty()) {
    m_iSelectCount = 0;
    m_iBuyCount = 1;
    b_search = false;
  } else {
    m_lSearchGuildMemberData =
        m_lGuildMemberData.Where([&](const auto& member) { return member->member_name == text; });
    SetSearchMemberScView();
    b_search = true;
    // The search is by the whole name: an empty list would otherwise look like a list still on its way.
    if (m_lSearchGuildMemberData.empty()) KeUIUtils::DrawLineMsg(GetString(kNobodyFoundText));
  }
  UpdateCheckNumber();
  CheckSelectAll();
}

void KeUIGuildGift::CheckSelectAll() {
  // Compared with the whole guild, not the search result: ticking the only match in a guild of 30
  // does not set the mark. Without the check for an empty list, 0 of 0 would count as everybody.
  m_bAllCheck = hasMembers && !m_lGuildMemberData.empty() && m_iSelectCount == m_lGuildMemberData.Count();
  m_goCheckImg->SetActive(m_bAllCheck);
}

void KeUIGuildGift::OnBtnCheckBox() {
  // The box acts on the whole guild, so during a search it would also select members who are not
  // on screen.
  if (b_search) return;
  m_bAllCheck = !m_bAllCheck;
  m_goCheckImg->SetActive(m_bAllCheck);
  m_iSelectCount = m_bAllCheck ? m_lGuildMemberData.Count() : 0;
  for (auto& [idx, selected] : m_DicSelectInfo) selected = m_bAllCheck;
  UpdateUI();
  UpdateCheckNumber();
  // A cell takes its tick from the map when it is filled, so the visible ones have to be filled
  // again.
  m_ScvMember->RefreshCells();
}

void KeUIGuildGift::OnBtnGift() {
  if (m_iBuyCount < 1) return;
  if (m_iSelectCount < 1) return KeUIUtils::DrawLineMsg(GetString(kNobodyChosenText));
  const std::int64_t self = KeDataManager::Instance().User->UserIdx;
  // The grade comes from the loaded member list. A player who is not found in it gets the same
  // message as one who is not staff.
  const auto own = m_lGuildMemberData.Find([self](const auto& member) { return member->member_idx == self; });
  if (!own || !IsStaff(own->member_grade)) return KeUIUtils::DrawLineMsg(GetString(kNotStaffText));
  const std::int64_t cost = Cost();
  // The request carries the cost as an int, so a larger total is turned away here, with the same
  // prompt as too few crystals.
  if (cost <= kMostCrystal && KeUIUtils::ReqCheckGuildDiamondTotal(cost)) {
    List<std::int64_t> chosen;
    // Going through the member list and not the map keeps the recipients in list order.
    for (const auto& member : m_lGuildMemberData) {
      if (m_DicSelectInfo[member->member_idx]) chosen.push_back(member->member_idx);
    }
    if (!chosen.empty()) GiftGuildMember(chosen);
    return;
  }
  // Confirming opens the donation popup.
  KeUIUtils::DrawMessageBox(GetString(kDoneTitle), GetString(kFewCrystalsText), EMessageBox::Ok_Cancel, [] {
    if (const auto donate = KeUIManager::Instance().OpenPopup<KeUIGuildDonate>(KeDefine::UI_GUILD_DONATE)) {
      donate->Init();
    }
  });
}

Task<> KeUIGuildGift::GiftGuildMember(List<std::int64_t> memberList) {
  // The cast loses nothing, because OnBtnGift lets no cost above kMostCrystal through and nothing
  // changes between its check and this line.
  const auto cost = static_cast<int>(Cost());
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, ShopGuildGiftBuyReq{.shop_id = m_tableShop->Id,
                                                                      .buy_count = m_iBuyCount,
                                                                      .is_target_all = m_bAllCheck,
                                                                      .target_member_list = memberList,
                                                                      .guild_crystal = cost});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The guild's changes are applied even if the popup has closed meanwhile, since the purchase has
  // gone through.
  KeUserDataChangeset::New(res->guild_change_list)->Apply();
  if (!context.IsValid()) co_return;
  // Redraws the balance against the cost. The ticks and the number of copies stay, so another
  // press would send the same gift again.
  UpdateUI();
  const std::string name =
      m_tableRwdElement ? KeUIUtils::GetItemName(m_tableRwdElement->Type, m_tableRwdElement->Par) : "";
  KeUIUtils::DrawMessageBox(GetString(kDoneTitle), GetString(kSentText, name, m_iBuyCount), EMessageBox::Ok);
}

}  // namespace kest
