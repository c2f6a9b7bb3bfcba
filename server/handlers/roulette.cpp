#include "protocol/shop_event/roulette.h"
#include "server/handler.h"
#include "server/server_rules/events.h"
#include "tables/catalogue/mission_rows.h"

// The event's prize wheel: a spin for its token, or for diamonds, wins one of its prizes by their weights.
namespace kest::server {

KEST_HANDLE(EventRoulettePickReq) {
  NeedEventWithRoulette(call, req.roulette_id);
  const auto wheel = Need(call.tables.Roulette()[req.roulette_id]);
  const auto prizes =
      call.tables.RewardRoulette().FindAll([&](const auto& row) { return row->EventRoulette == wheel->Id; });
  List<int> weights;
  for (const auto& prize : prizes) weights.push_back(prize->Pro);
  const int picked = PickWeighted(weights);
  Require(picked >= 0, KTResult::BadMetaData);

  if (req.use_dia) {
    Charge(call, CostType::DiaFreeFirst, wheel->ReqDia);
  } else {
    Charge(call, wheel->CostType, wheel->ReqVal, wheel->CostItem);
  }
  Grant(call, RollElement(call, prizes[picked]->RwdElement));
  res.reward_id = prizes[picked]->Id;
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
