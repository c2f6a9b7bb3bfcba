#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/text/random.h"
#include "protocol/battle_guild/explore.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/core/push.h"
#include "server/handler.h"
#include "server/handlers/explore_state.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/guild_grades.h"
#include "server/server_rules/holdings.h"
#include "shared_rules/explore_share.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/item_tables.h"

// The guild's exploration: staff open one, every member plays it a few times, and on success the members share its
// rewards by their part of the score. Her mates play it on the server's clock.
namespace kest::server {
namespace {

// How often one of her mates plays the running exploration.
constexpr std::int64_t kMatePlayInterval = 3 * kSecondsPerMinute;
// One play gains this part of the target score, times the kind of result (1 to 3).
constexpr int kGainPerTarget = 20;
constexpr int kBestResult = 3;
// A staff mate opens the next exploration once the guild has rested this long after the last.
constexpr std::int64_t kMateOpenRest = 12 * kSecondsPerHour;

ExploreState& State(Call& call) { return call.State<ExploreState>(); }
const ExploreState& State(const Reading& call) { return call.State<ExploreState>(); }

Ref<ExploreProto> NeedIng(const Reading& call, int exploreIdx) {
  const auto ing = State(call).ing;
  Require(ing && ing->explore_idx == exploreIdx, KTResult::KTR_EXPLORE_NOT_ING);
  return ing;
}

const KeTableExploreData& RowOf(const Reading& call, const ExploreProto& explore) {
  return *Need(call.tables.Explore()[explore.meta_id], KTResult::BadMetaData);
}

Ref<ExploreMemberProto> MemberOf(Call& call, std::int64_t memberIdx, const std::string& name, int portraitId) {
  auto& members = State(call).members;
  auto member = FindBy(members, &ExploreMemberProto::member_idx, memberIdx);
  if (!member) {
    member = Share(ExploreMemberProto{.member_idx = memberIdx});
    members.push_back(member);
  }
  member->user_name = name;
  member->portrait_id = portraitId;
  return member;
}

Ref<ExploreMemberProto> Self(Call& call) {
  return MemberOf(call, call.user.user_idx, call.user.user_name, call.user.portrait_id);
}

// A play adds to the member's and the guild's score, up to the target.
int Play(Call& call, ExploreProto& ing, ExploreMemberProto& member, int kind) {
  const KeTableExploreData& row = RowOf(call, ing);
  const int room = std::max(row.Score - ing.total_score, 0);
  const int gain = std::min(std::max(row.Score / kGainPerTarget, 1) * kind, room);
  ing.total_score += gain;
  member.score += gain;
  return gain;
}

List<Ref<ExploreChangeBaseProto>> ChangesOf(const ExploreProto& ing, const Ref<ExploreMemberProto>& member) {
  return {Share(ExploreChangeBaseProto{.explore_change_member_update =
                                           Share(ExploreChangeMemberUpdateProto{Share(ExploreMemberProto(*member))})}),
          Share(ExploreChangeBaseProto{.explore_change_score = Share(ExploreChangeScoreProto{ing.total_score})})};
}

List<Ref<ExploreMemberRecordProto>> RecordsOf(const List<Ref<ExploreMemberProto>>& members) {
  std::int64_t total = 0;
  for (const auto& member : members) total += member->score;
  List<Ref<ExploreMemberRecordProto>> records;
  for (const auto& member : members) {
    const float ratio = total > 0 ? static_cast<float>(100.0 * member->score / static_cast<double>(total)) : 0.0f;
    records.push_back(Share(ExploreMemberRecordProto{member->member_idx, member->user_name, member->score, ratio}));
  }
  std::ranges::sort(records, [](const auto& a, const auto& b) {
    return a->score != b->score ? a->score > b->score : a->member_idx < b->member_idx;
  });
  return records;
}

int GuildMedalId(const Reading& call) {
  const auto medal = call.tables.ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::GUILD_MEDAL; });
  return medal ? medal->Id : 0;
}

// Her share of a success is paid at her next look at the explorations.
void PayShare(Call& call) {
  ExploreState& state = State(call);
  const auto row = call.tables.Explore()[std::exchange(state.unpaid_id, 0)];
  if (!row) return;
  const float ratio = std::exchange(state.unpaid_ratio, 0.0f);
  if (const auto gold = ExploreShareOf(ratio, row->RwdShareGold)) Grant(call, RwdType::GoldFree, 0, gold);
  const int medalId = GuildMedalId(call);
  if (const auto medals = ExploreShareOf(ratio, row->RwdShareMedal); medals && medalId) {
    Grant(call, RwdType::Material, medalId, medals);
  }
}

