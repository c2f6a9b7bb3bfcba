#include "protocol/core/push.h"
#include "protocol/shop_event/pass.h"
#include "server/handler.h"
#include "server/server_rules/pass_seasons.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"

// The battle pass: its steps are claimed one at a time and in order, free and premium apart; points are bought only by
// premium holders once the points-buying period has begun.
namespace kest::server {
namespace {

Ref<KeTablePassData> NeedRunningSeason(const Reading& call, int id) {
  const auto season = Need(call.tables.Pass()[id], KTResult::BadMetaId);
  Require(IsRunning(call, *season), KTResult::BadTime);
  return season;
}

Ref<KeTablePassStepData> NeedStep(const Reading& call, int group, int step) {
  const auto row =
      call.tables.PassStep().Find([&](const auto& each) { return each->Group == group && each->Step == step; });
  return Need(row, KTResult::BadStep);
}

}  // namespace

// A season may end while the player plays, or long before the next login.
KEST_ON(Tick) { SettleEndedSeasons(call); }
KEST_ON(NewDay) { SettleEndedSeasons(call); }

KEST_HANDLE(PassRewardReq) {
  const auto season = NeedRunningSeason(call, req.meta_id);
  // Exactly one track per request.
  Require((req.free_step > 0) != (req.premium_step > 0), KTResult::BadReqParam);
  const auto pass = FindOrAdd(call.account.pass_list, &PassProto::meta_id, season->Id);
  const bool isFree = req.free_step > 0;
  const int step = isFree ? req.free_step : req.premium_step;
  int& claimed = isFree ? pass->free_step : pass->premium_step;
  Require(isFree || pass->is_premium, KTResult::BadPeriod);
  Require(step == claimed + 1, KTResult::BadStep);
  const auto row = NeedStep(call, season->Group, step);
  Require(pass->pass_point >= row->ReqPoint, KTResult::BadStep);
  Grant(call, RollGroup(call, isFree ? row->FreeRwd : row->PremiumRwd));
  claimed = step;
  res.free_step = pass->free_step;
  res.premium_step = pass->premium_step;
  res.item_change_list = call.TakeChanges();
}

KEST_HANDLE(PassPointBuyReq) {
  const auto season = NeedRunningSeason(call, req.meta_id);
  Require(req.buy_count > 0 && season->PassPoint > 0, KTResult::BadCount);
  const auto pass = FindOrAdd(call.account.pass_list, &PassProto::meta_id, season->Id);
  Require(pass->is_premium && call.now >= SecondsOf(season->PointBuyStartAt), KTResult::BadPeriod);
  int last = 0;
  for (const auto& row : call.tables.PassStep()) {
    if (row->Group == season->Group) last = std::max(last, row->ReqPoint);
  }
  // No more than it takes to reach the last step.
  const int needed = (std::max(0, last - pass->pass_point) + season->PassPoint - 1) / season->PassPoint;
  Require(req.buy_count <= needed, KTResult::BadCount);
  Charge(call, season->CostType, static_cast<std::int64_t>(season->ReqCnt) * req.buy_count);
  pass->pass_point += season->PassPoint * req.buy_count;
  res.pass_point = pass->pass_point;
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
