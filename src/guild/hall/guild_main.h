#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/states/start_values.h"
#include "engine/async/disposable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class Text;
class KeUIGuildBgScv;
class KeUISGuildCharMotion;
class KeUISGuildJoin;
class KeUISGuildMember;
class KeUIMessageLine;

// The buildings of the hall, in the order of their tag anchors.
enum class GuildBuildingType { NONE = -1, LANDWAR = 0, SHOP = 1, EXPLORE = 2, BATTLE = 3, DONATE = 4, RAID = 5 };

// The name tag over a building, with the time left to its next event.
class KeUISGuildBuildingTag : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetBuildingName(int type);
  void UpdateSchedule();
  void RunSchadule();

 private:
  void OnEnable() override;
  void OnDisable() override;
  // Counts down to `endAt`, on the server's clock; with `postStringID` after the time.
  void UpdateRemainTime(DateTime endAt, int postStringID);
  void UpdateRemainTime(std::int64_t endTime, int postStringID);
  void UpdateLandWarData();
  void OnCountdownEnd();
  void Tick();

  Handle<Text> m_txtBuildingName;
  Handle<Text> m_txtRemainTime;
  Handle<Node> m_goBetaObj;
  GuildBuildingType m_BuildingType = GuildBuildingType::NONE;
  DateTime m_EndAt;
  int m_PostStringId = 0;
  Disposable m_Countdown;
};

// The guild tab: the hall with its buildings, and either the join view or the member view over it.
class KeUIGuildMain : public KeUIMain {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISGuildJoin;
  friend class KeUISGuildJoinItem;
  friend class KeUISGuildMember;
  friend class KeUISGuildMemberItem;
  friend class KeUISIconUser;
  static LookupKey<KeUIGuildMain> PartKey() { return {}; }

 public:
  void Refresh() override;
  bool IsAllowedBackNavigation() const override { return true; }
  bool ProcessSelfBackNavigation() override;

  // Shows the view that her membership calls for.
  void UpdateGuildMainView();
  void UpdateScheduleTag();
  void EnableButtons(bool enable);
  // While a list of the hall lies over it, its buildings take no taps, and the greeting of her first visit goes,
  // which would sit over the list's rows.
  void SetCovered(bool covered);
  void UpdateRaidButton();
  int GetGuildMemberCnt(GuildGradeType grade) const;
  void SetSearchGuildList(const List<Ref<GuildProto>>& list);
  void SetRecommendGuildList(const List<Ref<GuildProto>>& list);
  // The guild's top contributors walk about the hall.
  void ShowMemberSDView();
  void PicnicNewMark();
  void Disable();

  // Set by the guild state before the window opens; it acts once.
  EBuildingType m_eShortCutIndex = EBuildingType::NONE;

  void OnBtnLandWar();
  void OnBtnGuildShop();
  void OnBtnGuildBattle();
  void OnBtnGuildDonate();
  void OnBtnGuildRaid();
  void OnBtnGuildExplore();

 protected:
  void OnStart() override;
  void OnSetupView() override;
  void OnActivateWindow() override;

 private:
  void UpdateBuildings();
  void ShowBuildingGroup(bool isShow);
  void OpenBuilding(EBuildingType target);
  void ClearSpawnSDChar();
  void RemoveSpawnSDChar();
  void SetIntroduce();
  // The members whose figures walk the hall: the top contributors.
  static List<Ref<SimpleGuildMemberProto>> SDMembers();
  Task<> LandWarInfoAsync();
  Task<> GuildRaidInfoAsync();

  Handle<Node> m_trSubGuildPos;
  Handle<Node> m_trBG;
  Handle<Node> m_trBuildingGroup;
  Handle<Node> m_trBgRoot;
  Handle<Node> m_trCharPos;
  List<Handle<Image>> m_imgDynamicBuilding;
  Handle<KeUIGuildBgScv> m_GuildBGScv;
  List<Handle<KeUISGuildCharMotion>> m_goSDCharList;
  // Whom the figures are of, so that the hall shows them again when its members change.
  std::vector<std::int64_t> m_SDMemberIdxs;
  List<Handle<KeUISGuildCharMotion>> m_goSDIntroduceList;
  int m_iCharIntroduceIdx = 0;
  Handle<KeUISGuildMember> m_UISGuildMember;
  Handle<KeUISGuildJoin> m_UISGuildJoin;
  List<Handle<Node>> m_trBuildingTagRoot;
  List<Handle<KeUISGuildBuildingTag>> m_BuildingTagList;
  Disposable m_IntroduceCycle;
  Handle<KeUIMessageLine> m_FirstVisitLine;
};

}  // namespace kest