void Close(Call& call) {
  ExploreState& state = State(call);
  const auto ing = std::exchange(state.ing, nullptr);
  ing->closed = true;
  state.end = ing;
  state.end_members = std::exchange(state.members, {});
  state.user = Share(UserExploreProto{});
  call.Raise(GuildNews{GuildNews::Kind::PicnicHeld});
  const KeTableExploreData& row = RowOf(call, *ing);
  if (ing->total_score < row.Score) return;
  state.complete_id = std::max(state.complete_id, ing->meta_id);
  auto& guild = *call.account.guild;
  guild.guild_exp = static_cast<int>(
      std::min<std::int64_t>(std::int64_t{guild.guild_exp} + row.RwdGuildExp, std::numeric_limits<int>::max()));
  for (const auto& record : RecordsOf(state.end_members)) {
    if (record->member_idx != call.user.user_idx) continue;
    state.unpaid_id = ing->meta_id;
    state.unpaid_ratio = record->score_ratio;
  }
}

// The guild's members all hear of a new exploration, whoever opened it: she or the mate `by`.
List<Ref<ExploreChangeBaseProto>> Open(Call& call, const KeTableExploreData& row, std::int64_t by) {
  ExploreState& state = State(call);
  state.ing = Share(ExploreProto{.explore_idx = ++state.next_idx,
                                 .meta_id = row.Id,
                                 .end_at = call.now + std::int64_t{row.PlayTimeMinute} * kSecondsPerMinute});
  state.members.clear();
  state.user = Share(UserExploreProto{});
  state.next_mate_play_at = call.now + kMatePlayInterval;
  state.next_mate_open_at = state.ing->end_at + kMateOpenRest;
  call.Push(ChannelServerProtocol::EXPLORE_OPEN_NOTI_ID, ExploreOpenNoti{.end_at = state.ing->end_at});
  call.Raise(GuildNews{.kind = GuildNews::Kind::PicnicOpened, .by = by, .amount = row.CostGuildPoint});
  return {Share(ExploreChangeBaseProto{.explore_change_add = Share(ExploreChangeAddProto{state.ing})})};
}

// The next row that the guild has not completed, or the last.
Ref<KeTableExploreData> NextRow(const Reading& call, const ExploreState& state) {
  const auto& rows = call.tables.Explore();
  if (const auto next = rows[state.complete_id + 1]) return next;
  return rows.Count() > 0 ? rows.Get(rows.Count() - 1) : nullptr;
}

// A staff mate opens the next picnic once its rest is over: not the moment she comes back.
void LetAMateOpen(Call& call) {
  ExploreState& state = State(call);
  if (state.ing || !HasStaffMate(call)) return;
  if (state.next_mate_open_at == 0) state.next_mate_open_at = call.now + kMateOpenRest;
  if (call.now < state.next_mate_open_at) return;
  const auto staff = StaffMateToOpen(call, state.next_mate_open_at);
  if (!staff) return;
  state.next_mate_open_at = call.now + kMateOpenRest;
  const auto row = NextRow(call, state);
  if (!row || call.account.guild->guild_point < row->CostGuildPoint) return;
  ChangeGuild(call, -row->CostGuildPoint);
  Open(call, *row, staff->member_idx);
}

Ref<UserExploreProto> UserOf(Call& call) {
  auto& user = State(call).user;
  if (!user) user = Share(UserExploreProto{});
  return user;
}

}  // namespace

