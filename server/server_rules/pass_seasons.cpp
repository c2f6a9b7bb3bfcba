/*
 * Finds the pass season running now and closes the records of seasons that have expired. A season
 * stops running after EndAt, but its record stays until the expiry time has passed. Settling then
 * mails what was left unclaimed and removes the record, so a second call finds nothing more to
 * send.
 */
#include "server/server_rules/pass_seasons.h"

#include "protocol/shop_event/pass.h"
#include "server/server_rules/rewards.h"
#include "shared_rules/pass_carry.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"

namespace kest::server {

std::int64_t SecondsOf(const std::string& text) { return PassSecondsOf(text); }

namespace {

// A season without its own expiry ends with its last day.
std::int64_t ExpiresAt(const KeTablePassData& season) {
  return season.ExpireAt.empty() ? SecondsOf(season.EndAt) : SecondsOf(season.ExpireAt);
}

// Reached, on a track the player holds, and not claimed yet.
Rewards Unclaimed(const Reading& call, const KeTablePassData& season, const PassProto& pass) {
  Rewards rewards;
  const auto add = [&](int groupId) {
    const Rewards rolled = RollGroup(call, groupId);
    rewards.insert(rewards.end(), rolled.begin(), rolled.end());
  };
  for (const auto& step : call.tables.PassStep()) {
    if (step->Group != season.Group || pass.pass_point < step->ReqPoint) continue;
    if (step->Step > pass.free_step) add(step->FreeRwd);
    if (pass.is_premium && step->Step > pass.premium_step) add(step->PremiumRwd);
  }
  return rewards;
}

}  // namespace

bool IsRunning(const Reading& call, const KeTablePassData& season) {
  return call.now >= SecondsOf(season.StartAt) && call.now <= SecondsOf(season.EndAt);
}

Ref<KeTablePassData> RunningSeason(const Reading& call) {
  return call.tables.Pass().Find([&](const auto& row) { return IsRunning(call, *row); });
}

void SettleEndedSeasons(Call& call) {
  auto& passes = call.account.pass_list;
  // A pass whose season is not in the table never counts as ended and is kept. At the exact second
  // of expiry the season is still open.
  const auto ended = [&](const Ref<PassProto>& pass) {
    const auto season = call.tables.Pass()[pass->meta_id];
    return season && call.now > ExpiresAt(*season);
  };
  for (const auto& pass : passes) {
    if (!ended(pass)) continue;
    const auto season = call.tables.Pass()[pass->meta_id];
    if (auto rewards = Unclaimed(call, *season, *pass); !rewards.empty()) {
      SendMail(call, season->ExpireMailID, std::move(rewards));
    }
  }
  // Erased after the loop, because removing records while walking the list would invalidate the
  // iteration.
  std::erase_if(passes, ended);
}

}  // namespace kest::server
