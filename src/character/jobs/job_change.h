/*
 * Declares the screens for a daughter's job types: an icon for one type, the window that opens,
 * changes and advances them, and a popup for the result. OnBtnJobType is told which job type it is
 * for, while the other buttons carry no argument and depend on what the window keeps between
 * clicks. That state is the selected id, the character record and the table rows held as members.
 * Opening, changing and upgrading each have a coroutine of their own, declared apart from the
 * button handlers.
 */
#pragma once

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class Image;
class KeCharData;
class KeUICharacter;
class Text;
class Toggle;

// A job type's portrait, emblem and present job, locked while it is not open (Character/Char_JobType_Icon).
class KeUISCharJobIcon : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // The caller decides the lock and passes it in. The class declares no flag to remember it, only
  // the m_goLock node, so calling Init again is the declared way to change it.
  void Init(Ref<KeTableJobTypeData> tableJobType, Ref<KeTableAvatarData> tableAvatar, int jobName, bool bLock);
  bool isLock() const;

 private:
  Handle<Image> m_trIconJobRoot;
  Handle<Image> m_trIconJobTypeRoot;
  Handle<Text> m_txJobName;
  Handle<Node> m_goLock;
};

// The daughter's job types (Character/Char_JobChange): open one for diamonds, switch to an opened one, or advance the
// current one along its chain. A popup above the character tab, whose view previews the job type selected.
class KeUICharJobChange : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUICharJobChange> Init(Handle<KeUICharacter> uiChar);

  void OnBtnJobType(int iJobTypeId);
  void OnBtnJobTypeOpen();
  void OnBtnJobTypeBuy();
  void OnBtnJobTypeChange();
  void OnBtnJobTypeChangeConfirm();
  void OnBtnJobUpgradeOpen();
  void OnBtnJobUpgrade();
  void OnBtnJobUpgradeConfirm();
  void OnBtnBack();
  // This and the next two inline back handlers all pass a null panel, so a change to what
  // ShowPanel does with null reaches all three. OnBtnJobUpgradeConfirmBack has its own body
  // elsewhere and need not follow them.
  void OnBtnJobTypeChangeBack() { ShowPanel(nullptr); }
  void OnBtnJobTypeChangeComfirmBack() { ShowPanel(nullptr); }
  void OnBtnJobUpgradeBack() { ShowPanel(nullptr); }
  void OnBtnJobUpgradeConfirmBack();
  bool ProcessSelfBackNavigation() override;

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void SetCurCharInfo(Ref<KeCharData> charInfo);
  void UpdateCharJobInfoData();
  void UpdateBtnJobTypeInfo(int iJobTypeId);
  void SelectJobTypeButton(int iJobTypeId);
  void SetSelectChar(int iJobTypeId);
  void SetReqVIP(Handle<Node> line);
  void SetReqEdu(Handle<Node> goReqEdu, int iEduPoint, int iReqEduPoint, int iString);
  void ShowPanel(Handle<Node> panel);
  void ShowSelectedIcon(Handle<Node> root);
  void FillSkills(Handle<Node> root, int upToJob);
  // Neither this nor OpenPrice takes a job type, and both are const: they can only answer from
  // state that is already set when they are called.
  int RequiredVip() const;
  std::int64_t OpenPrice() const;
  void SelectAfterSuccess(int currentJobType);
  Routine SetPositionBtns();
  Task<> CharMainJobOpenAsync();
  Task<> CharMainJobChangeAsync();
  Task<> CharMainJobUpgradeAsync();

  List<Handle<Toggle>> m_tgJobBtn;
  List<Handle<Node>> m_goJobActive;
  List<Handle<Node>> m_goJobNewIcon;
  List<Handle<Node>> m_trJobIconRoot;
  Handle<Node> m_goBtnJobOpen;
  Handle<Node> m_goBtnJobChange;
  Handle<Node> m_goBtnJobUpgrade;
  Handle<Node> m_goJobChange;
  Handle<Node> m_trJobChange_IconRoot;
  Handle<Text> m_txJobChangeTitle;
  List<Handle<Node>> m_goJobChangeDesc;
  Handle<Node> m_trJobChangeSkillRoot;
  Handle<Text> m_txJobChangeSlotCount;
  Handle<Text> m_txBuyVal;
  Handle<Node> m_goJobChangeReqVIP;
  Handle<Button> m_btnJobChange;
  Handle<Node> m_goJobChangeConfirm;
  Handle<Node> m_trJobChangeConfirm_IconRoot;
  Handle<Text> m_txJobChangeConfirmMsg;
  Handle<Toggle> m_tgJobChnageEqip;
  Handle<Node> m_goJobUpgrade;
  Handle<Node> m_goBtnJobUpgrade_Act;
  Handle<Node> m_goBtnJobUpgrade_Inact;
  Handle<Text> m_txJobUpgradeTitle;
  Handle<Node> m_trJobUpgradeSkillRoot;
  List<Handle<Node>> m_goJobUpgradeReqAge;
  List<Handle<Node>> m_goJobUpgradeReqEdu;
  Handle<Node> m_trJobUpgradeIconRoot;
  Handle<Text> m_txJobCurSlotCount;
  Handle<Text> m_txJobUpSlotCount;
  Handle<Node> m_goJobUpgradeConfirm;
  Handle<Text> m_txJobUpgradeConfirm;

  // Holds 1 from construction, so code that reads it before a selection is made works with job
  // type 1.
  int m_iSelectJobTypeId = 1;
  Ref<KeCharData> m_curCharInfo;
  Ref<KeTableCharacterData> m_tableCurChar;
  Ref<KeTableCharacterData> m_tableSelectChar;
  Ref<KeTableCharStatData> m_tableSelectCharStat;
  Ref<KeTableJobTypeData> m_tableSelectJobType;
  Ref<KeTableJobData> m_tableSelectJob;
  Ref<KeTableJobData> m_tableJobUpgrade;
  List<Ref<KeTableCharacterData>> m_listTableChar;
  List<Handle<KeUISCharJobIcon>> m_listJobIcon;
  Handle<KeUICharacter> m_uiChar;
  int haveJobCount = 0;
};

// Shown after a job type opens or advances; the title and the age's picture come from the job.
class KeUICharNewJob : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUICharNewJob> Init(int ageType, int stringId);
  // For a title that is already text rather than a string id. The view does not own its
  // characters, so they must stay alive at least until the call returns.
  Handle<KeUICharNewJob> Init(int ageType, std::string_view text);
  void OnBtnClose() { Close(); }

 private:
  Handle<Text> txTile;
  Handle<Node> goAgeType8;
  Handle<Node> goAgeType13;
  Handle<Node> goAgeType18;
};

}  // namespace kest
