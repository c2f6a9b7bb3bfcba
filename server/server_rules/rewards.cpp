/*
 * Rolls rewards out of nested tables, where a group combines fixed sets with weighted pools and
 * both come down to single elements, and handles the mails that carry them. Rolling needs only
 * read access to the call, while granting and mailing change it. The roll functions return an
 * empty list for id 0 before any lookup, so an optional column can be passed in unchecked.
 */
#include "server/server_rules/rewards.h"

#include <numeric>

#include "engine/text/random.h"
#include "server/server_rules/holdings.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"

namespace kest::server {
namespace {

constexpr std::int64_t kMailLifetime = 30 * kSecondsPerDay;
// The window's tabs: normal, guild and system. A row of another is on none of them.
constexpr int kFirstMailTab = 1;
constexpr int kLastMailTab = 3;

// Draws `Val` of the row's entries, and rolls each.
template <class Row>
Rewards Draw(const Reading& call, const Row& row, Rewards (*roll)(const Reading&, int)) {
  Rewards won;
  for (int i = 0; i < row.Val; ++i) {
    // Draws are independent, so one entry can win several times. A position of -1, or one past the
    // reward list, fails `HasIndex` and that draw wins nothing.
    if (const int picked = PickWeighted(row.Pro); row.Rwd.HasIndex(picked)) won.Append(roll(call, row.Rwd[picked]));
  }
  return won;
}

}  // namespace

Rewards RollElement(const Reading& call, int elementId) {
  if (elementId == 0) return {};
  const auto row = Need(call.tables.RewardElement()[elementId], KTResult::BadMetaData);
  return {Share(RwdItemProto{row->Type, row->Par, Random::Range(row->ValMin, row->ValMax + 1)})};
}

Rewards RollFix(const Reading& call, int fixId) {
  if (fixId == 0) return {};
  const auto row = Need(call.tables.RewardFix()[fixId], KTResult::BadMetaData);
  Rewards won;
  for (const int element : row->Rwd) won.Append(RollElement(call, element));
  return won;
}

Rewards RollPool(const Reading& call, int rndId) {
  if (rndId == 0) return {};
  return Draw(call, *Need(call.tables.RewardRnd()[rndId], KTResult::BadMetaData), RollElement);
}

Rewards RollGroup(const Reading& call, int groupId) {
  if (groupId == 0) return {};
  const auto row = Need(call.tables.RewardGroup()[groupId], KTResult::BadMetaData);
  Rewards won;
  for (const int fix : row->RwdFix) won.Append(RollFix(call, fix));
  won.Append(Draw(call, *row, RollPool));
  return won;
}

void Grant(Call& call, const Rewards& rewards, int times) {
  // Multiplies what was already rolled: 3 of an item with `times` 2 pays 6, with no second roll.
  for (const auto& reward : rewards) Grant(call, reward->rwd_type, reward->meta_id, reward->count * times);
}

int PickWeighted(const List<int>& weights) {
  // With weights 2 and 3, a roll of 1 drops to -1 at position 0 and picks it; a roll of 2 drops to
  // 0, then to -3, and picks position 1.
  int left = Random::Range(0, std::accumulate(weights.begin(), weights.end(), 0));
  return weights.IndexWhere([&](int weight) { return (left -= weight) < 0; });
}

Ref<MailProto> SendMail(Call& call, int mailId, Rewards rewards) {
  const auto row = Need(call.tables.Mail()[mailId], KTResult::BadMetaData);
  // The row's own rewards are rolled here, at sending, so the stored mail already holds its final
  // contents.
  return call.account.mail_list.emplace_back(
      Share(MailProto{.mail_idx = call.NewIdx(),
                      .meta_id = mailId,
                      .receive_at = call.now,
                      .expire_at = call.now + kMailLifetime,
                      .item_list = rewards.empty() ? RollFix(call, row->RwdFix) : std::move(rewards)}));
}

bool IsInMailbox(const Reading& call, const MailProto& mail) {
  // A mail is still shown in the very second it expires.
  if (mail.expire_at < call.now) return false;
  const auto row = call.tables.Mail()[mail.meta_id];
  return row && row->Tab >= kFirstMailTab && row->Tab <= kLastMailTab;
}

}  // namespace kest::server
