/*
 * Declares the weekday picker. Init prepares an opening, SelectDay moves the choice, and the
 * confirm button sends it.
 */
#pragma once

#include "protocol/core/enums.h"
#include "ui/window/window.h"

namespace kest {

class KeUISMemorialDayCell;
class KeUITooltip_Interaction;
class Skeleton;
class Text;

// Asks, once for an account, which weekday brings the memorial gift.
class KeUIMemorialDaySelect : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init();
  void SelectDay(DayType day);

 private:
  void Greet();
  void CreateCells();
  void OnBtnSelectConfirm();
  Task<> MemorialDayUpdateAsync(DayType day);

  Handle<Node> m_trDay;
  Handle<Skeleton> m_spineAni;
  Handle<KeUITooltip_Interaction> m_UITooltip;
  Handle<Text> m_txDayDesc;
  List<Handle<KeUISMemorialDayCell>> m_UICells;
  // What the confirm button will send; DAY_NONE means no choice, and nothing is sent.
  DayType m_DayType = DayType::DAY_NONE;
};

}  // namespace kest
