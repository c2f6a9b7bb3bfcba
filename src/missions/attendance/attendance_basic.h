#pragma once

#include "engine/base/ref.h"
#include "missions/login_popup.h"
#include "protocol/fwd.h"

namespace kest {

class KeUISAttendanceBonus;
class KeUISAttendanceCell;
class KeUISAttendanceItem;
class Text;

// The daily stamp card. It claims the day by itself, then stamps and pays its five-day and its seven-day track in turn,
// and cannot be closed meanwhile.
class KeUIAttendanceBasic : public KeUILoginPopup {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISAttendanceBonus;
  friend class KeUISAttendanceItem;
  static LookupKey<KeUIAttendanceBasic> PartKey() { return {}; }

 public:
  void FinishEventFiveAnimation();
  void FinishEventSevenAnimation();
  bool ProcessSelfBackNavigation() override;

 private:
  using Changes = List<Ref<ItemChangeBaseProto>>;

  void OnEnable() override;
  void OnSetupView() override;
  std::string_view NextAttendancePopup() const override;

  void UpdateLayout();
  void DrawFiveTrack();
  void DrawSevenTrack();
  Routine RefreshTimer();

  Task<> AttendanceBasicRewardAsync();
  void RewardStartFive();
  void RewardStartSeven();
  template <class Cell>
  bool StartStamp(const List<Handle<Cell>>& slots, int day);
  void FinishStamp(const Changes& changes, void (KeUIAttendanceBasic::*next)());
  void OnClickEffectSkip();
  void RewardComplete();

  List<Handle<KeUISAttendanceItem>> fiveAttSlots;
  List<Handle<KeUISAttendanceBonus>> sevenAttSlots;
  Handle<Node> goBlockClose;
  Handle<Node> goBtnSkip;
  Handle<Text> m_txMonth;
  Handle<Text> m_txRefreshTimer;

  Changes m_RewardFive;
  Changes m_rewardSeven;
  // The cell that is being stamped.
  Handle<KeUISAttendanceCell> effectItem;
  bool isBackLock = false;
};

}  // namespace kest
