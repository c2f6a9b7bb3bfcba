#pragma once

#include <string>

#include "ui/window/window.h"

namespace kest {

class Text;

// Tells, once the level-up notice closes, each feature and party slot that the new levels opened.
class KeUILevelOpenings : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Character/PopUp_LevelOpenings";

  // What the rises of her level not told yet opened, in a popup below `parent`, unless a level-up notice still to
  // close or this popup already open will tell it. Rises that nothing opened count as told.
  static void TellUntold(KeUIWindowRef parent = {});

  void Init(const List<std::string>& lines);

 private:
  List<Handle<Node>> m_goLines;
  List<Handle<Text>> m_txLines;
};

}  // namespace kest
