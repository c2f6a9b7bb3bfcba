/*
 * Runs timed jobs staffed by sub-characters and sells goods from a pedlar who stays for a limited
 * time. A job moves from idle to running in Start and back to idle in Collect, which pays the
 * reward; tickets and advertisements go through Shorten, which ends in the same collection once
 * the time is up. Collecting may then add a pedlar to the account, and the shop requests count
 * purchases against that one visit. Handlers change the account's records directly and refuse by
 * throwing, so a refusal halfway through undoes the earlier steps of the same request.
 */
#include "protocol/character_item/alba.h"
#include "engine/text/random.h"
#include "protocol/shop_event/shop_vendor.h"
#include "server/handler.h"
#include "server/handlers/alba_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/rewards.h"
#include "server/server_rules/stats.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"

// Part-time jobs for idle sub-characters, and the pedlar that finished jobs may bring.
namespace kest::server {
namespace {

// Out of a hundred collected jobs, how many bring the pedlar when none is about.
constexpr int kVendorChancePercent = 30;
constexpr std::int64_t kVendorStaySeconds = 2 * kSecondsPerHour;

Ref<AlbaProto> NeedJob(Call& call, int location) {
  return Need(FindBy(call.account.alba_list, &AlbaProto::location, location), KTResult::BadReqParam);
}

// The row follows the location's present level, so Collect must fetch it before it raises that
// level.
Ref<KeTableAlbaData> RowOf(const Reading& call, const AlbaProto& job) {
  return Need(call.tables.Alba().Get(job.location, job.location_lv), KTResult::BadMetaData);
}

// Any one meeting the stat, and enough of them meeting the attribute and the job.
bool IsGreat(const Reading& call, const KeTableAlbaData& row, const List<Ref<CharProto>>& workers) {
  // A worker whose character row is missing counts towards none of the three conditions. A kind of
  // 0 lets any other worker count, so the value is then simply a head count. For example, AttrKind
  // 2 with AttrVal 2 is met by attributes 2, 2 and 1. One worker may serve all three conditions at
  // once.
  bool stat = row.StatVal == 0;
  int attr = 0;
  int jobs = 0;
  for (const auto& worker : workers) {
    const auto character = call.tables.Character()[worker->char_id];
    if (!character) continue;
    stat = stat || StatsOf(call, *worker)[static_cast<StatusType>(row.StatKind)] >= row.StatVal;
    attr += row.AttrKind == 0 || row.AttrKind == character->Attr;
    jobs += row.JobKind == 0 || row.JobKind == character->JobType;
  }
  return stat && attr >= row.AttrVal && jobs >= row.JobVal;
}

// Holds the job's values as they are at this moment, so it must be made after the job has been
// changed.
Ref<AlbaChangeBaseProto> StateChange(const AlbaProto& job) {
  return Share(AlbaChangeBaseProto{.alba_change_state = Share(AlbaChangeStateProto{
                                       .location = job.location,
                                       .location_lv = job.location_lv,
                                       .location_exp = job.location_exp,
                                       .char_id_list = job.char_id_list,
                                       .is_great = job.is_great,
                                       .is_run = job.is_run,
                                       .alba_end_at = job.alba_end_at,
                                   })});
}

Ref<AlbaChangeBaseProto> UserChange(const UserAlbaProto& user) {
  return Share(AlbaChangeBaseProto{.alba_change_user = Share(AlbaChangeUserProto{
                                       .alba_lv = user.alba_lv,
                                       .alba_exp = user.alba_exp,
                                       .alba_last_ad_at = user.alba_last_ad_at,
                                       .alba_ad_watch_count = user.alba_ad_watch_count,
                                   })});
}

void Start(Call& call, const AlbaStartProto& order) {
  const auto job = NeedJob(call, order.location);
  Require(!job->is_run, KTResult::BadReqParam);
  const auto row = RowOf(call, *job);
  const auto rank = Need(call.tables.AlbaClass()[row->Class], KTResult::BadMetaData);
  Require(call.account.user_alba->alba_lv >= rank->AlbaLv, KTResult::BadReqParam);

  // Each character goes into the next slot that there is, and must be awake enough for it.
  List<int> slots;
  // A negative entry is no slot; an entry of 0 is a slot open to any awakening, and does not add
  // to the least number of workers. With entries 2, 1, 0 and -1 there are three slots, and two or
  // three characters may be sent.
  for (const int awaken : rank->CharSub) {
    if (awaken >= 0) slots.push_back(awaken);
  }
  // Zeros in the order stand for empty places and are dropped, so those behind them move up: 0, 7,
  // 9 puts character 7 in the first slot and 9 in the second.
  const auto ids = order.char_id_list.Where([](int id) { return id != 0; });
  const auto needed = std::ranges::count_if(rank->CharSub, [](int awaken) { return awaken > 0; });
  Require(ids.Count() >= needed && ids.Count() <= slots.Count(), KTResult::BadCount);

  List<Ref<CharProto>> workers;
  for (const int id : ids) {
    const auto worker = Need(FindBy(call.account.sub_char_info, &CharProto::char_id, id), KTResult::BadCharMetaId);
    Require(!IsAtJob(call, id) && !workers.Contains(worker), KTResult::BadReqParam);
    // The number of workers accepted so far is this one's slot. It stays within the list because
    // the count was checked against the slots above.
    Require(worker->awaken_lv >= slots[workers.Count()], KTResult::BadReqParam);
    workers.push_back(worker);
  }
  job->char_id_list = ids;
  // Settled at the start and kept with the job, so what happens to the workers while it runs does
  // not alter the reward.
  job->is_great = IsGreat(call, *row, workers);
  job->is_run = true;
  job->alba_end_at = call.now + std::int64_t{row->Time} * kSecondsPerMinute;
}

// Rewards for the job and a step of experience for the location and for the player.
void Collect(Call& call, AlbaProto& job) {
  const auto row = RowOf(call, job);
  // The reward must be rolled before the job is reset below, which clears `is_great`; it is that
  // of the level at which the job was done.
  Grant(call, RollGroup(call, job.is_great ? row->Great_Rwd : row->Rwd));
  call.Raise(Progress{AchieveMissionType::AMT_CHAR_SUB_ALBA_COUNT});

  // The count goes up before the next level is looked for. With LvUpCount 5, a location at 4
  // reaches 5, rises a level and starts again from 0; at its last level it finds no next row and
  // just keeps counting.
  if (row->LvUpCount > 0 && ++job.location_exp >= row->LvUpCount &&
      call.tables.Alba().Get(job.location, job.location_lv + 1)) {
    ++job.location_lv;
    job.location_exp = 0;
  }
  UserAlbaProto& user = *call.account.user_alba;
  const int levels = call.tables.AlbaLv().Count();
  // The highest level is the Id of the table's last row. With an empty table it is 0, so nobody at
  // level 0 or above gains experience.
  const int maxLv = levels == 0 ? 0 : call.tables.AlbaLv().Get(levels - 1)->Id;
  if (user.alba_lv < maxLv) {
    const auto level = call.tables.AlbaLv()[user.alba_lv];
    // A level without a row needs 0 experience, so the next job collected passes it.
    if (++user.alba_exp >= (level ? level->Exp : 0)) {
      ++user.alba_lv;
      user.alba_exp = 0;
    }
  }
  job.char_id_list.clear();
  job.is_great = false;
  job.is_run = false;
  job.alba_end_at = 0;
}

// A visit is over at the very second of `buy_end_at`. Ended visits are not taken out of the list
// here, so a lookup has to compare the time.
bool IsVendorAbout(const Reading& call) {
  return std::ranges::any_of(call.account.shop_vendor_list,
                             [&](const auto& vendor) { return vendor && vendor->buy_end_at > call.now; });
}

Ref<ShopVendorProto> MaybeBringVendor(Call& call) {
  if (IsVendorAbout(call) || call.tables.ShopVendor().Count() == 0) return nullptr;
  if (Random::Range(0, 100) >= kVendorChancePercent) return nullptr;
  auto vendor = Share(ShopVendorProto{call.tables.ShopVendor().Get(0)->Id, call.now + kVendorStaySeconds});
  call.account.shop_vendor_list.push_back(vendor);
  return vendor;
}

// The player's change is added once, after the last job, since every job may raise her experience.
// The item changes are taken together, including a ticket spent before this was called. The pedlar
// is rolled for once per request, however many jobs were collected.
template <class Response>
void CollectAndAnswer(Call& call, const List<Ref<AlbaProto>>& jobs, Response& res) {
  for (const auto& job : jobs) {
    Collect(call, *job);
    res.alba_change_list.push_back(StateChange(*job));
  }
  res.alba_change_list.push_back(UserChange(*call.account.user_alba));
  res.item_change_list = call.TakeChanges();
  res.shop_vendor = MaybeBringVendor(call);
}

// Takes the minutes off; a job whose time is then up is collected at once.
template <class Response>
void Shorten(Call& call, const Ref<AlbaProto>& job, std::int64_t minutes, Response& res) {
  // With 500 seconds left, 10 minutes put the end 100 seconds in the past and the job is collected
  // now; with 700 left, it runs on for 100.
  job->alba_end_at -= minutes * kSecondsPerMinute;
  if (job->alba_end_at <= call.now) return CollectAndAnswer(call, {job}, res);
  res.alba_change_list = {StateChange(*job), UserChange(*call.account.user_alba)};
  res.item_change_list = call.TakeChanges();
}

Ref<AlbaProto> NeedRunningJob(Call& call, int location) {
  const auto job = NeedJob(call, location);
  Require(job->is_run, KTResult::BadReqParam);
  return job;
}

// The current visit's counts; a new pedlar starts them again.
VendorVisitState& VisitOf(Call& call, const ShopVendorProto& vendor) {
  // The shop and the end of the stay together identify a visit, so the same shop coming again
  // later counts as a new one.
  auto& visit = call.State<VendorVisitState>();
  if (visit.shop_id != vendor.shop_id || visit.buy_end_at != vendor.buy_end_at) {
    visit = {.shop_id = vendor.shop_id, .buy_end_at = vendor.buy_end_at};
  }
  return visit;
}

Ref<ShopVendorProto> NeedVendor(const Reading& call, int shopId) {
  const auto vendor = call.account.shop_vendor_list.Find(
      [&](const auto& each) { return each && each->shop_id == shopId && each->buy_end_at > call.now; });
  // A shop that is not in the list and one whose visit has ended get the same result.
  return Need(vendor, KTResult::BadTime);
}

}  // namespace

KEST_HANDLE(AlbaStartReq) {
  Require(!req.alba_start_list.empty(), KTResult::BadReqParam);
  for (const auto& order : req.alba_start_list) {
    // Orders are started in turn, and one that is refused takes back those started before it.
    Start(call, *Need(order, KTResult::BadReqParam));
    res.alba_change_list.push_back(StateChange(*NeedJob(call, order->location)));
  }
}

KEST_HANDLE(AlbaEndReq) {
  List<Ref<AlbaProto>> jobs;
  for (const int location : req.location_list) {
    const auto job = NeedRunningJob(call, location);
    Require(job->alba_end_at <= call.now, KTResult::BadTime);
    // A location named twice is collected once; otherwise the second pass would pay its reward
    // again.
    if (!jobs.Contains(job)) jobs.push_back(job);
  }
  Require(!jobs.empty(), KTResult::BadReqParam);
  CollectAndAnswer(call, jobs, res);
}

KEST_HANDLE(AlbaReduceOrEndReq) {
  const auto job = NeedRunningJob(call, req.location);
  const auto ticket = Need(call.tables.ItemMat()[req.item_mat_id], KTResult::BadMaterialMetaId);
  // The ticket's first parameter is the minutes it takes off, so a row without parameters is
  // refused before anything is spent.
  Require(ticket->Type == ItemMatType::ALBA_TICKET && !ticket->Param.empty(), KTResult::BadMaterialMetaId);
  Spend(call, RwdType::Material, ticket->Id, 1);
  Shorten(call, job, ticket->Param[0], res);
}

// An advertisement takes a fixed time off; after the last of a round the next waits a while.
KEST_HANDLE(AlbaReduceOrEndByAdReq) {
  const auto job = NeedRunningJob(call, req.location);
  UserAlbaProto& user = *call.account.user_alba;
  // The wait applies only once a round is full. With a maximum of 3, three advertisements may
  // follow one another; the fourth must wait out the delay since the third, and then counts as the
  // first of a new round.
  if (user.alba_ad_watch_count >= call.constants.AlbaAdMaxCount) {
    Require(call.now >= user.alba_last_ad_at + call.constants.AlbaAdDelayMinute * kSecondsPerMinute, KTResult::BadTime);
    user.alba_ad_watch_count = 0;
  }
  ++user.alba_ad_watch_count;
  user.alba_last_ad_at = call.now;
  Shorten(call, job, call.constants.AlbaAdReduceMinute, res);
}

// What was bought belongs to one visit of the pedlar: at another, nothing has been.
KEST_HANDLE(ShopVendorInfoReq) {
  const auto vendor = NeedVendor(call, req.shop_id);
  // Compares the visit itself instead of calling VisitOf, which would reset the stored counts:
  // looking leaves them alone, and a purchase resets them.
  const auto& visit = call.State<VendorVisitState>();
  if (visit.shop_id == vendor->shop_id && visit.buy_end_at == vendor->buy_end_at) {
    res.shop_vendor_item_list = visit.bought;
  }
}

KEST_HANDLE(ShopVendorBuyReq) {
  const auto vendor = NeedVendor(call, req.shop_id);
  const auto goods = Need(call.tables.ShopVendorItem()[req.shop_item_id], KTResult::BadItemId);
  Require(goods->ShopVendor == vendor->shop_id, KTResult::BadItemId);
  // A negative count would pass the limit below and lower the number already bought.
  Require(req.buy_cnt > 0, KTResult::BadCount);
  const auto bought = FindOrAdd(VisitOf(call, *vendor).bought, &ShopVendorItemProto::shop_item_id, goods->Id);
  Require(bought->buy_cnt + req.buy_cnt <= goods->BuyMax, KTResult::BadCount);

  Charge(call, goods->CostType, std::int64_t{goods->ReqVal} * req.buy_cnt, goods->CostItem);
  // The element is rolled once for the whole purchase, and the result is granted `buy_cnt` times
  // over.
  Grant(call, RollElement(call, goods->RwdElement), req.buy_cnt);
  bought->buy_cnt += req.buy_cnt;
  res.shop_vendor_change_list = {
      Share(ShopVendorChangeBaseProto{Share(ShopVendorChangeBuyProto{goods->Id, bought->buy_cnt})})};
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
