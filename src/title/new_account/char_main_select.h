#pragma once

#include "protocol/core/enums.h"
#include "protocol/core/result.h"
#include "ui/window/window.h"

namespace kest {

class KeUISCharJob;
class KeUISCharNickName;
class KeUISNickName;

// Where a new player names the father and the daughter, picks her job, and registers.
class KeUICharMainSelect : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISCharJob;
  friend class KeUISNickName;
  static LookupKey<KeUICharMainSelect> PartKey() { return {}; }

 public:
  static constexpr char kPath[] = "Title/Title_NewStart";

  void OnNickNameAccepted();
  void SetJobType(JobType job) { m_EJobType = job; }
  Task<> CreateAsync();
  bool ProcessSelfBackNavigation() override;

 private:
  void OnSetupView() override;
  void OnBtnBack();
  void ShowOnly(Handle<Component> part);
  void AskForCharName();
  void OnRefused(KTResult result);
  Task<> LeaveAfterErrorAsync();
  void PlaySelectJob();
  Routine CelebrateAndEnter();

  Handle<KeUISNickName> m_uiNickname;
  Handle<KeUISCharNickName> m_uiCharNickname;
  Handle<KeUISCharJob> m_uiJob;
  Handle<Node> m_goCharMain;
  Handle<Node> m_goCharMainPos;
  Handle<Node> m_goSelectJobFx;
  JobType m_EJobType = JobType::JT_SWORDMAN;
  bool hasSeenIntro = false;
  // Refused for a reason that no other name mends.
  bool wasTurnedAway = false;
};

}  // namespace kest
