/*
 * Keeps the client's picture of the land war: lands, fallen members, defenders and the phase
 * clock. A full answer rebuilds the lands, while single records and pushes patch what is held, and
 * listeners are told through Stamp once the new state is in place. The clock works from the last
 * reported phase end and the two phase lengths in the constants, and moves on when
 * CalcNextRoundTime is called.
 */
#include "data/guild/land_war_data.h"

#include "core/time/time.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/record_lists.h"
#include "engine/async/wait.h"
#include "engine/records/find_by.h"
#include "protocol/core/push.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"

namespace kest {

KeLandWarSpotData::KeLandWarSpotData(Ref<LandWarLandProto> record) : Idx(record->land_idx) {
  Update(record);
  // Skip(1) drops the value each property hands over on subscribing, so filling in a new land does
  // not count as a change. This is also why Update runs before the subscriptions.
  const auto watch = [this](const auto&... field) {
    (field.AsObservable().Skip(1).Subscribe([this] { ScheduleStamp(); }), ...);
  };
  watch(GuildIdx, GuildName, AttackGuildIdx, AttackGuildName, AttackEndTime);
}

void KeLandWarSpotData::Update(Ref<LandWarLandProto> record) {
  GuildIdx.Set(record->guild_idx);
  GuildName.Set(record->guild_name);
  AttackGuildIdx.Set(record->attack_guild_idx);
  AttackGuildName.Set(record->attack_guild_name);
  AttackEndTime.Set(KeTime::ConvertToLocalTime(record->attack_end_time));

  const KeDataManager& data = KeDataManager::Instance();
  const std::int64_t myGuild = data.Guild->Idx.Value();
  // The list is reached through the data manager, so Guild and LandWar must both be in place there
  // before a land is made or updated.
  if (record->guild_idx == myGuild || record->attack_guild_idx == myGuild) data.LandWar->DeadMemberIdxList.clear();
}

void KeLandWarSpotData::ScheduleStamp() {
  // Cancels the call still waiting, so the last change wins: if an update changes four watched
  // fields, three calls are dropped and one fires.
  m_pendingStamp.Clear();
  m_pendingStamp.Add(CallAfter({}, 0, [this] { m_updatedAt.SetAndNotify(DateTime::Now()); }));
}

void KeLandWarData::SetCurrentInfo(LandWarRoundType type, std::int64_t time) {
  CurrentRoundType.Set(type);
  CurrentRoundTime.Set(KeTime::ConvertToLocalTime(time));
  // Comes last because it reads the two values just set. A time already past is fine: the phase is
  // rolled forward from it.
  CalcNextRoundTime();
}

void KeLandWarData::Update(Ref<LandWarInfoRes> res) {
  SetCurrentInfo(res->current_round_type, res->current_round_time);
  Spots.clear();
  for (const auto& land : WithoutNulls(res->land_list)) Spots.push_back(MakeRef<KeLandWarSpotData>(land));
  AttackCount.Set(res->attack_count);
  RewardFixId.Set(res->rwd_fix_meta_id);
  DeadMemberIdxList.clear();
  Stamp();
}

void KeLandWarData::SetUserBattleCount(int count) {
  UserBattleCount = count;
  Stamp();
}

void KeLandWarData::Stamp() { KeDataManager::Instance().Events->LandWarChanged.OnNext(); }

// Example with ready 10 and battle 20 minutes, a ready phase known to end at 12:00. At 12:45, 45
// minutes have passed, 15 into the round that began at 12:30, so it is battle until 12:50. At
// 12:55 it is 25 into that round, past the 20 of battle, so it is ready until 13:00.
void KeLandWarData::CalcNextRoundTime() {
  using enum LandWarRoundType;
  const DateTime knownEnd = CurrentRoundTime.Value();
  const DateTime now = KeTime::NowOnServerTimeZone();
  if (knownEnd > now) return NextUpdateTime.Set(knownEnd);

  const LandWarRoundType known = CurrentRoundType.Value();
  // Other round types do not alternate, so NextUpdateTime stays as it was.
  if (known != LAND_WAR_READY && known != LAND_WAR_BATTLE) return;
  const auto constants = KeTableManager::Instance().GameConstant();
  const std::int64_t round = std::int64_t{constants->LandWarBattleMinute} + constants->LandWarReadyMinute;
  // The round length is a divisor below, so constants that add up to nothing must stop here.
  if (round < 1) return;

  // From the known end on, each round is the other phase followed by the known one.
  const int otherMinutes = known == LAND_WAR_READY ? constants->LandWarBattleMinute : constants->LandWarReadyMinute;
  const std::int64_t elapsed = (now - knownEnd).Ticks() / kTicksPerMinute;
  const DateTime roundStart = knownEnd.AddMinutes(elapsed - elapsed % round);
  // The known phase is in effect again, so its type and old end stay as they are and still serve
  // as the base for the next call.
  if (elapsed % round >= otherMinutes) return NextUpdateTime.Set(roundStart.AddMinutes(round));

  // The end goes first, so that a subscriber who asks again finds a phase that has not ended.
  const DateTime end = roundStart.AddMinutes(otherMinutes);
  CurrentRoundTime.Set(end);
  CurrentRoundType.Set(known == LAND_WAR_READY ? LAND_WAR_BATTLE : LAND_WAR_READY);
  NextUpdateTime.Set(end);
}

// Brings the clock up to date first, so merely asking can notify subscribers of the phase. During
// battle a whole ready phase still lies ahead: 5 minutes of battle left and 10 of ready give 15.
double KeLandWarData::GetRemainMinutes() {
  CalcNextRoundTime();
  const double phaseLeft = (NextUpdateTime.Value() - KeTime::NowOnServerTimeZone()).TotalMinutes();
  if (CurrentRoundType.Value() == LandWarRoundType::LAND_WAR_READY) return phaseLeft;
  return phaseLeft + KeTableManager::Instance().GameConstant()->LandWarReadyMinute;
}

Ref<KeLandWarSpotData> KeLandWarData::GetSpot(int landIdx) const {
  return FindBy(Spots, &KeLandWarSpotData::Idx, landIdx);
}

void KeLandWarData::UpdateOrAddSpot(Ref<LandWarLandProto> record) {
  if (!record) return;
  if (const auto spot = GetSpot(record->land_idx)) {
    spot->Update(record);
  } else {
    Spots.push_back(MakeRef<KeLandWarSpotData>(record));
  }
  // Fires at once, even if the record changed nothing; the land's own UpdatedAt waits for the next
  // frame.
  Stamp();
}

void KeLandWarData::AddDeadMember(std::int64_t memberIdx) {
  if (DeadMemberIdxList.Contains(memberIdx)) return;
  DeadMemberIdxList.push_back(memberIdx);
  Stamp();
}

// Takes over the list and drops empty entries, so that UpdateDefender searches real records. It
// raises no event.
void KeLandWarData::SetDefenders(List<Ref<LandWarDefenseProto>> defenders) {
  Defenders = std::move(defenders);
  std::erase(Defenders, nullptr);
}

// Keeps two lists in step: the fallen members, and the defenders of the land last asked about. A
// member outside that land's list can still be added to the fallen. A push that changes neither
// list raises no event.
void KeLandWarData::UpdateDefender(const LandWarDefenseNoti& noti) {
  const bool newlyDown = noti.member_dead && !DeadMemberIdxList.Contains(noti.member_idx);
  if (newlyDown) DeadMemberIdxList.push_back(noti.member_idx);
  const auto defender = FindBy(Defenders, &LandWarDefenseProto::member_idx, noti.member_idx);
  const bool changed = defender && defender->member_dead != noti.member_dead;
  if (changed) {
    defender->member_dead = noti.member_dead;
    defender->defense_char_list = noti.defense_char_list;
    defender->defense_revision = noti.defense_revision;
  }
  if (newlyDown || changed) Stamp();
}

void KeLandWarData::SetAttackFail(LandWarUnexpectedAttackFailType type, std::int64_t at) {
  AttackFailType = type;
  AttackFailAt = at;
  Stamp();
}

// Type and time come from the caller, since one record can give several rows that differ in just
// these. StatusTime keeps the number as passed, without conversion to a zone.
void ConvertLandWarRecord::UpdateCustomData(Ref<LandWarRecordProto> record, LandWarRecordType recordType,
                                            std::int64_t time) {
  RecordIdx = record->record_idx;
  RecordType = recordType;
  AttackGuildIdx = record->attack_guild_idx;
  AttackGuildName = record->attack_guild_name;
  DefenseGuildIdx = record->defense_guild_idx;
  DefenseGuildName = record->defense_guild_name;
  LandGrade = record->land_grade;
  StatusTime = time;
}

}  // namespace kest
