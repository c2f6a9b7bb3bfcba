#pragma once

#include "engine/async/disposable.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUITooltip_Interaction;

// What both presentations of a character say: the show row's obtain voice, and the speech bubble made under `owner`
// on first use. The first answers the voice's line, or 0 when the row has none.
int PlayObtainVoice(int showId);
void StartPresentationTalk(Handle<Node> owner, Handle<Node>& bubble, Handle<KeUITooltip_Interaction>& tooltip,
                           int talkId, float seconds);

class Image;
class KeUISShare;
class KeUITooltip_Interaction;

// A newly obtained character, full screen (the "Gacha/GetChar" window): figure, grade, name, attribute, job, skills,
// stars, its greeting, and a share whose first use pays. Only KeUIUtils::GetCharPrefab opens it.
class KeUIGacha : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUIGacha> Init(int argCharID);
  void SetGachaLayer(bool isGacha) { isGachaLayer = isGacha; }
  void PlaySoundAndTalk(int charId);
  void Refresh() override {}

  void OnClickAttr();
  void OnClickJobType();
  void OnClickSkill();
  void OnBtnClose() { Close(); }

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void LoadSpine();
  void SetGradeGroup();
  void SetTitle();
  void SetStar();
  void SetSkills();
  void SetShare();
  void StopInteraction();
  void StartTalk(int talkId, float seconds);
  Routine PlayStarEffect();
  Routine PlayFadeInEffect();
  void SetUISharePrepare();
  void SetUIShareComplete();
  void SetUIShareCancel();
  Task<> SnsRewardAsync(int charId);
  EUIOpenType TooltipLayer() const;

  Handle<Node> trSpine;
  Handle<Node> trStarLv;
  // One of each for every grade, lowest first.
  List<Handle<Node>> goGradeEffects;
  List<Handle<Node>> goGradeTitles;
  Handle<Node> goTitle;
  Handle<Image> imgAttr;
  Handle<Image> imgJobType;
  List<Handle<Image>> imgSkillList;
  Handle<Node> goBottom;
  Handle<Node> goConfirm;
  Handle<KeUISShare> keUISShare;
  Handle<Node> effectFadeIn;
  Handle<KeUITooltip_Interaction> m_UItooltip;
  Handle<Node> m_goTooltip;
  int charID = 0;
  Ref<KeTableCharacterData> tableChar;
  bool isGachaLayer = false;
  static constexpr int sortingOrder = 300;
};

}  // namespace kest
