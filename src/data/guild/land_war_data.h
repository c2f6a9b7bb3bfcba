#pragma once

#include <cstdint>
#include <string>

#include "engine/async/observable.h"
#include "engine/text/date_time.h"
#include "protocol/battle_guild/land_war.h"
#include "protocol/fwd.h"

namespace kest {

// One land of the map.
class KeLandWarSpotData {
 public:
  explicit KeLandWarSpotData(Ref<LandWarLandProto> record);

  // News of a land that the player's guild holds or attacks also ends the list of its fallen members.
  void Update(Ref<LandWarLandProto> record);

  int Idx = 0;
  // 0 for no owner, and for no attacker.
  ReactiveProperty<std::int64_t> GuildIdx;
  ReactiveProperty<std::string> GuildName;
  ReactiveProperty<std::int64_t> AttackGuildIdx;
  ReactiveProperty<std::string> AttackGuildName;
  ReactiveProperty<DateTime> AttackEndTime;
  // Fires once, on the next frame, however many of the fields changed.
  const ReactiveProperty<DateTime>& UpdatedAt = m_updatedAt;

 private:
  void ScheduleStamp();

  ReactiveProperty<DateTime> m_updatedAt{DateTime::Now()};
  CompositeDisposable m_pendingStamp;
};

// The land war: ready and battle phases take turns for ever, and the client moves on by itself between the server's
// reports. Times are on the server's zone. Each change of the lands or of the player's battles raises
// Events->LandWarChanged.
class KeLandWarData {
 public:
  // `time` is the end of the phase.
  void SetCurrentInfo(LandWarRoundType type, std::int64_t time);
  // Makes new lands: whoever holds an old one holds it detached.
  void Update(Ref<LandWarInfoRes> res);
  // Brings the phase and NextUpdateTime up to now.
  void CalcNextRoundTime();
  // Until the next battle phase begins.
  double GetRemainMinutes();
  void SetUserBattleCount(int count);

  // Null for an unknown land.
  Ref<KeLandWarSpotData> GetSpot(int landIdx) const;
  // Updates the land in place, or appends it.
  void UpdateOrAddSpot(Ref<LandWarLandProto> record);
  // Each member is listed once.
  void AddDeadMember(std::int64_t memberIdx);
  // The defenders of the land whose list was last answered, whose records the pushes then patch in place.
  void SetDefenders(List<Ref<LandWarDefenseProto>> defenders);
  // A defender of that land beaten or back on her feet, as a push tells.
  void UpdateDefender(const LandWarDefenseNoti& noti);
  // An attack of the player's that the server called off, told by a push or the map's answer.
  void SetAttackFail(LandWarUnexpectedAttackFailType type, std::int64_t at);

  ReactiveProperty<LandWarRoundType> CurrentRoundType;
  // When a phase of that type ended or ends, and when the one in effect does.
  ReactiveProperty<DateTime> CurrentRoundTime;
  ReactiveProperty<DateTime> NextUpdateTime;
  List<Ref<KeLandWarSpotData>> Spots;
  ReactiveProperty<int> AttackCount;
  ReactiveProperty<int> RewardFixId;
  List<std::int64_t> DeadMemberIdxList;
  int UserBattleCount = 0;
  List<Ref<LandWarRecordProto>> RecordList;
  List<Ref<LandWarDefenseProto>> Defenders;
  // The last attack called off, and when; 0 for none told since the start.
  LandWarUnexpectedAttackFailType AttackFailType{};
  std::int64_t AttackFailAt = 0;
  // The land that the player's guild was last seen attacking, kept while the map is closed until the map has told how
  // that attack ended; 0 for none.
  int WatchedAttackLand = 0;

 private:
  static void Stamp();
};

// A row of the war's history: one event of a record.
struct ConvertLandWarRecord {
  void UpdateCustomData(Ref<LandWarRecordProto> record, LandWarRecordType recordType, std::int64_t time);

  std::int64_t RecordIdx = 0;
  LandWarRecordType RecordType{};
  std::int64_t AttackGuildIdx = 0;
  std::string AttackGuildName;
  std::int64_t DefenseGuildIdx = 0;
  std::string DefenseGuildName;
  int LandGrade = 0;
  std::int64_t StatusTime = 0;
};

}  // namespace kest
