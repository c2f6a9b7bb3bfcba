#pragma once

#include <cstdint>

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class Image;
class Slider;
class Text;

// One member of a party raid's room, or of its party in battle and result.
class KeUISIconPartyRaidMatching : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetMaching(Ref<PartyRaidWaitMemberProto> memberInfo, bool bMatchingHide);
  void ShowMvp(bool isShow);

 private:
  Handle<Node> m_goPortrait;
  Handle<Node> m_goMatching;
  Handle<Node> m_goMeMark;
  Handle<Node> m_goEmpty;
  Handle<Image> m_imgPortrait;
  Handle<Text> m_txName;
  Handle<Text> m_txLv;
  Handle<Text> m_txBattlePoint;
};

// The waiting room of a party raid: who has come, how long she may still wait, and the battle once the room is full.
// Leaving, by cancel or by time, tells the server.
class KeUIPartyRaidMatching : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "PartyRaid/PopUp_PartyRaid_Matching";

  // What the party setting below hands down: the raids' window, which the battle opens on, what runs at the battle's
  // end, and what the setting does when the turn runs out.
  struct Opener {
    KeUIWindowRef raids;
    std::function<void()> battleEnd;
    std::function<void()> timeUp;
  };
  // `limitTime` is the end of the raid slot's turn, on the base zone.
  void Init(Ref<KeTablePartyRaidData> tablePartyRaid, DateTime limitTime, Opener from);
  // Asks the server how the room stands.
  void UpdatePartyRaidStatus();
  bool ProcessSelfBackNavigation() override;

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnClosed();
  void OnBtnClose();
  void CloseAndLeave();
  Task<> PartyRaidRefreshAsync();
  void SetPartyRaidMember(const List<Ref<PartyRaidWaitMemberProto>>& members);
  Routine CheckMemberWaitingTime(std::int64_t time);
  Routine WaitTimeSlider(int iMaxMatChingTime);
  Routine CheckRemainTime();
  void PartyRaidStart();
  Routine CoFxMatching();
  Task<> PartyRaidBattleStart();

  Handle<Node> m_trBg;
  Handle<Node> m_goBg;
  Handle<Image> m_imgBoss;
  List<Handle<KeUISIconPartyRaidMatching>> m_ListIconMatching;
  Handle<Slider> m_Slider;
  Handle<Node> m_goMatching;
  Handle<Button> m_btnCancel;
  List<Ref<PartyRaidWaitMemberProto>> m_PartyRaidMember;
  Ref<KeTablePartyRaidData> m_TablePartyRaid;
  bool m_bStarted = false;
  bool m_bLock = false;
  // Answers that come after the room was left are not for this opening.
  bool m_bLeft = false;
  std::int64_t m_lRefreshTime = 0;
  RoutineHandle CheckRefreshTime;
  DateTime m_dLimiteDateTime;
  Opener opener;
};

}  // namespace kest
