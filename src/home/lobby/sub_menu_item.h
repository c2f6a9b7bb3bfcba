/*
 * Shows or hides the marks on a menu entry: the new mark directly, the buff and memorial day marks
 * through SetActiveIfAny.
 */
#pragma once

#include "assets/asset.h"

namespace kest {

// A menu entry with its marks.
class KeUISSubMenuItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetNewIcon(bool isNew) { m_goNew->SetActive(isNew); }
  void SetBuffIcon(bool hasBuff) { SetActiveIfAny(m_goBuff, hasBuff); }
  void SetMemorialdayIcon(bool isToday) { SetActiveIfAny(m_goMemorailDay, isToday); }

 private:
  Handle<Node> m_goNew;
  Handle<Node> m_goBuff;
  Handle<Node> m_goMemorailDay;
};

}  // namespace kest
