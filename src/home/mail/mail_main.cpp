/*
 * Shows the player's mail in tabs and claims or deletes it through the server. Each opening
 * empties the local box, fetches it again and redraws, while a tab change only redraws what was
 * fetched. Both bulk buttons gather ids from the current tab and share one request, whose success
 * updates the player's data and takes those mails out of the local box. The list on screen is a
 * filtered, sorted copy that SetMail rebuilds from the box.
 */
#include "home/mail/mail_main.h"

#include "character/interaction/char_interact_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/new_mark_data.h"
#include "data/shop/shop_data.h"
#include "engine/base/sort.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/list_view.h"
#include "home/mail/mail_item.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/shop_event/mail.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/table_manager.h"

namespace kest {

KEST_REGISTER(KeUIMailMain, KeUIWindow) {
  KEST_FIELDS(m_imgAllTab, m_imgNormalTab, m_imgSystemTab, m_imgGuildTab, trEmpty, m_ScList);
  KEST_HANDLERS(OnBtnTabAll, OnBtnTabNormal, OnBtnTabSystem, OnBtnTabGuild, OnBtnAllReward, OnBtnAllRemoveMail,
                OnBtnClose);
}

void KeUIMailMain::OnSetupView() {
  KeCharInteractManager::Instance().StopInteraction();
  m_eMailType = EMailTab::All;
  mailbox.clear();
  SetMail(false);
  // The cleared box made SetMail switch the empty notice on, which would claim there is no mail
  // before the server has answered.
  trEmpty->SetActive(false);
  MailInfoAsync();
}

Task<> KeUIMailMain::MailInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, MailInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeDataManager::Instance().NewMark->IsDirty.Set(true);
  if (!context.IsValid()) co_return;

  mailbox = res->mail_list;
  // The filter, the sort and the claim read through these pointers unchecked, so nulls are dropped
  // here.
  std::erase(mailbox, nullptr);
  SetMail(false);
}

Task<> KeUIMailMain::MailRewardAsync(List<NullableString> mailIdxList) {
  if (mailIdxList.empty()) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, MailRewardReq{mailIdxList});
  if (result != KTResult::KTR_SUCCESS) co_return;

  // The player's data follows the server whether or not the window is still open.
  const auto changes = KeUserDataChangeset::New(res->change_list)->VipLvExp(res->vip_lv, res->vip_exp)->Apply();
  KeDataManager::Instance().VipBenefit->UpdateShopVipExp(res->shop_vip_exp);
  KeUIGetReward::ShowGains(changes, context, false);
  if (!context.IsValid()) co_return;

  std::erase_if(mailbox, [&](const auto& mail) { return mailIdxList.Contains(mail->mail_idx); });
  SetMail(true);
}

void KeUIMailMain::OnBtnAllReward() {
  MailRewardAsync(MailsWhere([](const MailProto& mail) { return !mail.item_list.empty(); }));
}

void KeUIMailMain::OnBtnAllRemoveMail() {
  MailRewardAsync(MailsWhere([](const MailProto& mail) { return RewardsOf(mail).empty(); }));
}

void KeUIMailMain::SelectTab(EMailTab tab) {
  // The exchange yields the old tab, so pressing the current one again keeps the list and its
  // scroll position.
  if (std::exchange(m_eMailType, tab) != tab) SetMail(false);
}

void KeUIMailMain::SetMail(bool keepPosition) {
  m_imgAllTab->SetActive(m_eMailType == EMailTab::All);
  m_imgNormalTab->SetActive(m_eMailType == EMailTab::Normal);
  m_imgSystemTab->SetActive(m_eMailType == EMailTab::System);
  m_imgGuildTab->SetActive(m_eMailType == EMailTab::Guild);

  m_ListMailScroll = GetMailList();
  // Negating the time makes an ascending sort put the newest first: 100, 300, 200 becomes 300,
  // 200, 100. Equal times keep GetMailList's order of normal, system, guild.
  StableSortBy(m_ListMailScroll, [](const auto& mail) { return -mail->receive_at; });
  trEmpty->SetActive(m_ListMailScroll.empty());
  // Cells are still filled by the callback given at the last Init, which reads m_ListMailScroll by
  // index, so the list must be rebuilt before the count is set.
  if (keepPosition) return m_ScList->SetCount(m_ListMailScroll.Count());
  m_ScList->Init<KeUISMailItem>(m_ListMailScroll.Count(),
                                [this](KeUISMailItem& cell, int index) { cell.SetMailItem(m_ListMailScroll[index]); });
}

// A mail without a row, or of an unknown tab, is on none.
List<Ref<MailProto>> KeUIMailMain::GetMailList() const {
  List<Ref<MailProto>> mails;
  for (const EMailTab tab : {EMailTab::Normal, EMailTab::System, EMailTab::Guild}) {
    if (m_eMailType != tab && m_eMailType != EMailTab::All) continue;
    for (const auto& mail : mailbox) {
      const auto row = KeTableManager::Instance().Mail()[mail->meta_id];
      if (row && row->Tab == static_cast<int>(tab)) mails.push_back(mail);
    }
  }
  return mails;
}

List<NullableString> KeUIMailMain::MailsWhere(bool (*matches)(const MailProto&)) const {
  List<NullableString> ids;
  for (const auto& mail : GetMailList()) {
    if (matches(*mail)) ids.push_back(mail->mail_idx);
  }
  return ids;
}

}  // namespace kest