KEST_HANDLE_RECORDING(ExploreInfoReq) {
  RequireGuildMember(call);
  PayShare(call);
  const ExploreState& state = State(call);
  res.complete_explore_id = state.complete_id;
  res.guild_point = call.account.guild->guild_point;
  res.explore_ing = state.ing;
  res.explore_end = state.end;
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(ExploreOpenReq) {
  RequireGuildStaff(call);
  ExploreState& state = State(call);
  const auto row = Need(call.tables.Explore()[req.meta_id], KTResult::KTR_EXPLORE_META_ID_WRONG);
  Require(row->Id <= state.complete_id + 1, KTResult::KTR_EXPLORE_META_ID_WRONG);
  Require(!state.ing, KTResult::KTR_EXPLORE_ALREADY_ING);
  res.guild_change_list = ChangeGuild(call, -row->CostGuildPoint);
  res.explore_change_list = Open(call, *row, call.user.user_idx);
}

KEST_HANDLE(ExploreCloseReq) {
  RequireGuildStaff(call);
  const ExploreState& state = State(call);
  Require(!(state.end && state.end->explore_idx == req.explore_idx), KTResult::KTR_EXPLORE_ALREADY_CLOSE);
  const auto ing = NeedIng(call, req.explore_idx);
  Require(call.now >= ing->end_at || ing->total_score >= RowOf(call, *ing).Score, KTResult::KTR_EXPLORE_ALREADY_ING);
  Close(call);
}

KEST_HANDLE(ExploreRecordReq) {
  RequireGuildMember(call);
  const ExploreState& state = State(call);
  if (state.ing && state.ing->explore_idx == req.explore_idx) {
    res.member_record_list = RecordsOf(state.members);
    return;
  }
  Require(state.end && state.end->explore_idx == req.explore_idx, KTResult::KTR_EXPLORE_NOT_ING);
  res.member_record_list = RecordsOf(state.end_members);
}

KEST_HANDLE(ExploreDetailReq) {
  RequireGuildMember(call);
  const auto ing = NeedIng(call, req.explore_idx);
  const ExploreState& state = State(call);
  // One who has not played yet has played nothing.
  res.user_explore = state.user ? Share(UserExploreProto(*state.user)) : Share(UserExploreProto{});
  res.explore_ing = ing;
  res.my_member = FindBy(state.members, &ExploreMemberProto::member_idx, call.user.user_idx);
  res.member_list = state.members;
}

KEST_HANDLE(ExplorePlayReq) {
  RequireGuildMember(call);
  const auto ing = NeedIng(call, req.explore_idx);
  ExploreState& state = State(call);
  Require(call.now < ing->end_at, KTResult::KTR_EXPLORE_NOT_ING);
  Require(ing->total_score < RowOf(call, *ing).Score, KTResult::KTR_EXPLORE_SCORE_FULL);
  Require(call.now >= state.next_play_at, KTResult::KTR_EXPLORE_PLAY_COOL_TIME);
  const auto user = UserOf(call);
  if (user->play_cnt < call.constants.ExplorePlayCnt) {
    Require(req.extra_play_cnt == user->extra_play_cnt, KTResult::BadCount);
  } else {
    const auto extra = Need(call.tables.ExploreExtraPlay()[user->extra_play_cnt + 1], KTResult::BadCount);
    Require(req.extra_play_cnt == extra->Id, KTResult::BadCount);
    Charge(call, CostType::DiaFreeFirst, extra->CostDia);
    user->extra_play_cnt = extra->Id;
  }
  ++user->play_cnt;
  state.next_play_at = call.now + call.constants.ExplorePlayCoolTimeSec;

  const int kind = Random::Range(1, kBestResult + 1);
  const auto self = Self(call);
  Play(call, *ing, *self, kind);
  res.meta_id = kind;
  res.user_explore_change_list = {
      Share(UserExploreChangeBaseProto{Share(UserExploreChangeUpdateProto{Share(UserExploreProto(*user))})})};
  res.explore_change_list = ChangesOf(*ing, self);
  res.change_list = call.TakeChanges();
}

// Her mates play the running exploration now and then, while it has room. A guild that she left takes its
// explorations along.
// A guild she joins has picnics of its own, the next a rest after she came in, as its raids do.
KEST_ON(GuildJoined) {
  if (event.member_idx != call.user.user_idx) return;
  ExploreState& state = State(call);
  state = ExploreState{.next_idx = state.next_idx, .next_mate_open_at = call.now + kMateOpenRest};
}

KEST_ON(Tick) {
  ExploreState& state = State(call);
  if (!call.account.guild && (state.ing || state.end)) state = {};
  LetAMateOpen(call);
  const auto& mates = call.State<GuildState>().mates;
  if (!call.account.guild || !state.ing || mates.empty()) return;
  const auto ing = state.ing;
  if (call.now >= ing->end_at || ing->total_score >= RowOf(call, *ing).Score) return;
  if (call.now < state.next_mate_play_at) return;
  state.next_mate_play_at = call.now + kMatePlayInterval;
  const auto& mate = mates[static_cast<int>((call.now / kMatePlayInterval) % mates.Count())];
  const auto member = MemberOf(call, mate->member_idx, mate->member_name, mate->portrait_id);
  const int kind = Random::Range(1, kBestResult + 1);
  if (Play(call, *ing, *member, kind) == 0) return;
  call.Push(ChannelServerProtocol::EXPLORE_PLAY_NOTI_ID,
            ExplorePlayNoti{
                .explore_idx = ing->explore_idx, .explore_change_list = ChangesOf(*ing, member), .meta_id = kind});
}

// The hall's tag counts down the running one.
KEST_AFTER(GuildInfoReq) {
  if (!call.account.guild) return;
  const ExploreState& state = State(call);
  res.explore_closed = !state.ing;
  res.explore_end_at = state.ing ? state.ing->end_at : state.end ? state.end->end_at : 0;
}

// The demo guild went on one picnic before and ran out of time short of its target, so its result has something to
// show while the first row stays the one to open and no share waits.
KEST_ON(DemoGuild) {
  if (!call.account.guild) return;
  const auto row = call.tables.Explore()[1];
  if (!row) return;
  constexpr int kOwnScore = 240;
  constexpr int kMateScoreStep = 40;
  constexpr int kLeastMateScore = 30;
  constexpr std::int64_t kEndedDaysAgo = 2;
  ExploreState& state = State(call);
  Self(call)->score = kOwnScore;
  int score = kOwnScore;
  int total = kOwnScore;
  for (const auto& mate : call.State<GuildState>().mates) {
    score = std::max(score - kMateScoreStep, kLeastMateScore);
    MemberOf(call, mate->member_idx, mate->member_name, mate->portrait_id)->score = score;
    total += score;
  }
  state.end = Share(ExploreProto{.explore_idx = ++state.next_idx,
                                 .meta_id = row->Id,
                                 .total_score = std::min(total, row->Score - 1),
                                 .end_at = call.now - kEndedDaysAgo * kSecondsPerDay,
                                 .closed = true});
  state.end_members = std::exchange(state.members, {});
}

}  // namespace kest::server
