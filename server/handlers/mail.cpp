/*
 * Pays out and clears the account's mailbox, and fills it for new and demo accounts. Mail enters
 * through SendMail and leaves either by expiry, in the catch-up of the info request, or by being
 * claimed in a reward request. Both compare expire_at with call.now, and a mail still counts as
 * valid in the very second it expires.
 */
#include "protocol/shop_event/mail.h"

#include "server/handler.h"

namespace kest::server {
namespace {

// Rows of the Mail table.
enum MailId { kDelivery = 3, kArenaReward, kGuildPresent, kFullBag = 7, kWelcome, kValleyNews, kGuildNews };

Ref<RwdItemProto> Item(RwdType type, int id, std::int64_t count) { return Share(RwdItemProto{type, id, count}); }

}  // namespace

// An expired mail is gone whoever looks.
KEST_CATCH_UP(MailInfoReq) {
  std::erase_if(call.account.mail_list, [&](const auto& mail) { return mail->expire_at < call.now; });
}

KEST_HANDLE(MailInfoReq) { res.mail_list = call.account.mail_list; }

// A mail that expired while the window was open goes too, but pays nothing.
KEST_HANDLE(MailRewardReq) {
  // An index listed twice is refused the second time with BadParameter, since its mail is already
  // removed.
  for (const std::string& idx : req.mail_idx_list) {
    const auto mail = Need(FindBy(call.account.mail_list, &MailProto::mail_idx, idx), KTResult::BadParameter);
    if (mail->expire_at >= call.now) Grant(call, mail->item_list);
    call.account.mail_list.Remove(mail);
  }
  res.del_mail_idx_list = req.mail_idx_list;
  res.change_list = call.TakeChanges();
  res.vip_lv = call.user.vip_lv;
  res.vip_exp = call.user.vip_exp;
  res.shop_vip_exp = call.account.shop_vip_exp_info;
}

KEST_ON(NewAccount) { SendMail(call, kWelcome); }

KEST_ON(DemoAccount) {
  using enum RwdType;
  const auto sendEarlier = [&](int hours, MailId id, Rewards rewards = {}) {
    const Ref<MailProto> mail = SendMail(call, id, rewards);
    // Both times move back together, so the mail keeps its full span: 26 hours is 93,600 seconds
    // off each.
    mail->receive_at -= hours * kSecondsPerHour;
    mail->expire_at -= hours * kSecondsPerHour;
    return mail;
  };
  sendEarlier(2, kDelivery, {Item(GoldFree, 0, 10'000), Item(Material, call.constants.GachaFreeTicketMatId, 3)});
  sendEarlier(5, kGuildPresent, {Item(CharPiece, 1009, 5), Item(Material, 1, 10)});
  sendEarlier(9, kValleyNews);
  sendEarlier(26, kArenaReward, {Item(DiaFree, 0, 120)});
  sendEarlier(50, kGuildNews)->msg_param_list = {"Winnie"};
  sendEarlier(80, kFullBag, {Item(Equip, 105, 1), Item(Jewel, 103, 2)});
}

}  // namespace kest::server
