// The limited-time events. The login fills none of this: their screens ask for it.
#pragma once

#include <map>

#include "engine/base/enum.h"
#include "protocol/shop_event/event.h"
#include "protocol/shop_event/event_dungeon.h"

namespace kest {

enum class EventSystemType { Dungeon, Shop, Roulette };
KEST_ENUM(EventSystemType, Dungeon, Shop, Roulette);

class KeEventMainData {
 public:
  void Update(const List<Ref<EventMainDataProto>>& events);
  // The first that runs now, or null. An event with a dungeon counts as nothing else.
  Ref<EventMainDataProto> GetInProgressEvent(EventSystemType type) const;

  List<Ref<EventMainDataProto>> Items;
};

// The rewards taken from the story of the running dungeon event.
// The steps are kept by story, so that the next event does not inherit the claims of the one before.
class KeEventMainStory {
 public:
  void SetEventStoryLastRwd(int step);
  void SetEventStoryCanRwd(int step);
  void SetEventStoryChange(const List<Ref<EventStoryChangeBaseProto>>& changes);
  // The story of the running dungeon event, made current with its steps; 0 when there is none.
  int GetEventStoryId();

  // Those of StoryId.
  int LastRwdStep = 0;
  int CanRwdStep = 0;
  int StoryId = 0;

 private:
  struct Steps {
    int last = 0;
    int can = 0;
  };
  static int RunningStoryId();
  void SelectStory(int storyId);

  std::map<int, Steps> stepsByStory;
};

// The banners that were dismissed on this device.
class KeEventBanner {
 public:
  bool GetIsShowed(int eventId) const;
  void SetIsShowed(int eventId);
};

class KeEventShopData {
 public:
  // Daily counts from before today start over.
  void UpdateUserData(const List<Ref<EventShopItemProto>>& items);
  void UpdateUserData(const List<Ref<EventShopChangeBaseProto>>& changes);
  // A blank record for goods never bought.
  Ref<EventShopItemProto> GetUserData(int shopItemId) const;

  List<Ref<EventShopItemProto>> userDataList;
};

class KeEventDungeonData {
 public:
  // Entries counted on another day start over.
  void Updata(const List<Ref<EventDungeonGrpProto>>& groups);
  // Gives CurrentStageId when the battle cleared a new step, else 0.
  int UpdateChanges(const List<Ref<EventDungeonChangeBaseProto>>& changes);

  // The highest step cleared, and today's entries.
  int GetStateByGrpId(int grpId) const;
  int GetCurrentTrialCount(int grpId) const;

  void SetCurrentGrpId(int grpId) { CurrentEventGrp = grpId; }
  void SetCurrenStagetId(int stageId) { CurrentStageId = stageId; }
  void SetCurrentStep(int step) { CurrentStageStep = step; }
  bool IsCurrentCleared() const { return GetStateByGrpId(CurrentEventGrp) >= CurrentStageStep; }

  List<Ref<EventDungeonGrpProto>> GrpList;
  // Chosen for the next battle.
  int CurrentEventGrp = 0;
  int CurrentStageId = 0;
  int CurrentStageStep = 0;
};

}  // namespace kest
