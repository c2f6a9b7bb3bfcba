#pragma once

#include <cstdint>

#include "engine/async/observable.h"
#include "engine/text/date_time.h"
#include "protocol/shop_event/mission.h"

namespace kest {

struct KeMissionItemData {
  void Update(Ref<MissionProto> mission);

  int Id = 0;
  AchieveMissionType Type{};
  std::int64_t Value = 0;
  // The reward is taken.
  bool IsComplete = false;
};

// The missions of the current group, and the gauge that their points fill.
class KeMissionData {
 public:
  // Adds and updates; it removes none.
  void Update(const List<Ref<MissionProto>>& missions);
  void UpdateGaugeStep(int step) { GaugeStep = step; }
  void UpdateAllStepComplete(bool complete) { AllComplete = complete; }

  List<Ref<KeMissionItemData>> Items;
  int GaugeStep = 0;
  ReactiveProperty<int> Point;
  ReactiveProperty<int> Group;
  bool AllComplete = false;
};

struct KeAchieveItemData {
  void Update(Ref<AchieveProto> achievement);

  int Id = 0;
  AchieveMissionType Type{};
  // From 0, unlike the server's.
  int Step = 0;
  std::int64_t Value = 0;
  bool IsComplete = false;
};

// The achievements that are not completed yet.
class KeAchieveData {
 public:
  void Update(const List<Ref<AchieveProto>>& achievements);

  List<Ref<KeAchieveItemData>> Items;
};

// The missions of an account's first days.
class KeStarterMissionData {
 public:
  void Update(Ref<StarterMissionInfoRes> res);
  void AddRewardId(int missionId);
  void UpdateRewardStep(int step) { SpecialRewardStep = step; }

  ReactiveProperty<DateTime> UpdatedAt;
  int DayIndex = 0;
  // 0 on the last day.
  std::int64_t NextDayOpenAt = 0;
  List<Ref<StarterMissionProto>> missions;
  // The missions whose reward is taken; each is a point.
  List<int> missionRwdIds;
  int RwdPoint = 0;
  int SpecialRewardStep = 0;
};

// The missions that the server runs for a limited time.
class KeTimeMissionData {
 public:
  void Update(const List<Ref<TimeMissionProto>>& progress);
  void Update(Ref<TimeMissionProto> progress);
  void UpdateData(const List<Ref<TimeMissionDataProto>>& definitions);

  bool HasValidItem() const { return !UserMissionList.empty() && !MissionDataList.empty(); }
  bool HasCanRewardItem() const;
  // Their window has not been opened today.
  bool IsFirstShow() const;

  List<Ref<TimeMissionProto>> UserMissionList;
  List<Ref<TimeMissionDataProto>> MissionDataList;
  ReactiveProperty<DateTime> UpdatedAt;
};

}  // namespace kest
