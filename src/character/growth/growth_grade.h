/*
 * Declares a window that moves between four states: input is open in UserSetting, requests and
 * their repeats run in Growth or GrowthAuto, and UserConfirm holds a bad roll until it is
 * answered. The buttons call the public handlers, while the private tasks talk to the server and
 * bring the result back through SetUI.
 */
#pragma once

#include <array>

#include "data/fwd.h"
#include "engine/async/disposable.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class ButtonEx;
class KeUISIconItemMat;
class Text;
class Toggle;

// Rolls a collectible's four growth stats with growth potions, one at a time or on and on; a roll that takes more
// than it gives waits for the player to accept or refuse it.
class KeUIGrowthGrade : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr int kStats = 4;
  enum class ProcessState { UserSetting, UserConfirm, Growth, GrowthAuto };

  Handle<KeUIGrowthGrade> Init(Ref<KeCharData> charInfo);

  void OnBtnUseItem(int index);
  void OnBtnAutoToggle(bool on);
  void OnBtnAutoAcceptToggle(bool on);
  void OnBtnAutoCancel();
  void OnBtnGrowthApply();
  void OnBtnGrowthCancel();
  void OnBtnAutoUsingOk();

  ProcessState State() const { return state; }

  // In the order Str, Dex, Wis, Vit.
  List<Handle<Text>> m_txStat;
  List<Handle<Text>> m_txStatMax;
  List<Handle<Node>> m_goStatMax;
  List<Handle<Node>> m_goMainMark;
  List<Handle<Text>> m_txGrowthValue;
  List<Handle<Node>> m_goGrowthUpMark;
  List<Handle<Node>> m_goGrowthDownMark;
  // Entry i shows the item m_iMatItemId[i], and the button at i uses it.
  List<Handle<KeUISIconItemMat>> uiGrowthItems;
  List<Handle<ButtonEx>> m_btnUseItem;
  Handle<Node> m_goBtnAutoCancel;
  Handle<Node> m_goBtnGrowthApply;
  Handle<Node> m_goBtnGrowthCancel;
  Handle<Toggle> m_tgAuto;
  Handle<Toggle> m_tgAutoAccept;
  Handle<Text> m_txAutoDesc;

 protected:
  void OnSetupView() override;

 private:
  Task<> SubGrowInfoAsync();
  Task<> SetCharSubGrowAsync(int matId, int charId);
  Task<> UseCharSubGrowSetAsync(int charId);
  void OnMaterialsChanged();
  void InitGrowthInfo();
  void UpdateCurStat();
  void UpdatePreStat(const std::array<float, kStats>& changes);
  bool isGrowthMax() const;
  void SetUI(ProcessState next);
  void UpdateAutoDescription();
  void ShowCountTraining(int serverCount, bool badStat);
  void UpdateCharStatFromServer(bool isValid, Ref<CharProto> charInfo, Ref<CharSubGrowthProto> growthInfo);
  bool ContinueUsingItem(bool isValid);
  Routine CoAutoProcess();
  int MaterialInUse() const { return m_iMatItemId[m_iMatItemIndex]; }

  // How long an automatic run pauses before each repeat, handed to Delay.
  float m_fAutoProcessTime = 0.5f;
  Ref<KeCharData> m_CharInfo;
  // Null until the server has answered; no roll starts before that.
  Ref<CharSubGrowthProto> m_GrowthInfo;
  int m_iMatItemIndex = 0;
  std::array<int, kStats> m_iMatItemId{38, 39, 40, 41};
  // Turns false once the player agrees to an automatic run, and true again in InitGrowthInfo.
  bool showAlertAutoUse = true;
  // Rolls in the current run, not counting a bad one.
  int m_trainingCount = 0;
  ProcessState state = ProcessState::UserSetting;
  // The pending repeat, kept so that a cancel can stop it.
  RoutineHandle autoStep;
  CompositeDisposable shown;
};

}  // namespace kest
