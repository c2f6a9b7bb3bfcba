#pragma once

#include <array>
#include <string>

#include "data/fwd.h"
#include "engine/async/disposable.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUICharacter;
class KeUIIcon;
class KeUISIconItemMat;
class KeUITrainingStatus;
class Skeleton;
class Slider;
class Text;

enum class ETrainingType { Training, Awaken, AwakenEnd };

// Raises a collectible's star by feeding it training items; at the top star it hands over to the awakening. Opened
// from the character tab, whose panel gives the grade and the character to awaken.
class KeUICharTraining : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr int MAX_TRAINING_ITEM = 4;

  // `tab` is the hero tab that opens it, which an awakening reached from here lies over too.
  Handle<KeUICharTraining> Init(Ref<KeCharData> charInfo, Handle<KeUICharacter> tab);
  // After an awakening: asks for the star state again.
  void Refresh(Ref<KeCharData> charInfo);
  void Refresh() override;

  // Uses that many of the chosen item, after the checks a player would expect.
  Task<> UseCharSubStarAsync(int count);

  void OnBtnMatIcon(Handle<KeUIIcon> icon);
  void OnBtnShortCut(Handle<KeUIIcon> icon);
  void OnBtnClickTraining();
  void OnBtnDownTraining();
  void OnBtnUpTraining();
  void OnBtnClickTrainingMulty();
  void OnBtnMoveAwaken();
  void OnBtnClose();

  ETrainingType TrainingType() const { return m_ETrainingType; }
  int ChosenMaterial() const { return m_iItemMatId; }
  int GetSelectedItemCount() const;

  Handle<Node> trMainPanel;
  Handle<Node> m_trChar;
  Handle<Node> m_trCharBg;
  Handle<Node> m_trMatItemIcon;
  Handle<Text> m_txNotice;
  Handle<Text> m_txStarExp;
  Handle<Slider> m_slStarExp;
  Handle<Node> m_trAttrRoot;
  Handle<Text> m_txCharGrade;
  Handle<Text> m_txCharName;
  Handle<KeUITrainingStatus> m_TrainingStatusInfo;
  Handle<Node> m_trMatParam;
  Handle<Node> animBtnPress;

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  Task<> CharSubStarInfoAsync();
  void LoadChar();
  void ActiveInteraction(bool active);
  void InitMatItem();
  void OnMaterialsChanged();
  void UpdateTitle();
  void UpdateAttrInfo();
  void SetCharTraninig();
  void UpdateTrainingType();
  void SetTrainingType(ETrainingType type);
  void UpdateUI(ETrainingType type);
  void UpdateNotice();
  void UpdateMaxRank();
  void UpdateSlTrainingExp();
  void UpdateMatItemCount();
  void UpdateMatPram();
  void UpdateTrainingLine(int rank);
  void NotifyExpMessage(const List<Ref<CharSubStarChangeExpProto>>& list);
  void ShowPath(std::string_view path, bool visible);
  void SetInteractable(std::string_view path, bool interactable);
  void StopHold();
  Routine CheckLongPress();
  Routine UseCharSubStar();

  ETrainingType m_ETrainingType = ETrainingType::Training;
  int m_iStarLv = 0;
  int m_iStarExp = 0;
  int m_iAwakenLv = 0;
  Handle<Node> m_goLoadChar;
  Handle<Node> m_goLoadCharBg;
  Handle<Node> m_goAttrIcon;
  Handle<Skeleton> m_spineAni;
  Ref<KeCharData> m_CharInfo;
  Handle<KeUICharacter> m_uiTab;
  List<Handle<KeUISIconItemMat>> m_listMatIcon;
  bool m_bIsItemSelect = false;
  int m_iItemMatId = 0;
  bool isBtnPressed = false;
  // The hold has sent, so the release that ends it is no tap.
  bool holdActed = false;
  Ref<KeTableCharShowData> m_TableCharShow;
  std::array<int, MAX_TRAINING_ITEM> m_iMatItemId{47, 48, 49, 50};
  CompositeDisposable shown;
};

}  // namespace kest
