// The reward tables. Rolling only decides what is won: `Grant(call, RollGroup(call, stage->RwdGrp))` also pays it.
#pragma once

#include "server/call.h"

namespace kest::server {

using Rewards = List<Ref<RwdItemProto>>;

// The id 0 is no reward.
Rewards RollElement(const Reading& call, int elementId);
Rewards RollFix(const Reading& call, int fixId);
Rewards RollPool(const Reading& call, int rndId);
Rewards RollGroup(const Reading& call, int groupId);

void Grant(Call& call, const Rewards& rewards, int times = 1);

// A position in the list, each as likely as its weight; -1 when none has any.
int PickWeighted(const List<int>& weights);

// Leaves the rewards in the mailbox. Without any, the mail brings those of its row.
Ref<MailProto> SendMail(Call& call, int mailId, Rewards rewards = {});
// Whether the mail window shows it: not expired, and of one of its tabs.
bool IsInMailbox(const Reading& call, const MailProto& mail);

}  // namespace kest::server
