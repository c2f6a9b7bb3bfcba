#pragma once

#include "content/attr_dungeon/attr_ticket_window.h"
#include "tables/fwd.h"

namespace kest {

class Image;

// The attribute dungeon: a group of stages for each weekday.
class KeUIAttrDungeonMain : public KeUIAttrTicketWindow {
  KEST_COMPONENT;

 public:
  void Refresh() override;

 private:
  void OnStart() override;

  Handle<Node> m_trItemParent;
};

// The stages of one group, which may be browsed while it is closed.
class KeUIAttrDungeonInfo : public KeUIAttrTicketWindow {
  KEST_COMPONENT;

 public:
  // Before the view is set up.
  void Init(Ref<KeTableDayDungeonGrpData> group);
  void Refresh() override;

 private:
  void OnStart() override;

  Handle<Image> m_imgBG;
  Handle<Image> m_imgIcon;
  Handle<Text> m_txName;
  Handle<Node> m_trAttrDungeonRoot;
  Ref<KeTableDayDungeonGrpData> tableDungeon;
};

}  // namespace kest
