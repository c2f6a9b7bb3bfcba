#pragma once

#include <deque>
#include <string_view>

#include "assets/asset.h"
#include "engine/input/pointer.h"
#include "protocol/core/enums.h"

namespace kest {

class Slider;
class Text;

// The panel that tells the battle line by line, and counts down to the hunt's next one. It folds to a strip, and can be
// dragged taller.
class KeUISBattleLog : public KeAssetUI, public DragHandler {
  KEST_COMPONENT;

 public:
  void Init();
  // The oldest line makes room when there are too many.
  Handle<Text> AddTextLog(std::string_view text);
  void ClearLog();

  // Open or folded.
  void SetVisibility(bool bVisible);
  bool GetVisibility() const;
  void SetWaitingMessage(float fWaitTime, BattleResult eResult);

  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;

 private:
  void SetHeight(float height);
  Routine CountDown(float seconds);
  void AddWaitCountDownLog(std::int64_t iCountDown);
  void HideCountDown();
  void RemoveOldest();

  Handle<Node> m_goLogNStatsRoot;
  Handle<Node> m_trVerLayout;
  Handle<Node> m_goNextSearch;
  Handle<Node> m_goNextSearchEnemyRun;
  Handle<Text> m_txWaitingTime;
  Handle<Slider> m_sliderWaitingTime;

  std::deque<Handle<Text>> m_listUIText;
  Handle<Text> m_txWaitCountDown;
  RoutineHandle countDown;
  // When open, and when the drag began.
  float m_fOrignHeight = 0;
  float m_fOriHeight = 0;
};

}  // namespace kest
