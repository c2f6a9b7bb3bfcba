/*
 * Serves the summoning requests: a handler finds its row or event, takes the payment, rolls the
 * reward group once per pull and reports what came of it. Regular and event pulls share one path,
 * in which ChargeSale or ChargeOffer turns a payment into a Pulls and Pull grants that many rolls.
 * Per-gacha records in the account carry sale counts, mileage and times from one request to the
 * next. TakeChanges is called after each batch of grants, so moving a grant across such a call
 * moves its items to another list of the reply.
 */
#include "protocol/shop_event/gacha.h"
#include "protocol/core/home.h"
#include "server/handler.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/rewards.h"
#include "shared_rules/gacha_offer.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/gacha_rows.h"

// Summoning: each pull draws once from the gacha's reward pools; the price and the number of pulls come from its row.
namespace kest::server {
namespace {

// Paid and bonus pulls stay apart because the reply lists them separately and event mileage
// ignores the bonus.
struct Pulls {
  int count = 0;
  int bonus = 0;
};

// 1,209,600 seconds, in the same unit as call.now.
constexpr std::int64_t kSeasonSeconds = 14LL * 24 * 60 * 60;

// The first use of an id appends a record to the account's list. Callers change the record through
// the returned Ref, so it must be the stored one and not a copy.
template <class Record>
Ref<Record> RecordOf(List<Ref<Record>>& records, int id) {
  for (const auto& record : records) {
    if (record && record->meta_id == id) return record;
  }
  return records.emplace_back(Share(Record{.meta_id = id}));
}

// The season's event gachas run two weeks at a time on the server's clock, so every request sees the same ones.
List<Ref<GachaEventDataProto>> SeasonEvents(const Reading& call) {
  // Rounds the clock down to a whole season: at 3,000,000 the remainder is 580,800, so the season
  // starts at 2,419,200 and ends at 3,628,800.
  const std::int64_t start = call.now - call.now % kSeasonSeconds;
  List<Ref<GachaEventDataProto>> running;
  for (const auto& event : call.season.event_gachas) {
    if (!event) continue;
    // The times are written to a copy, which leaves the season's own data as it was.
    const auto copy = Share(GachaEventDataProto(*event));
    copy->start_at = start;
    copy->end_at = start + kSeasonSeconds;
    running.push_back(copy);
  }
  return running;
}

// Both count and lastAt are references into the caller's record, so the new values are kept and
// can be reported without being handed back.
Pulls ChargeSale(Call& call, const GachaSale& sale, int& count, std::int64_t& lastAt) {
  Require(sale.price.value > 0, KTResult::BadParameter);
  // The old count must be dropped before the limit is tested, or a buyer who had reached it would
  // stay shut out after the cool time.
  if (lastAt + sale.coolTime <= call.now) count = 0;
  const bool vipBonus = sale.bonusVipLv > 0 && call.user.vip_lv >= sale.bonusVipLv;
  // With buyMax 1 and bonusCount 1, a high enough VIP level passes at counts 0 and 1 and is
  // refused at 2; others are refused at 1.
  Require(count < sale.buyMax + (vipBonus ? sale.bonusCount : 0), KTResult::KTR_GACHA_TODAY_MAX_COUNT);
  Charge(call, sale.price.type, sale.price.value, sale.price.item);
  // The window runs from its first purchase. With a coolTime of 86,400, buying at 1,000 and again
  // at 50,000 still frees the count at 87,400.
  if (count == 0) lastAt = call.now;
  ++count;
  return {1, 0};
}

// A ticket pays for one pull, or for a whole multi pull; a sale is dealt with by the caller.
Pulls ChargeOffer(Call& call, const GachaOffer& offer, GachaPickType pick) {
  switch (pick) {
    case GachaPickType::TicketPick:
      Require(offer.ticket > 0, KTResult::BadParameter);
      Charge(call, CostType::Material, 1, offer.ticket);
      return {1, 0};
    case GachaPickType::TicketMultiPick:
      Require(offer.ticket > 0 && offer.multiTicketCount > 0, KTResult::BadParameter);
      Charge(call, CostType::Material, offer.multiTickets, offer.ticket);
      return {offer.multiTicketCount, 0};
    case GachaPickType::SinglePick:
      // A price of zero means that this way of paying is not on offer; without the test the pull
      // would cost nothing.
      Require(offer.single.value > 0, KTResult::BadParameter);
      Charge(call, offer.single.type, offer.single.value, offer.single.item);
      return {1, 0};
    case GachaPickType::MultiPick:
      Require(offer.multiCount > 0 && offer.multi.value > 0, KTResult::BadParameter);
      Charge(call, offer.multi.type, offer.multi.value, offer.multi.item);
      // Of the picks handled here, this one alone brings bonus pulls; the ticket multi pull gives
      // none.
      return {offer.multiCount, offer.multiBonus};
    // SalePick would be refused here too, which is why callers send it to ChargeSale first.
    default: Refuse(KTResult::BadParameter);
  }
}

// The group is rolled afresh for each pull, and zero times does nothing, so callers pass a bonus
// of 0 without a test.
void Pull(Call& call, int groupId, int times) {
  for (int i = 0; i < times; ++i) Grant(call, RollGroup(call, groupId));
}

// Every threshold passed since the last one paid pays its box once.
void PayMileage(Call& call, const GachaEventDataProto& event, GachaEventProto& record) {
  // Mileage is a running total that paying does not reduce; last_reward_step is what prevents a
  // second payment. With thresholds {0, 100, 200}, last step 0 and mileage 250, steps 1 and 2 both
  // pay and the last step becomes 2.
  for (int step = record.last_reward_step + 1; step < event.mileage_condi.Count(); ++step) {
    const int threshold = event.mileage_condi[step];
    // A zero threshold is a gap: it is marked as passed and pays nothing, so the steps behind it
    // can still be reached.
    if (threshold == 0) {
      record.last_reward_step = step;
      continue;
    }
    // Stops at the first threshold not reached, so the list has to rise for later steps to pay in
    // time.
    if (record.mileage < threshold) break;
    if (step < event.mileage_rwd_fix.Count()) Grant(call, RollFix(call, event.mileage_rwd_fix[step]));
    record.last_reward_step = step;
  }
}

}  // namespace

KEST_HANDLE(GachaInfoReq) { res.event_data_list = SeasonEvents(call); }

KEST_HANDLE(GachaRegularPickReq) {
  const auto row = Need(call.tables.GachaRegular()[req.meta_id], KTResult::BadParameter);
  Require(call.user.vip_lv >= row->OpenVipLv, KTResult::BadVipPermit);
  const auto record = RecordOf(call.account.gacha_regular_list, row->Id);
  const GachaOffer offer = OfferOf(*row);
  // ChargeSale changes the record in place, so the sale change built below already shows the new
  // count and time.
  const Pulls pulls = req.pick_type == GachaPickType::SalePick
                          ? ChargeSale(call, offer.sale, record->sale_buy_cnt, record->last_sale_buy_at)
                          : ChargeOffer(call, offer, req.pick_type);
  Pull(call, row->RwdGrp, pulls.count);
  res.item_change_list = call.TakeChanges();
  Pull(call, row->RwdGrp, pulls.bonus);
  res.multi_bonus_item_change_list = call.TakeChanges();
  // Other ways of paying leave a regular gacha's record unchanged, so there is nothing more to
  // report.
  if (req.pick_type != GachaPickType::SalePick) return;
  res.change_list.push_back(
      Share(GachaRegularChangeBaseProto{.sale_change = Share(GachaRegularChangeSaleProto{
                                            record->meta_id, record->sale_buy_cnt, record->last_sale_buy_at})}));
}

KEST_HANDLE(GachaEventPickReq) {
  // The search covers the running events only, so an id outside the season is refused before
  // anything is charged.
  const auto event = Need(SeasonEvents(call).Find([&](const auto& running) { return running->meta_id == req.meta_id; }),
                          KTResult::BadParameter);
  Require(event->start_at <= call.now && call.now < event->end_at, KTResult::BadTime);
  const auto record = RecordOf(call.account.gacha_event_list, event->meta_id);
  const GachaOffer offer = OfferOf(*event);
  const Pulls pulls = req.pick_type == GachaPickType::SalePick
                          ? ChargeSale(call, offer.sale, record->sale_buy_cnt, record->last_sale_buy_at)
                          : ChargeOffer(call, offer, req.pick_type);
  Pull(call, event->rwd_grp, pulls.count);
  res.item_change_list = call.TakeChanges();
  Pull(call, event->rwd_grp, pulls.bonus);
  res.multi_bonus_item_change_list = call.TakeChanges();
  const bool multi = req.pick_type == GachaPickType::MultiPick || req.pick_type == GachaPickType::TicketMultiPick;
  // Bonus pulls earn no mileage: at 10 a pull, a multi pull of 10 with 1 bonus adds 100, not 110.
  record->mileage += event->mileage * (multi ? pulls.count : 1);
  // Comes after the mileage is added, so this pull can reach a threshold, and after the pulls'
  // changes are taken, so the boxes get a list of their own.
  PayMileage(call, *event, *record);
  res.mileage_item_change_list = call.TakeChanges();
  res.change_list.push_back(Share(GachaEventChangeBaseProto{
      .mileage_change = Share(GachaEventChangeMileageProto{record->meta_id, record->mileage, record->last_reward_step}),
      .sale_change =
          Share(GachaEventChangeSaleProto{record->meta_id, record->sale_buy_cnt, record->last_sale_buy_at})}));
}

// Bought once, and only while its period runs when it has one.
KEST_HANDLE(GachaOncePickReq) {
  const auto row = Need(call.tables.GachaOnce()[req.meta_id], KTResult::BadParameter);
  const auto record = RecordOf(call.account.gacha_once_list, row->Id);
  // A buy_at of 0 marks a gacha not yet bought; setting it below closes this one for good.
  Require(record->buy_at == 0, KTResult::KTR_GACHA_TODAY_MAX_COUNT);
  Require(row->MultiCnt > 0, KTResult::BadParameter);
  Charge(call, row->CostType, row->MultiCostVal);
  Pull(call, row->RwdGrp, row->MultiCnt);
  res.item_change_list = call.TakeChanges();
  // The bonus here is one fixed reward rather than extra pulls, and an id of 0 means there is
  // none.
  if (row->MultiBonusRwdFix > 0) Grant(call, RollFix(call, row->MultiBonusRwdFix));
  res.bonus_item_change_list = call.TakeChanges();
  record->buy_at = call.now;
  res.change_list.push_back(
      Share(GachaOnceChangeBaseProto{.buy_change = Share(GachaOnceChangeBuyProto{record->meta_id, record->buy_at})}));
}

KEST_HANDLE(GachaEquipPickReq) {
  const auto row = Need(call.tables.GachaEquip()[req.meta_id], KTResult::BadParameter);
  Pulls pulls;
  switch (req.pick_type) {
    case GachaPickType::TicketPick:
      Require(row->CostMaterial > 0, KTResult::BadParameter);
      Charge(call, CostType::Material, row->CostMaterialCnt, row->CostMaterial);
      pulls = {1, 0};
      break;
    case GachaPickType::SinglePick:
      Charge(call, row->CostType, row->CostVal);
      pulls = {1, 0};
      break;
    case GachaPickType::MultiPick:
      Require(row->MultiCnt > 0, KTResult::BadParameter);
      Charge(call, row->CostType, row->MultiCostVal);
      // Both numbers count towards the room asked for below: 10 pulls with 1 bonus need room for
      // 11 pieces.
      pulls = {row->MultiCnt, row->MultiBonusCnt};
      break;
    default: Refuse(KTResult::BadParameter);
  }
  // Each pull pays a piece, for which the bag must have room, as it must wherever else a piece comes in.
  RequireEquipRoom(call, pulls.count + pulls.bonus);
  Pull(call, row->RwdGrp, pulls.count);
  res.item_change_list = call.TakeChanges();
  Pull(call, row->RwdGrp, pulls.bonus);
  res.multi_bonus_item_change_list = call.TakeChanges();
}

// Free or after an advert, then not again until its cool time has passed.
KEST_HANDLE(GachaAdPickReq) {
  const auto row = Need(call.tables.GachaAd()[req.meta_id], KTResult::BadParameter);
  Require(row->Use > 0, KTResult::BadParameter);
  const auto record = RecordOf(call.account.gacha_ad_list, row->Id);
  // A last_buy_at of 0 means never pulled, which is ready at once whatever the cool time.
  Require(record->last_buy_at == 0 || record->last_buy_at + row->CoolTime <= call.now, KTResult::BadTime);
  Pull(call, row->RwdGrp, 1);
  res.item_change_list = call.TakeChanges();
  ++record->buy_cnt;
  record->last_buy_at = call.now;
  res.change_list.push_back(Share(GachaAdChangeBaseProto{
      .buy_change = Share(GachaAdChangeBuyProto{record->meta_id, record->buy_cnt, record->last_buy_at})}));
}

// A free pull whose wait is over.
KEST_AFTER(HomeInfoReq) {
  for (const auto& row : call.tables.GachaAd()) {
    if (row->Use <= 0) continue;
    // FindBy, unlike RecordOf, adds nothing, so showing the home screen leaves no empty records; a
    // missing one counts as ready.
    const auto record = FindBy(call.account.gacha_ad_list, &GachaAdProto::meta_id, row->Id);
    // This must stay the same test as in the advert pick, or the mark would promise a pull that is
    // then refused.
    if (!record || record->last_buy_at == 0 || record->last_buy_at + row->CoolTime <= call.now) {
      res.new_mark_info->is_gacha = true;
    }
  }
}

}  // namespace kest::server
