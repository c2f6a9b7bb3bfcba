#include "protocol/battle_guild/party_raid.h"
#include "protocol/core/push.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/handlers/party_raid_state.h"
#include "server/server_rules/neighbours.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/content_tables.h"

// Party raids, fought alone or in a room of three with partners. The partners are her neighbours, who come into her
// room one by one on the server's clock; the party fights with each member's first two characters.
namespace kest::server {
namespace {

constexpr int kDefaultTurns = 15;
constexpr int kRoomSize = 3;
constexpr int kFightersPerMember = 2;
constexpr std::int64_t kPartnerSeconds = 3;
// Now and then a neighbour opens a room and asks her along.
constexpr std::int64_t kInviteInterval = 30 * kSecondsPerMinute;
constexpr int kInviterStep = 11;

Side RaidParty(const Reading& call) {
  return PartySide(call, PartyOf(call, PartyType::PARTY_RAID), BattleType::PARTY_RAID_BATTLE);
}

Ref<KeTablePartyRaidData> NeedRaid(const Reading& call, int metaId) { return Need(call.tables.PartyRaid()[metaId]); }

// The raid's fight against its boss's party, as a room or alone.
Ref<BattleStartProto> FightRaid(const Reading& call, const KeTablePartyRaidData& raid, Side allies) {
  return Fight(call.tables, {.type = BattleType::PARTY_RAID_BATTLE,
                             .allies = std::move(allies),
                             .enemies = LineUp(call.tables, raid.BtlSet),
                             .maxTurn = raid.Turn > 0 ? raid.Turn : kDefaultTurns,
                             .metaId = raid.Id,
                             .btlSetId = raid.BtlSet});
}

// Refuses a party too weak for the raid, or a player without a ticket.
void RequireReady(Call& call, const KeTablePartyRaidData& raid) {
  Require(PartyBattlePoint(call, PartyType::PARTY_RAID) >= raid.NeedAtt, KTResult::BadCount);
  Require(TokenCount(call, TokenType::PartyRaid) > 0, KTResult::BadCount);
}

Ref<PartyRaidRoom>& Room(Call& call) { return call.State<PartyRaidState>().room; }
const Ref<PartyRaidRoom>& Room(const Reading& call) { return call.State<PartyRaidState>().room; }

Ref<PartyRaidWaitMemberProto> WaitMember(const Neighbour& partner, std::int64_t waitEnd) {
  return Share(PartyRaidWaitMemberProto{.user_idx = partner.user_idx,
                                        .user_name = partner.user_name,
                                        .portrait_id = partner.portrait_id,
                                        .lv = partner.lv,
                                        .battle_point = partner.battle_point,
                                        .wait_end_time = waitEnd});
}

// The neighbours who may join her: the same ones for a raid, strong enough for it, none twice.
std::optional<Neighbour> NextPartner(const Reading& call, const PartyRaidRoom& room) {
  const auto raid = call.tables.PartyRaid()[room.meta_id];
  const auto neighbours = Neighbours(call);
  if (!raid || neighbours.empty()) return std::nullopt;
  for (int i = 0; i < neighbours.Count(); ++i) {
    const Neighbour& candidate = neighbours[(room.meta_id * 7 + i) % neighbours.Count()];
    const bool joined = room.members.IndexWhere([&](const auto& m) { return m->user_idx == candidate.user_idx; }) >= 0;
    if (!joined && candidate.battle_point >= raid->NeedAtt && !candidate.party.empty()) return candidate;
  }
  return std::nullopt;
}

// A partner comes in when it is time; the room tells its members.
bool AdmitPartner(Call& call) {
  const auto room = Room(call);
  if (!room || room->members.Count() >= kRoomSize || call.now < room->next_partner_at) return false;
  const auto partner = NextPartner(call, *room);
  if (!partner) return false;
  room->members.push_back(WaitMember(*partner, call.now + call.constants.PartyRaid_MatchingMaxTime));
  room->next_partner_at = call.now + kPartnerSeconds;
  call.Push(ChannelServerProtocol::PARTY_RAID_REFRESH_NOTI_ID, PartyRaidRefreshNoti{.meta_id = room->meta_id});
  return true;
}

// A neighbour strong enough for one of the open raids asks her to join its room, in turn.
void Invite(Call& call) {
  PartyRaidState& state = call.State<PartyRaidState>();
  if (state.room) return;
  if (state.next_invite_at == 0) state.next_invite_at = call.now + kInviteInterval;
  if (call.now < state.next_invite_at) return;
  state.next_invite_at = call.now + kInviteInterval;
  const auto open = call.tables.PartyRaid().FindAll([](const auto& raid) { return raid->Open == 1; });
  if (open.empty()) return;
  const int count = state.invites++;
  const auto& raid = open[count % open.Count()];
  const auto shared = SharedNeighbours(call);
  const List<Neighbour>& neighbours = *shared;
  for (int i = 0; i < neighbours.Count(); ++i) {
    const Neighbour& inviter = neighbours[(count * kInviterStep + i) % neighbours.Count()];
    if (inviter.battle_point < raid->NeedAtt) continue;
    // Before a mate's greeting of the same moment, so that the invitation is the banner she can tap.
    call.PushFirst(ChannelServerProtocol::PARTY_RAID_OPEN_NOTI_ID, PartyRaidOpenNoti{.user_idx = inviter.user_idx,
                                                                                     .user_name = inviter.user_name,
                                                                                     .portrait_id = inviter.portrait_id,
                                                                                     .meta_id = raid->Id});
    return;
  }
}

// Each member's first fighters, taken in turns: her first, each partner's first, her second, and so on.
Side RoomSide(Call& call, const PartyRaidRoom& room) {
  List<Side> sides{RaidParty(call)};
  for (const auto& member : room.members) {
    if (member->user_idx == call.user.user_idx) continue;
    if (const auto partner = FindNeighbour(call, member->user_idx)) {
      sides.push_back(NeighbourSide(call.tables, *partner, BattleType::PARTY_RAID_BATTLE));
    }
  }
  Side side;
  for (int slot = 0; slot < kFightersPerMember; ++slot) {
    for (const Side& member : sides) {
      if (slot < member.Count()) side.push_back(member[slot]);
    }
  }
  return side;
}

}  // namespace

// The raids with a room open to join: neighbours wait in every open raid, and hers is among them.
KEST_HANDLE(PartyRaidInfoReq) {
  for (const auto& raid : call.tables.PartyRaid()) {
    if (raid->Open == 1) res.wait_meta_id_list.push_back(raid->Id);
  }
  if (const auto room = Room(call); room && !res.wait_meta_id_list.Contains(room->meta_id)) {
    res.wait_meta_id_list.push_back(room->meta_id);
  }
}

KEST_HANDLE(PartyRaidJoinReq) {
  const auto raid = NeedRaid(call, req.meta_id);
  SetParty(call, PartyType::PARTY_RAID, req.char_id_list);
  RequireReady(call, *raid);
  Room(call) = Share(PartyRaidRoom{.meta_id = raid->Id,
                                   .members = {Share(PartyRaidWaitMemberProto{
                                       .user_idx = call.user.user_idx,
                                       .user_name = call.user.user_name,
                                       .portrait_id = call.user.portrait_id,
                                       .lv = call.user.lv,
                                       .battle_point = PartyBattlePoint(call, PartyType::PARTY_RAID),
                                       .wait_end_time = call.now + call.constants.PartyRaid_MatchingMaxTime})},
                                   .next_partner_at = call.now + kPartnerSeconds});
}

KEST_HANDLE(PartyRaidRefreshReq) {
  const auto room = Need(Room(call), KTResult::BadTime);
  AdmitPartner(call);
  res.members = room->members;
  res.is_battle = room->members.Count() >= kRoomSize;
}

KEST_HANDLE(PartyRaidLeaveReq) { Room(call) = nullptr; }

// The room's battle takes her ticket; a win pays the raid's party rewards.
KEST_HANDLE(PartyRaidBattleStartReq) {
  const auto room = Need(Room(call), KTResult::BadTime);
  Require(room->meta_id == req.meta_id && room->members.Count() >= kRoomSize, KTResult::BadTime);
  const auto raid = NeedRaid(call, room->meta_id);
  RequireReady(call, *raid);
  SpendToken(call, TokenType::PartyRaid);
  res.battle_start = FightRaid(call, *raid, RoomSide(call, *room));
  res.game_result = res.battle_start->battle_result;
  res.time_reward_event_rate = 1;
  for (const auto& member : room->members) res.member_name_list.push_back(member->user_name);
  if (res.game_result == BattleResult::WIN) Grant(call, RollGroup(call, raid->RwdParty));
  Room(call) = nullptr;
  res.item_change_list = call.TakeChanges();
}

KEST_ON(Tick) {
  AdmitPartner(call);
  Invite(call);
}

KEST_HANDLE(PartyRaidBattleInfoReq) {
  const auto raid = Need(call.tables.PartyRaid()[req.meta_id]);
  res.ally_list = Entries(RaidParty(call), Team::Ally);
  res.enemy_list = Entries(LineUp(call.tables, raid->BtlSet), Team::Enemy);
}

// A fight alone takes a ticket; a win pays the first-win rewards once, and the usual ones after.
KEST_HANDLE(PartyRaidSoloBattleStartReq) {
  const auto raid = NeedRaid(call, req.meta_id);
  SetParty(call, PartyType::PARTY_RAID, req.char_id_list);
  Require(PartyBattlePoint(call, PartyType::PARTY_RAID) >= raid->NeedAtt, KTResult::BadCount);
  SpendToken(call, TokenType::PartyRaid);

  res.battle_start = FightRaid(call, *raid, RaidParty(call));
  res.game_result = res.battle_start->battle_result;
  res.time_reward_event_rate = 1;
  if (res.game_result == BattleResult::WIN) {
    auto& cleared = call.State<PartyRaidState>().solo_cleared;
    const bool isFirst = !cleared.Contains(raid->Id);
    if (isFirst) cleared.push_back(raid->Id);
    Grant(call, RollGroup(call, isFirst ? raid->RwdSoloFirst : raid->RwdSolo));
  }
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
