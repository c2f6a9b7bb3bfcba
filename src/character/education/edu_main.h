#pragma once

#include <array>

#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "ui/buttons/tap_guard.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class Image;
class KeUIPolygon;
class KeUITooltip_Interaction;
class Skeleton;
class Text;
class Toggle;

// The daughter's six educations (Edu/Edu_Main): their levels on a chart, and one more level of the one selected for
// its material. Every level adds that education's two stats to her.
class KeUIEduMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr int kEduCount = 6;

  void OnBtnSelectEducation(int iEduId);
  void OnBtnEducation();
  void OnBtnShortCut();
  void OnBtnClose() { Close(); }

  static int GetInteractionType(int iEduId);
  int SelectedEdu() const { return m_iSelEduId; }
  int PolygonMax() const { return m_iPolygonMax; }
  // From a tap on Learn until its lesson has been shown.
  bool IsLearning() const { return learning.IsBusy(); }

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void LoadChar();
  void UpdateEduInfo();
  void UpdateEduPoint();
  void SetPolygonMax();
  void UpdateNewMark();
  void UpdateNewMarkType(int iEduId);
  void StartTalk(int iEduId);
  void PlayFx(KeTapGuard::Hold hold);
  Routine CoUpdateEduPoint(int iEduId);
  Routine CoPlayFx(KeTapGuard::Hold hold);
  Task<> EduPointUpgradeAsync(KeTapGuard::Hold hold);

  Handle<Node> m_trCharRoot;
  List<Handle<Text>> m_txEduLv;
  List<Handle<Node>> m_goEduFx;
  List<Handle<Node>> m_goEduNewMark;
  Handle<Text> m_txInfoName;
  Handle<Text> m_txInfoCurLv;
  Handle<Text> m_txInfoUpLv;
  Handle<Text> m_txInfoStat1_Name;
  Handle<Text> m_txInfoCurStat1_Val;
  Handle<Text> m_txInfoUpStat1_Val;
  Handle<Text> m_txInfoStat2_Name;
  Handle<Text> m_txInfoCurStat2_Val;
  Handle<Text> m_txInfoUpStat2_Val;
  Handle<Image> m_imgMat;
  Handle<Text> m_txMatCount;
  Handle<Text> m_txEduPoint;
  Handle<Image> m_imgEduPointBg;
  Handle<Image> m_imgEduPointFg;
  Handle<Toggle> m_tgFirst;
  Handle<KeUIPolygon> m_uiPolygon;
  float m_fPolygonAnimTime = 1;
  float m_fDefaultValue = 0;
  Handle<Button> btnUse;
  Handle<Node> m_goLoadChar;
  Handle<Skeleton> m_spineAni;
  Handle<KeUITooltip_Interaction> m_UItooltip;

  // Held from a tap on Learn until its lesson has been shown, so that a double tap gives one lesson.
  KeTapGuard learning;
  int m_iSelEduId = 1;
  int m_iMatItemCount = 0;
  std::array<float, kEduCount> m_OriVerticesDistance{};
  int m_iPolygonMax = 1;
};

}  // namespace kest
