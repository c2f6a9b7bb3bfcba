#pragma once

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/text/date_time.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class Text;

// One ladder of an event's dungeon, in the event's window: its name and today's tries left.
class KeUIEventDungeonGrpCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "EventDungeon/EventDungeonGrp_Cell";

  void Init(Ref<KeTableEventDungeonGrpData> grpData);

 private:
  void OnBtnClick();

  Handle<Image> m_imgBG;
  Handle<Node> m_trTitleB;
  Handle<Node> m_trTitleY;
  Handle<Text> m_txCount;
  Handle<Text> m_txCurrent;
  Ref<KeTableEventDungeonGrpData> m_tableGrpData;
  int m_iDungeonGrpId = 0;
};

// The stages of one ladder, as plain cells or, for a ladder of bosses, as boss cells.
class KeUIEventDungeonInfo : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "EventDungeon/EventDungeon_Info";

  // Right after opening.
  void Init(int iGrpId);
  void Refresh() override;

 private:
  void OnStart() override;
  void OnSetupView() override { Refresh(); }
  void OnEnable() override;
  Routine UpdateTicketTime();

  Handle<Text> m_txTitle;
  Handle<Text> m_txCount;
  Handle<Text> m_txTime;
  Handle<Node> m_scrollWindow;
  Handle<Node> m_trItemParentNormal;
  Handle<Node> m_trItemParentBoss;
  Handle<Node> m_trCurItemParent;
  std::string m_cellPath;
  Ref<KeTableEventDungeonGrpData> m_tableData;
  DateTime ticketTime;
  int m_iDungeonGrpId = 0;
};

// A stage of the list: cleared, open or locked, its rewards, and the way into its party setting.
class KeUIEventDungeonInfoCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  virtual void Init(Ref<KeTableEventDungeonStageData> stage) {}
  virtual void OnBtnEnterEventDungeon() {}

 protected:
  // What both kinds of cell show.
  void ShowStage(Ref<KeTableEventDungeonStageData> stage);
  void Enter();
  bool SaidLocked() const;
  void OnBtnEventDungeonReward();

  Handle<Node> m_goClear;
  Handle<Node> m_goLock;
  // A locked stage's button says so in place of "Enter", and a tap on it says what opens the stage.
  Handle<Node> m_goEnter;
  Handle<Node> m_goEnterLocked;
  Handle<Text> m_txName;
  Ref<KeTableEventDungeonStageData> m_stageData;
  bool isBoss = false;
  bool isClear = false;
};

class KeUIEventDungeonNormalCell : public KeUIEventDungeonInfoCell {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableEventDungeonStageData> stage) override;
  void OnBtnEnterEventDungeon() override { Enter(); }

 private:
  Handle<Image> m_imgBG;
};

class KeUIEventDungeonBossCell : public KeUIEventDungeonInfoCell {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableEventDungeonStageData> stage) override;
  void OnBtnEnterEventDungeon() override { Enter(); }

 private:
  Handle<Text> m_txLevel;
  Handle<Text> m_txBattlePoint;
  Handle<Image> m_imgReward;
};

}  // namespace kest
