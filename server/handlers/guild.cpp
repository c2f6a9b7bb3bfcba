#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>

#include "engine/text/strings.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_donation.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_ranking.h"
#include "protocol/core/login.h"
#include "protocol/core/push.h"
#include "protocol/shop_event/shop.h"
#include "server/handler.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/guild_grades.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/new_account.h"
#include "server/server_rules/presence.h"
#include "shared_rules/guild_conditions.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_rows.h"

// The player's guild: her own, or one of the neighbours' that she joined. Its mates and applicants are neighbours.
namespace kest::server {
namespace {

using Grade = GuildGradeType;

// A neighbours' guild answers an open application this long after one of its staff is in.
constexpr std::int64_t kApplicationAnswerDelay = 2 * kSecondsPerMinute;
// How often one of her mates comes online.
constexpr std::int64_t kMateLoginInterval = 5 * kSecondsPerMinute;
constexpr int kRecommendedGuilds = 5;
constexpr int kRankingSize = 50;
// The demo guild's mates and applicants, among the neighbours who have no guild.
constexpr int kDemoMates = 4;
constexpr int kDemoApplicants = 3;
// A new guild draws a couple of applicants at once.
constexpr int kNewGuildApplicants = 2;
// Most guild crystal or diamonds that one purchase or donation may move.
constexpr std::int64_t kMostPerPurchase = std::numeric_limits<int>::max();
// The Mail row of a present from the guild.
constexpr int kGuildPresentMail = 5;

GuildState& State(Call& call) { return call.State<GuildState>(); }
const GuildState& State(const Reading& call) { return call.State<GuildState>(); }

Ref<GuildProto> OwnGuild(const Reading& call) { return Need(call.account.guild, KTResult::KTR_GUILD_NOT_GUILD_MEMBER); }

// Her guild, by the number that the client sends.
Ref<GuildProto> NeedOwnGuild(const Reading& call, std::int64_t guildIdx) {
  const auto guild = OwnGuild(call);
  Require(guild->guild_idx == guildIdx, KTResult::KTR_GUILD_IDX_WRONG);
  return guild;
}

void RequireGrade(const Reading& call, bool subLeaderToo) {
  const Grade grade = OwnGuildGrade(call);
  Require(grade == Grade::GUILD_GRADE_LEADER || (subLeaderToo && grade == Grade::GUILD_GRADE_SUB_LEADER),
          KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
}

// Her own record, brought up to date.
Ref<GuildMemberProto> Self(Call& call) {
  const auto self = Need(call.account.guild_member, KTResult::KTR_GUILD_NOT_GUILD_MEMBER);
  self->member_name = call.user.user_name;
  self->portrait_id = call.user.portrait_id;
  self->lv = call.user.lv;
  self->battle_point = PartyBattlePoint(call, PartyType::PARTY_NORMAL);
  ShowPresence(call, *self);
  return self;
}

// Her record and her mates' as every list of them shows them.
void ShowMembers(Call& call) {
  Self(call);
  for (const auto& mate : State(call).mates) ShowPresence(call, *mate);
}

// As they stand: whatever asks for them shows them first.
List<Ref<GuildMemberProto>> Members(const Reading& call) {
  List<Ref<GuildMemberProto>> members{Need(call.account.guild_member, KTResult::KTR_GUILD_NOT_GUILD_MEMBER)};
  for (const auto& mate : State(call).mates) members.push_back(mate);
  return members;
}

Ref<GuildMemberProto> NeedMate(Call& call, std::int64_t memberIdx) {
  return Need(FindBy(State(call).mates, &GuildMemberProto::member_idx, memberIdx),
              KTResult::KTR_GUILD_MEMBER_DATA_EMPTY);
}

void Recount(Call& call) { call.account.guild->member_cnt = State(call).mates.Count() + 1; }

// An applicant becomes a mate of the lowest grade from this moment.
void TakeIn(Call& call, GuildState& state, const Ref<GuildMemberProto>& applicant) {
  state.applicants.Remove(applicant);
  applicant->member_grade = Grade::GUILD_GRADE_NORMAL;
  applicant->join_date = call.now;
  state.mates.push_back(applicant);
  Recount(call);
  call.Raise(GuildJoined{applicant->member_idx});
}

// Anyone who belongs to no guild and has not been asked in yet.
List<Neighbour> Guildless(Call& call) {
  const GuildState& state = State(call);
  List<Neighbour> free;
  for (const Neighbour& neighbour : *SharedNeighbours(call)) {
    const bool known = FindBy(state.mates, &GuildMemberProto::member_idx, neighbour.user_idx) ||
                       FindBy(state.applicants, &GuildMemberProto::member_idx, neighbour.user_idx);
    if (neighbour.guild_idx == 0 && !known) free.push_back(neighbour);
  }
  return free;
}

Ref<GuildMemberProto> RecordOf(const Neighbour& neighbour, std::int64_t guildIdx, Grade grade, std::int64_t joined) {
  return Share(GuildMemberProto{.guild_idx = guildIdx,
                                .member_idx = neighbour.user_idx,
                                .member_grade = grade,
                                .join_date = joined,
                                .member_name = neighbour.user_name,
                                .portrait_id = neighbour.portrait_id,
                                .lv = neighbour.lv,
                                .battle_point = neighbour.battle_point,
                                .time = neighbour.last_seen});
}

void DrawApplicants(Call& call, int count) {
  const auto guild = call.account.guild;
  for (const Neighbour& neighbour : Guildless(call)) {
    if (count-- <= 0) return;
    State(call).applicants.push_back(RecordOf(neighbour, guild->guild_idx, Grade::GUILD_GRADE_APPLY, call.now));
  }
}

// What anyone sees of a guild: hers as it stands, or a neighbours' one.
std::optional<std::pair<Ref<GuildProto>, List<Ref<GuildMemberProto>>>> AnyGuild(const Reading& call,
                                                                                std::int64_t guildIdx) {
  if (call.account.guild && call.account.guild->guild_idx == guildIdx) {
    return std::pair{call.account.guild, Members(call)};
  }
  auto found = FindNeighbourGuild(call, guildIdx);
  if (!found) return std::nullopt;
  // A neighbours' guild is made anew for each request, so its records are the answer's own.
  for (const auto& member : found->members) ShowPresence(call, *member);
  return std::pair{found->guild, found->members};
}

// Her record and the presence of everyone in her guild's lists are up to date whenever she looks at a guild.
void ShowOwnGuild(Call& call) {
  if (!call.account.guild || !call.account.guild_member) return;
  ShowMembers(call);
  for (const auto& applicant : State(call).applicants) ShowPresence(call, *applicant);
}

List<Ref<GuildProto>> AllGuilds(const Reading& call) {
  List<Ref<GuildProto>> guilds;
  for (const NeighbourGuild& other : NeighbourGuilds(call)) {
    // The one she belongs to, she sees as it stands.
    if (call.account.guild && other.guild->guild_idx == call.account.guild->guild_idx) continue;
    guilds.push_back(other.guild);
  }
  if (call.account.guild) guilds.push_back(call.account.guild);
  return guilds;
}

void RequireMayJoin(Call& call) {
  Require(!call.account.guild, KTResult::KTR_GUILD_EXIST_GUILD);
  const std::int64_t wait = call.constants.GuildReJoinReqTime * kSecondsPerMinute;
  Require(State(call).leave_date == 0 || call.now >= State(call).leave_date + wait,
          KTResult::KTR_GUILD_CHECK_REJOIN_TIME);
}

Ref<GuildMemberProto> NewSelf(Call& call, std::int64_t guildIdx, Grade grade) {
  return Share(GuildMemberProto{.guild_idx = guildIdx, .member_grade = grade, .join_date = call.now});
}

// She joins a neighbours' guild at `at`, with its members as her mates. Her push channel hears of it, as when the
// staff let her in, so that the client opens the guild's chat.
void Join(Call& call, const NeighbourGuild& other, std::int64_t at) {
  GuildState& state = State(call);
  call.account.guild = Share(GuildProto(*other.guild));
  state.mates = other.members;
  state.applicants.clear();
  state.apply_guild_idx = 0;
  call.user.guild_idx = other.guild->guild_idx;
  call.account.guild_member = NewSelf(call, other.guild->guild_idx, Grade::GUILD_GRADE_NORMAL);
  call.account.guild_member->member_idx = call.user.user_idx;
  call.account.guild_member->join_date = at;
  Self(call);
  Recount(call);
  call.Push(ChannelServerProtocol::GUILD_JOIN_NOTI_ID, GuildJoinNoti{.guild_idx = other.guild->guild_idx});
  call.Raise(GuildJoined{call.user.user_idx});
}

// Her push channel hears of it, as every member's would.
void Leave(Call& call) {
  call.Push(ChannelServerProtocol::GUILD_OUT_NOTI_ID, GuildOutNoti{.guild_idx = call.user.guild_idx});
  GuildState& state = State(call);
  call.account.guild = nullptr;
  call.account.guild_member = nullptr;
  call.user.guild_idx = 0;
  state.mates.clear();
  state.applicants.clear();
  state.leave_date = call.now;
}

void Remember(Call& call, GuildDonateGiftHistoryProto entry) {
  auto& history = State(call).history;
  entry.action_at = call.now;
  entry.user_name = call.user.user_name;
  entry.portrait_id = call.user.portrait_id;
  history.insert(history.begin(), Share(std::move(entry)));
  const int most = std::max(call.constants.GuildDonateHistoryMax, 1);
  while (history.Count() > most) history.pop_back();
}

bool HasDigitsOnly(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Mates and applicants taken in under the faces that an older dealing gave wear the neighbours' own again, so that
// each looks the same on every screen.
KEST_AFTER(UserLoginReq) {
  const auto everyone = SharedNeighbours(call);
  const auto faceOf = [&](std::int64_t userIdx) {
    const std::int64_t index = userIdx - kFirstNeighbourIdx;
    return index >= 0 && index < everyone->Count() ? (*everyone)[static_cast<int>(index)].portrait_id : 0;
  };
  GuildState& state = State(call);
  for (const auto* people : {&state.mates, &state.applicants}) {
    for (const auto& member : *people) {
      if (const int face = faceOf(member->member_idx)) member->portrait_id = face;
    }
  }
  const auto guild = call.account.guild;
  if (const int face = guild ? faceOf(guild->guild_leader_idx) : 0) guild->guild_leader_portrait_id = face;
  // Back after a while, she does not find a mate coming online the moment she is.
  if (guild) state.next_mate_login_at = call.now + kMateLoginInterval;
}

KEST_CATCH_UP(GuildInfoReq) { ShowOwnGuild(call); }
KEST_CATCH_UP(GuildSearchReq) { ShowOwnGuild(call); }
KEST_CATCH_UP(GuildMemberListReq) { ShowOwnGuild(call); }
KEST_CATCH_UP(GuildApplyMemberListReq) { ShowOwnGuild(call); }

KEST_HANDLE(GuildInfoReq) {
  res.guild_leave_date = State(call).leave_date;
  res.today_guild_login_reward = call.user.today_guild_login_reward;
  if (!call.account.guild) return;
  const auto guild = call.account.guild;
  res.guild_idx = guild->guild_idx;
  res.member_grade = OwnGuildGrade(call);
  res.guild_info = guild;
  for (const auto& member : Members(call)) {
    res.member_list.push_back(Share(SimpleGuildMemberProto{.member_idx = member->member_idx,
                                                           .member_name = member->member_name,
                                                           .portrait_id = member->portrait_id,
                                                           .contribute = member->contribute}));
  }
}

KEST_HANDLE(GuildApplyInfoReq) {
  const std::int64_t idx = State(call).apply_guild_idx;
  if (idx == 0) return;
  if (const auto other = FindNeighbourGuild(call, idx)) res.apply_guild = other->guild;
}

KEST_HANDLE(GuildRecommendReq) {
  // Only those that she may join, with room and asking no more power than hers; those that let anyone in first.
  auto guilds = AllGuilds(call);
  const std::int64_t power = PartyBattlePoint(call, PartyType::PARTY_NORMAL);
  std::erase_if(guilds, [&](const Ref<GuildProto>& guild) {
    return call.account.guild == guild || guild->member_cnt >= guild->max_member_cnt ||
           (guild->is_cond_battle_point && guild->cond_battle_point > power);
  });
  std::ranges::sort(guilds, std::greater{}, [](const Ref<GuildProto>& guild) {
    return std::tuple{guild->member_cnt < guild->max_member_cnt, guild->auto_join, -guild->guild_idx};
  });
  for (const auto& guild : guilds) {
    if (res.guild_list.Count() == kRecommendedGuilds) break;
    res.guild_list.push_back(guild);
  }
}

KEST_HANDLE(GuildSearchReq) {
  if (req.guild_idx != 0) {
    if (const auto found = AnyGuild(call, req.guild_idx)) res.guild_list.push_back(found->first);
    return;
  }
  Require(!Trim(req.guild_name).empty(), KTResult::BadParameter);
  // A part of the name is enough, in any case.
  const std::string wanted = ToLower(req.guild_name);
  for (const auto& guild : AllGuilds(call)) {
    if (ToLower(guild->guild_name).find(wanted) != std::string::npos) res.guild_list.push_back(guild);
  }
}

KEST_HANDLE(GuildRankingInfoReq) {
  Require(req.guild_ranking_type == GuildRankingType::GRT_LEVEL, KTResult::BadType);
  auto guilds = AllGuilds(call);
  std::ranges::sort(guilds, std::greater{}, [](const Ref<GuildProto>& guild) {
    return std::tuple{guild->guild_lv, guild->guild_exp, -guild->guild_idx};
  });
  for (int i = 0; i < guilds.Count() && i < kRankingSize; ++i) {
    const auto& guild = guilds[i];
    if (guild == call.account.guild) res.my_guild_ranking = i + 1;
    res.ranking_list.push_back(Share(GuildRankingProto{.rank = i + 1,
                                                       .guild_idx = guild->guild_idx,
                                                       .guild_name = guild->guild_name,
                                                       .guild_lv = guild->guild_lv,
                                                       .member_cnt = guild->member_cnt,
                                                       .max_member_cnt = guild->max_member_cnt,
                                                       .guild_leader_name = guild->guild_leader_name,
                                                       .guild_leader_portrait_id = guild->guild_leader_portrait_id,
                                                       .concept_ = guild->concept_}));
  }
}

KEST_HANDLE(GuildCreateReq) {
  RequireMayJoin(call);
  const std::string& name = req.guild_name;
  Require(IsValidName(call, name) && !HasDigitsOnly(name), KTResult::KTR_GUILD_NAME_INVALID);
  Require(std::ranges::none_of(AllGuilds(call), [&](const auto& guild) { return guild->guild_name == name; }),
          KTResult::KTR_GUILD_NAME_DUPLICATE);
  Charge(call, CostType::DiaFreeFirst, call.constants.GuildCreateDia);

  const auto first = Need(call.tables.GuildLv().Get(0), KTResult::BadMetaData);
  UserProto& user = call.user;
  // Her guild's number is her own, which no neighbours' guild uses.
  user.guild_idx = user.user_idx;
  State(call) = GuildState{.leave_date = State(call).leave_date};
  call.account.guild = Share(GuildProto{.guild_idx = user.guild_idx,
                                        .guild_name = name,
                                        .guild_lv = first->Id,
                                        .max_member_cnt = first->Member,
                                        .guild_leader_idx = user.user_idx,
                                        .guild_leader_name = user.user_name,
                                        .guild_leader_portrait_id = user.portrait_id,
                                        .auto_join = true,
                                        .concept_ = 1});
  call.account.guild_member = NewSelf(call, user.guild_idx, Grade::GUILD_GRADE_LEADER);
  call.account.guild_member->member_idx = user.user_idx;
  Recount(call);
  DrawApplicants(call, kNewGuildApplicants);

  res.guild_info = call.account.guild;
  res.guild_member_info = Self(call);
  res.guild_leave_date = State(call).leave_date;
  res.today_guild_login_reward = user.today_guild_login_reward;
  res.change_list = call.TakeChanges();
}

namespace {

// When one of the guild's staff is in after she applied: then, when one was online, else at the first one's next visit.
std::int64_t StaffInAfter(Call& call, const NeighbourGuild& guild, std::int64_t appliedAt) {
  const std::int64_t online = std::int64_t{call.constants.DefineOnlineMinute} * kSecondsPerMinute;
  std::optional<std::int64_t> first;
  for (const auto& member : guild.members) {
    if (member->member_grade != Grade::GUILD_GRADE_LEADER && member->member_grade != Grade::GUILD_GRADE_SUB_LEADER) {
      continue;
    }
    const auto staff = FindNeighbour(call, member->member_idx);
    if (!staff) continue;
    const std::int64_t seen = NextVisit(*staff, appliedAt - staff->visits_every);
    const std::int64_t in = appliedAt - seen < online ? appliedAt : NextVisit(*staff, appliedAt);
    first = std::min(first.value_or(in), in);
  }
  return first.value_or(appliedAt);
}

}  // namespace

KEST_HANDLE(GuildApplyReq) {
  RequireMayJoin(call);
  GuildState& state = State(call);
  Require(state.apply_guild_idx == 0 || state.apply_guild_idx == req.guild_idx, KTResult::KTR_GUILD_MAX_APPLY_COUNT);
  Require(state.apply_guild_idx != req.guild_idx, KTResult::KTR_GUILD_ALREADY_APPLY);
  const auto other = FindNeighbourGuild(call, req.guild_idx);
  Require(other.has_value(), KTResult::KTR_GUILD_DATA_EMPTY);
  const GuildProto& guild = *other->guild;
  Require(guild.member_cnt < guild.max_member_cnt, KTResult::KTR_GUILD_MEMBER_FULL);
  Require(!guild.is_cond_battle_point || PartyBattlePoint(call, PartyType::PARTY_NORMAL) >= guild.cond_battle_point,
          KTResult::KTR_GUILD_NEED_BATTLE_POINT);

  res.guild_leave_date = state.leave_date;
  res.today_guild_login_reward = call.user.today_guild_login_reward;
  if (!guild.auto_join) {
    state.apply_guild_idx = guild.guild_idx;
    state.apply_at = call.now;
    state.answer_at = StaffInAfter(call, *other, call.now) + kApplicationAnswerDelay;
    return;
  }
  Join(call, *other, call.now);
  res.guild_idx = guild.guild_idx;
  res.guild_member_info = call.account.guild_member;
}

KEST_HANDLE(GuildApplyCancelReq) {
  GuildState& state = State(call);
  Require(state.apply_guild_idx != 0 && state.apply_guild_idx == req.guild_idx, KTResult::KTR_GUILD_DATA_EMPTY);
  state.apply_guild_idx = 0;
}

KEST_HANDLE(GuildMemberListReq) {
  const auto found = AnyGuild(call, req.guild_idx);
  Require(found.has_value(), KTResult::KTR_GUILD_DATA_EMPTY);
  res.guild_list = found->second;
}

KEST_HANDLE(GuildApplyMemberListReq) {
  NeedOwnGuild(call, req.guild_idx);
  RequireGrade(call, /*subLeaderToo=*/true);
  const int most = std::max(call.constants.GuildGetApplyMaxMember, 0);
  for (const auto& applicant : State(call).applicants) {
    if (res.guild_member_list.Count() == most) break;
    res.guild_member_list.push_back(applicant);
  }
}

KEST_HANDLE(GuildApplyAcceptReq) {
  const auto guild = NeedOwnGuild(call, req.guild_idx);
  RequireGrade(call, /*subLeaderToo=*/true);
  GuildState& state = State(call);
  const auto applicant = Need(FindBy(state.applicants, &GuildMemberProto::member_idx, req.guild_member_idx),
                              KTResult::KTR_GUILD_NOT_APPLLY);
  Require(guild->member_cnt < guild->max_member_cnt, KTResult::KTR_GUILD_MEMBER_FULL);
  TakeIn(call, state, applicant);
  res.guild_info = guild;
  res.guild_member_info = applicant;
}

KEST_HANDLE(GuildApplyRejectReq) {
  NeedOwnGuild(call, req.guild_idx);
  RequireGrade(call, /*subLeaderToo=*/true);
  GuildState& state = State(call);
  const auto applicant = Need(FindBy(state.applicants, &GuildMemberProto::member_idx, req.guild_member_idx),
                              KTResult::KTR_GUILD_NOT_APPLLY);
  state.applicants.Remove(applicant);
}

KEST_HANDLE(GuildMemberGradeUpdateReq) {
  NeedOwnGuild(call, req.guild_idx);
  RequireGrade(call, /*subLeaderToo=*/false);
  const auto mate = NeedMate(call, req.change_user_idx);
  const Grade grade = req.grade_type;
  Require(grade == Grade::GUILD_GRADE_SUB_LEADER || grade == Grade::GUILD_GRADE_NORMAL,
          KTResult::KTR_GUILD_TARGET_GRADE_WRONG);
  Require(mate->member_grade != grade, KTResult::KTR_GUILD_CONTENT_SAME);
  if (grade == Grade::GUILD_GRADE_SUB_LEADER) {
    const auto subLeaders = std::ranges::count_if(
        State(call).mates, [](const auto& member) { return member->member_grade == Grade::GUILD_GRADE_SUB_LEADER; });
    Require(subLeaders < call.constants.GuildSubLeaderNum, KTResult::KTR_GUILD_MAX_SUB_LEADER_COUNT);
  }
  mate->member_grade = grade;
  call.Raise(
      GuildNews{.kind = grade == Grade::GUILD_GRADE_SUB_LEADER ? GuildNews::Kind::Promoted : GuildNews::Kind::Demoted,
                .by = mate->member_idx,
                .name = mate->member_name});
  res.guild_member_info = mate;
}

KEST_HANDLE(GuildMemberOutReq) {
  const auto guild = NeedOwnGuild(call, req.guild_idx);
  RequireGrade(call, /*subLeaderToo=*/false);
  const auto mate = NeedMate(call, req.guild_member_idx);
  Require(guild->guild_point >= call.constants.GuildGetOutReqGuildPoint, KTResult::KTR_GUILD_POINT_NEED);
  State(call).mates.Remove(mate);
  Recount(call);
  call.Raise(GuildNews{.kind = GuildNews::Kind::Expelled, .by = mate->member_idx, .name = mate->member_name});
  res.guild_info = guild;
}

// The leader hands over to one of her sub-leaders and becomes a plain member.
KEST_HANDLE(GuildMasterUpdateReq) {
  const auto guild = NeedOwnGuild(call, req.guild_idx);
  RequireGrade(call, /*subLeaderToo=*/false);
  const auto mate = NeedMate(call, req.change_user_idx);
  Require(mate->member_grade == Grade::GUILD_GRADE_SUB_LEADER, KTResult::KTR_GUILD_TARGET_GRADE_WRONG);
  mate->member_grade = Grade::GUILD_GRADE_LEADER;
  call.account.guild_member->member_grade = Grade::GUILD_GRADE_NORMAL;
  guild->guild_leader_idx = mate->member_idx;
  guild->guild_leader_name = mate->member_name;
  guild->guild_leader_portrait_id = mate->portrait_id;
  call.Raise(GuildLeaderChanged{mate->member_idx});
  res.guild_info = guild;
  // Her own record, with the grade that she now has.
  res.guild_member_info = Self(call);
}

// A sub-leader takes over from a leader who has been away too long.
KEST_HANDLE(GuildMasterAcquireReq) {
  const auto guild = NeedOwnGuild(call, req.guild_idx);
  Require(OwnGuildGrade(call) == Grade::GUILD_GRADE_SUB_LEADER, KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
  const auto leader = NeedMate(call, req.change_user_idx);
  Require(leader->member_grade == Grade::GUILD_GRADE_LEADER, KTResult::KTR_GUILD_NOT_LEADER);
  Require(call.now - leader->time > call.constants.GuildLeaderChangeMinute * kSecondsPerMinute,
          KTResult::BadGuildLeaderChangeMinute);
  leader->member_grade = Grade::GUILD_GRADE_NORMAL;
  const auto self = Self(call);
  self->member_grade = Grade::GUILD_GRADE_LEADER;
  guild->guild_leader_idx = self->member_idx;
  guild->guild_leader_name = self->member_name;
  guild->guild_leader_portrait_id = self->portrait_id;
  call.Raise(GuildLeaderChanged{self->member_idx});
  res.guild_info = guild;
  res.guild_member_info = self;
}

KEST_HANDLE(GuildMemberLeaveReq) {
  const auto guild = NeedOwnGuild(call, req.guild_idx);
  // The leader hands over first, or disbands the guild.
  Require(OwnGuildGrade(call) != Grade::GUILD_GRADE_LEADER, KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
  Leave(call);
  res.guild_idx = guild->guild_idx;
  res.guild_leave_date = State(call).leave_date;
}

KEST_HANDLE(GuildDeleteReq) {
  const auto guild = NeedOwnGuild(call, req.guild_idx);
  RequireGrade(call, /*subLeaderToo=*/false);
  Require(State(call).mates.empty(), KTResult::KTR_GUILD_MEMBER_COUNT_WRONG);
  Leave(call);
  res.guild_idx = guild->guild_idx;
  res.guild_leave_date = State(call).leave_date;
}

KEST_HANDLE(GuildCondUpdateReq) {
  const auto guild = NeedOwnGuild(call, req.guild_idx);
  RequireGrade(call, /*subLeaderToo=*/true);
  switch (req.guild_cond_type) {
    case GuildCondUpdateType::GUILD_COND_UPDATE_BATTLE_POINT:
      Require(req.cond_battle_point >= 0 && req.cond_battle_point <= kMostLeastPower, KTResult::BadParameter);
      guild->is_cond_battle_point = req.is_cond_battle_point;
      guild->cond_battle_point = req.is_cond_battle_point ? req.cond_battle_point : 0;
      break;
    case GuildCondUpdateType::GUILD_COND_UPDATE_AUTO_JOIN: guild->auto_join = req.auto_join; break;
    case GuildCondUpdateType::GUILD_COND_UPDATE_INTRODUCE:
      Require(Utf16Length(req.introduce) <= call.constants.GuildIntroduceMaxStringCnt, KTResult::BadParameter);
      guild->introduce = req.introduce;
      break;
    case GuildCondUpdateType::GUILD_COND_UPDATE_CONCEPT:
      Require(req.concept_ >= 1 && req.concept_ <= 4, KTResult::BadParameter);
      guild->concept_ = req.concept_;
      break;
    default: Refuse(KTResult::BadType);
  }
  res.guild_info = guild;
}

KEST_HANDLE(GuildNoticeUpdateReq) {
  const auto guild = NeedOwnGuild(call, req.guild_idx);
  RequireGrade(call, /*subLeaderToo=*/true);
  Require(Utf16Length(req.notice) <= call.constants.GuildNoticeMaxStringCnt, KTResult::BadParameter);
  const bool changed = guild->notice != req.notice;
  guild->notice = req.notice;
  if (changed) call.Raise(GuildNews{.kind = GuildNews::Kind::NoticeChanged, .by = call.user.user_idx});
  res.guild_info = guild;
}

KEST_HANDLE(GuildDonateReq) {
  OwnGuild(call);
  const auto& constants = call.constants;
  Require(req.donate_count > 0 && constants.GuildDonateDia > 0, KTResult::BadCount);
  const std::int64_t dia = std::int64_t{req.donate_count} * constants.GuildDonateDia;
  Require(dia <= kMostPerPurchase && dia == req.dia, KTResult::BadCount);
  const std::int64_t point = std::int64_t{req.donate_count} * constants.GuildDonateRwdGuildPoint;
  const std::int64_t crystal = std::int64_t{req.donate_count} * constants.GuildDonateRwdGuildDia;
  Require(point <= kMostPerPurchase && crystal <= kMostPerPurchase, KTResult::BadCount);
  Charge(call, CostType::DiaPaidOnly, dia);
  res.change_list = call.TakeChanges();
  res.guild_change_list = ChangeGuild(call, static_cast<int>(point), static_cast<int>(crystal));
  res.guild_member_change_list = Contribute(call, static_cast<int>(point));
  GrowGuild(call, std::int64_t{req.donate_count} * constants.GuildDonateRwdGuildExp);
  Remember(call, {.history_type = GuildDonateGiftHistoryType::Donate, .guild_crystal = static_cast<int>(dia)});
  call.Raise(GuildNews{.kind = GuildNews::Kind::Donated, .by = call.user.user_idx, .amount = dia});
}

KEST_HANDLE(GuildDonateGiftHistoryReq) {
  OwnGuild(call);
  res.donate_gift_history_list = State(call).history;
}

// Paid with the guild's crystal, for each item and receiver. Her mates are made up, so only her own share arrives.
KEST_HANDLE(ShopGuildGiftBuyReq) {
  OwnGuild(call);
  RequireGrade(call, /*subLeaderToo=*/true);
  const auto row = Need(call.tables.ShopResource()[req.shop_id]);
  Require(row->ShopTab == EShopType::GUILD_GIFT && row->CostType == CostType::GuildCrystal, KTResult::BadMetaId);
  const auto element = Need(call.tables.RewardElement()[row->RwdElement], KTResult::BadMetaData);
  Require(req.buy_count > 0, KTResult::BadCount);

  ShowMembers(call);
  const auto members = Members(call);
  List<Ref<GuildMemberProto>> receivers;
  if (req.is_target_all) {
    receivers = members;
  } else {
    for (const std::int64_t idx : req.target_member_list) {
      const auto member =
          Need(FindBy(members, &GuildMemberProto::member_idx, idx), KTResult::KTR_GUILD_MEMBER_DATA_EMPTY);
      Require(!receivers.Contains(member), KTResult::BadParameter);
      receivers.push_back(member);
    }
  }
  Require(!receivers.empty(), KTResult::BadParameter);
  const std::int64_t price = std::int64_t{req.buy_count} * row->ReqVal * receivers.Count();
  Require(price <= kMostPerPurchase && price == req.guild_crystal, KTResult::BadCount);
  res.guild_change_list = ChangeGuild(call, 0, -static_cast<int>(price));

  const std::int64_t each = std::int64_t{req.buy_count} * element->ValMax;
  // Her own share comes by mail, as a guild present.
  if (receivers.Contains(call.account.guild_member)) {
    SendMail(call, kGuildPresentMail, {Share(RwdItemProto{element->Type, element->Par, each})});
  }

  GuildDonateGiftHistoryProto entry{
      .history_type = req.is_target_all ? GuildDonateGiftHistoryType::GiftAll : GuildDonateGiftHistoryType::GiftTarget,
      .guild_crystal = static_cast<int>(price),
      .item_type = element->Type,
      .item_id = element->Par,
      .item_count = static_cast<int>(std::min<std::int64_t>(each, kMostPerPurchase))};
  if (!req.is_target_all) {
    for (const auto& member : receivers) entry.target_member_list.push_back(member->member_name);
  }
  Remember(call, std::move(entry));
  GuildGiftsSent sent;
  for (const auto& member : receivers) sent.receivers.push_back(member->member_idx);
  call.Raise(sent);
}

namespace {

// She is let in when its staff answered, however long ago that was.
void AnswerApplication(Call& call) {
  GuildState& state = State(call);
  if (state.apply_guild_idx == 0 || call.now < state.answer_at) return;
  const auto other = FindNeighbourGuild(call, state.apply_guild_idx);
  state.apply_guild_idx = 0;
  if (other && !call.account.guild && other->guild->member_cnt < other->guild->max_member_cnt) {
    Join(call, *other, std::max(state.answer_at, state.apply_at));
  }
}

// An applicant waits this long before a leader of her mates, in the game, takes them in.
constexpr std::int64_t kApplicantWaits = 30 * kSecondsPerMinute;

// Where a mate leads, the leader takes in whoever has waited, one at a time, while there is room: as she would.
void TakeInApplicants(Call& call) {
  GuildState& state = State(call);
  const auto& guild = call.account.guild;
  if (!guild || state.applicants.empty() || OwnGuildGrade(call) == Grade::GUILD_GRADE_LEADER) return;
  if (guild->member_cnt >= guild->max_member_cnt) return;
  const auto leader = StaffMateOnline(call);
  if (!leader || leader->member_grade != Grade::GUILD_GRADE_LEADER) return;
  const auto waited =
      state.applicants.Find([&](const auto& applicant) { return call.now - applicant->join_date >= kApplicantWaits; });
  if (!waited) return;
  TakeIn(call, state, waited);
}

}  // namespace

// A neighbours' guild answers an open application once its staff is in, and her mates come online now and then. A
// guild keeps her however long she is away: only a leader's expulsion, which she is asked to confirm, puts anyone out.
KEST_ON(Tick) {
  AnswerApplication(call);
  TakeInApplicants(call);
  GuildState& state = State(call);
  if (!call.account.guild || state.mates.empty()) return;
  if (state.next_mate_login_at == 0) state.next_mate_login_at = call.now + kMateLoginInterval;
  if (call.now < state.next_mate_login_at) return;
  // One who is online already, or was lately, having spoken or come, or who said good night, does not come online
  // now. While nobody may, each tick asks again, and writes nothing.
  const auto first = static_cast<int>((call.now / kMateLoginInterval) % state.mates.Count());
  Ref<GuildMemberProto> mate;
  for (int tried = 0; tried < state.mates.Count() && !mate; ++tried) {
    const auto& candidate = state.mates[(first + tried) % state.mates.Count()];
    if (MayComeOnline(call, *candidate)) mate = candidate;
  }
  if (!mate) return;
  state.next_mate_login_at = call.now + kMateLoginInterval;
  const std::int64_t awayFrom = std::exchange(mate->time, call.now);
  call.Push(ChannelServerProtocol::GUILD_MEMBER_LOGIN_NOTI_ID, GuildMemberLoginNoti{.member_name = mate->member_name});
  call.Raise(GuildMateOnline{.member_idx = mate->member_idx, .away_from = awayFrom});
}

// What a raid or picnic cost the guild is in its history, under the name of whoever opened it, as a donation is.
KEST_ON(GuildNews) {
  using enum GuildNews::Kind;
  if (!call.account.guild || (event.kind != RaidOpened && event.kind != PicnicOpened)) return;
  Remember(call, {.history_type = event.kind == RaidOpened ? GuildDonateGiftHistoryType::RaidOpened
                                                           : GuildDonateGiftHistoryType::PicnicOpened,
                  .guild_point = static_cast<int>(event.amount)});
  const auto mate = FindBy(State(call).mates, &GuildMemberProto::member_idx, event.by);
  if (!mate) return;
  const auto& entry = State(call).history.front();
  entry->user_name = mate->member_name;
  entry->portrait_id = mate->portrait_id;
}

// A mate's donation counts as hers does, and the history shows it under the mate's name.
KEST_ON(GuildMateDonated) {
  if (!call.account.guild) return;
  const auto mate = FindBy(State(call).mates, &GuildMemberProto::member_idx, event.member_idx);
  if (!mate) return;
  const auto& constants = call.constants;
  ChangeGuild(call, constants.GuildDonateRwdGuildPoint, constants.GuildDonateRwdGuildDia);
  mate->contribute = static_cast<int>(std::min<std::int64_t>(
      std::int64_t{mate->contribute} + constants.GuildDonateRwdGuildPoint, std::numeric_limits<int>::max()));
  GrowGuild(call, constants.GuildDonateRwdGuildExp);
  Remember(call, {.history_type = GuildDonateGiftHistoryType::Donate, .guild_crystal = constants.GuildDonateDia});
  const auto& entry = State(call).history.front();
  entry->user_name = mate->member_name;
  entry->portrait_id = mate->portrait_id;
}

// The demo guild has mates of every grade, and applicants waiting.
KEST_ON(DemoAccount) {
  if (!call.account.guild) return;
  const std::int64_t guildIdx = call.account.guild->guild_idx;
  int drawn = 0;
  for (const Neighbour& neighbour : Guildless(call)) {
    if (drawn == kDemoMates) break;
    const Grade grade = drawn == 0 ? Grade::GUILD_GRADE_SUB_LEADER : Grade::GUILD_GRADE_NORMAL;
    const auto mate = RecordOf(neighbour, guildIdx, grade, call.now - (drawn + 1) * kSecondsPerDay);
    mate->contribute = neighbour.lv * 10;
    State(call).mates.push_back(mate);
    ++drawn;
  }
  Recount(call);
  DrawApplicants(call, kDemoApplicants);
  call.Raise(DemoGuild{});
}

}  // namespace kest::server
