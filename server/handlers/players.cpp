// Other players as the player meets them: their profiles, their parties, and the job ranking. The player herself
// may be looked up like anyone else.
#include <algorithm>

#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/guild_war.h"
#include "protocol/battle_guild/land_war.h"
#include "protocol/battle_guild/trial_tower.h"
#include "protocol/character_item/job.h"
#include "protocol/core/user.h"
#include "server/handler.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/party_detail.h"
#include "tables/catalogue/character_rows.h"

namespace kest::server {
namespace {

// Her own data comes from call.user and call.account, everyone else's from Neighbour records; the
// profile picks its source by this, and the ranking finds her row with it.
bool IsSelf(const Reading& call, std::int64_t userIdx) { return userIdx == call.user.user_idx; }

// The responses are separate types that share these six field names, hence the template; one that
// lacks a name, as the land war's detail does, fails to compile here.
template <class Response>
void Fill(Response& res, const PartyDetail& detail) {
  res.char_list = detail.AnsweredChars();
  res.equip_list = detail.AnsweredEquips();
  res.lv = detail.lv;
  res.main_job = detail.mainJob;
  res.avatar_id = detail.avatarId;
  res.edu_total = detail.eduTotal;
}

// The characters of a party as a preview lists them.
template <class Response>
void FillSimple(const Reading& call, Response& res, const PartyDetail& detail) {
  res.lv = detail.lv;
  for (const auto& member : detail.chars) {
    // A character without a table row is still listed, only as not main: the null test comes
    // before the row's Type is read, and its job stays 0.
    const auto row = call.tables.Character()[member->char_id];
    const bool isMain = row && row->Type == CharType::CT_CHAR_MAIN;
    // Rows are appended in party order, so res.char_list must come in empty.
    res.char_list.push_back(Share(SimpleCharProto{.char_id = member->char_id,
                                                  .job = isMain ? detail.mainJob : 0,
                                                  .battle_point = member->char_param->battle_point,
                                                  .awaken_lv = member->awaken_lv}));
  }
}

// She fights the tournament with her usual party until she sets one for it.
PartyType GuildWarParty(const Reading& call) {
  return PartyOf(call, PartyType::PARTY_GUILD_WAR).empty() ? PartyType::PARTY_NORMAL : PartyType::PARTY_GUILD_WAR;
}

// Without a guild the name is empty, which spares the callers a null test.
std::string OwnGuildName(const Reading& call) { return call.account.guild ? call.account.guild->guild_name : ""; }

// JT_NONE stands for every job here; JobRankingInfoReq reads it as no filter.
JobType JobOfRanking(JobRankingType type) {
  switch (type) {
    case JobRankingType::JRT_SWORDMAN: return JobType::JT_SWORDMAN;
    case JobRankingType::JRT_ARCHER: return JobType::JT_ARCHER;
    case JobRankingType::JRT_MAGICIAN: return JobType::JT_MAGICIAN;
    case JobRankingType::JRT_ALL: return JobType::JT_NONE;
    // Refuse has to end the request, as no job is returned after it.
    default: Refuse(KTResult::BadType);
  }
}

}  // namespace

KEST_HANDLE(UserProfileInfoReq) {
  if (IsSelf(call, req.user_idx)) {
    // Assigning the whole struct resets any field not named here to its default.
    res = {.user_idx = call.user.user_idx,
           .user_name = call.user.user_name,
           .portrait_id = call.user.portrait_id,
           .lv = call.user.lv,
           .battle_point = PartyBattlePoint(call, PartyType::PARTY_NORMAL),
           .sub_char_count = call.account.sub_char_info.Count(),
           .guild_name = OwnGuildName(call)};
    return;
  }
  const Neighbour neighbour = NeedNeighbour(call, req.user_idx);
  res = {.user_idx = neighbour.user_idx,
         .user_name = neighbour.user_name,
         .portrait_id = neighbour.portrait_id,
         .lv = neighbour.lv,
         .battle_point = neighbour.battle_point,
         .sub_char_count = neighbour.SubCharCount(),
         .guild_name = GuildNameOf(call, neighbour)};
}

// From here to the guild war's detail the handlers differ only in the party type, the request's
// index field and the full or simple form; DetailOf does the lookup for the player and for others.
KEST_HANDLE(UserProfileDetailReq) { Fill(res, DetailOf(call, req.user_idx, PartyType::PARTY_NORMAL)); }
KEST_HANDLE(JobRankingPartyDetailReq) { Fill(res, DetailOf(call, req.user_idx, PartyType::PARTY_NORMAL)); }
KEST_HANDLE(PvpPartyDetailReq) { Fill(res, DetailOf(call, req.target_user_idx, PartyType::PARTY_PVP)); }
KEST_HANDLE(TrialTowerPartyDetailReq) { Fill(res, DetailOf(call, req.target_user_idx, PartyType::PARTY_TRIAL_TOWER)); }

KEST_HANDLE(PvpPartyInfoReq) { FillSimple(call, res, DetailOf(call, req.target_user_idx, PartyType::PARTY_PVP)); }
KEST_HANDLE(GuildWarPartyInfoReq) { FillSimple(call, res, DetailOf(call, req.member_idx, GuildWarParty(call))); }
KEST_HANDLE(GuildWarPartyDetailReq) { Fill(res, DetailOf(call, req.member_idx, GuildWarParty(call))); }

// A defender of the land war: the player herself with her defence party, or a neighbour.
KEST_HANDLE(LandWarPartyInfoReq) {
  FillSimple(call, res, DetailOf(call, req.member_idx, PartyType::PARTY_LAND_WAR_DEFENSE));
}

// Its answer spells the avatar's field otherwise, so it is filled by hand.
KEST_HANDLE(LandWarPartyDetailReq) {
  // A field added to Fill has to be added here as well, or this answer falls behind the others.
  const PartyDetail detail = DetailOf(call, req.member_idx, PartyType::PARTY_LAND_WAR_DEFENSE);
  res.char_list = detail.AnsweredChars();
  res.equip_list = detail.AnsweredEquips();
  res.lv = detail.lv;
  res.main_job = detail.mainJob;
  res.avatar_Id = detail.avatarId;
  res.edu_total = detail.eduTotal;
}

// Everyone of the job, the player among them, by the battle point of the normal party.
KEST_HANDLE(JobRankingInfoReq) {
  // Runs first, so that an unknown type is refused before any row is built.
  const JobType job = JobOfRanking(req.job_ranking_type);
  List<Ref<JobRankingProto>> rows;
  // A ranking of another job leaves her out, and my_rank then keeps its default.
  if (job == JobType::JT_NONE || call.user.main_job_type == job) {
    rows.push_back(Share(JobRankingProto{.user_idx = call.user.user_idx,
                                         .portrait_id = call.user.portrait_id,
                                         .lv = call.user.lv,
                                         .user_name = call.user.user_name,
                                         .guild_name = OwnGuildName(call),
                                         .battle_point = PartyBattlePoint(call, PartyType::PARTY_NORMAL)}));
  }
  for (const Neighbour& neighbour : *SharedNeighbours(call)) {
    if (job != JobType::JT_NONE && neighbour.job_type != job) continue;
    rows.push_back(Share(JobRankingProto{.user_idx = neighbour.user_idx,
                                         .portrait_id = neighbour.portrait_id,
                                         .lv = neighbour.lv,
                                         .user_name = neighbour.user_name,
                                         .guild_name = GuildNameOf(call, neighbour),
                                         .battle_point = neighbour.battle_point}));
  }
  // Higher battle point first, then the lower user_idx. The second key matters because this sort
  // is not stable: with 900 points for idx 7, 900 for idx 3 and 1200 for idx 9 the order is 9, 3,
  // 7, the same on each request.
  std::ranges::sort(rows, [](const auto& a, const auto& b) {
    return a->battle_point != b->battle_point ? a->battle_point > b->battle_point : a->user_idx < b->user_idx;
  });
  // Ranks are positions, so the two tied at 900 above get 2 and 3, not a shared rank. This has to
  // follow the sort.
  for (int i = 0; i < rows.Count(); ++i) {
    rows[i]->rank = i + 1;
    if (IsSelf(call, rows[i]->user_idx)) res.my_rank = i + 1;
  }
  res.guild_name = OwnGuildName(call);
  res.ranking_list = std::move(rows);
}

}  // namespace kest::server
