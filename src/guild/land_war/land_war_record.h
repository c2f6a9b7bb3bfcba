#pragma once

#include "assets/asset.h"
#include "data/guild/land_war_data.h"
#include "engine/base/list.h"
#include "ui/window/window.h"

namespace kest {

class KeUIScView;
class Text;

// One event of the war, with how long ago it was; for the player's guild a win or a loss opens its battles.
class KeUISLandWarRecordCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/LandWar_Record_Cell";

  void InitAll(const ConvertLandWarRecord& data);
  void InitGuild(const ConvertLandWarRecord& data);
  void UpdateTimeText();
  void OnBtnRecordInfo();

 private:
  Handle<Text> txInfo;
  Handle<Node> goBtnView;
  Handle<Text> txTimeAgo;
  ConvertLandWarRecord recordData;
};

// The war's history, of all guilds or of the player's own.
class KeUILandWarRecord : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "LandWar/Popup_LandWar_Record";

  void InitRecordList();
  void Init() { InitRecordList(); }
  void OnBtnAll();
  void OnBtnGuild();
  // Opens the battles of a win or a loss.
  void LandWarRecordInfo(ConvertLandWarRecord entry) { LandWarRecordInfoAsync(std::move(entry)); }

 private:
  void UpdateData();
  void UpdateBtnState();
  Task<> LandWarRecordInfoAsync(ConvertLandWarRecord entry);

  Handle<KeUIScView> listView;
  Handle<Node> trListRoot;
  Handle<Node> trEmpty;
  Handle<Node> trBtnAll;
  Handle<Node> trBtnGuild;
  List<ConvertLandWarRecord> customizeList;
  List<ConvertLandWarRecord> guildMatchList;
  // Kept between openings.
  int iTabIndex = 0;
};

}  // namespace kest
