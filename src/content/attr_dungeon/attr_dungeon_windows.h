#pragma once

#include <functional>

#include "content/attr_dungeon/attr_ticket_window.h"
#include "tables/fwd.h"

namespace kest {

class Image;

// The attribute dungeon: a group of stages for each weekday.
class KeUIAttrDungeonMain : public KeUIAttrTicketWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISAttrDungeonItem;
  static LookupKey<KeUIAttrDungeonMain> PartKey() { return {}; }

 public:
  void Refresh() override;

 private:
  void OnStart() override;

  Handle<Node> m_trItemParent;
};

// The stages of one group, which may be browsed while it is closed.
class KeUIAttrDungeonInfo : public KeUIAttrTicketWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISAttrDungeonInfoItem;
  static LookupKey<KeUIAttrDungeonInfo> PartKey() { return {}; }

 public:
  // Before the view is set up. `onDayClosed` is what the opener does once the group has closed under the player.
  void Init(Ref<KeTableDayDungeonGrpData> group, std::function<void()> onDayClosed);
  void Refresh() override;
  // The group's day is over: closes, and tells the opener.
  void LeaveClosedDay();

 private:
  void OnStart() override;

  Handle<Image> m_imgBG;
  Handle<Image> m_imgIcon;
  Handle<Text> m_txName;
  Handle<Node> m_trAttrDungeonRoot;
  Ref<KeTableDayDungeonGrpData> tableDungeon;
  std::function<void()> m_onDayClosed;
};

}  // namespace kest
