// What an awakening gave: the stats before and after, the skill that opened, and the features that it opened.
#pragma once

#include "engine/async/routine.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUISIconCharParty;
class Text;

// The announcement of a feature that the new awaken level opens.
class KeUICharAwakenSubPopup : public Component {
  KEST_COMPONENT;

 public:
  // Returns how long its animation plays.
  float Show(int titleId, int descId, int iconId);
  float GetAnimPlayLength() const;

 private:
  Handle<Image> _icon;
  Handle<Text> _title;
  Handle<Text> _descript;
};

class KeUICharAwakenResult : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(int charId, int awakenLvl, Ref<CharParamProto> PrevParam, Ref<CharParamProto> CurrParam, int skillActId,
            int skillPasId);
  void OnBtnBg();
  bool ProcessSelfBackNavigation() override;
  void OnSkillAnimComplete() { _finishedSkillAnim = true; }

  bool IsClosable() const { return m_bIsCloasable; }

 protected:
  void OnStart() override;

 private:
  Handle<Node> CreateCharIcon(const Handle<Node>& parent, int charId);
  static void SetChangeInfo(const Handle<Node>& target, int nameId, float prevValue, float currValue);
  static void ActiveChangeInfo(bool active, const Handle<Node>& target);
  static void PlayArrowAnim(const Handle<Node>& target);
  static void StopArrowAnim(const Handle<Node>& target);
  void ShowSkillInfo();
  float ShowReforgeAnim();
  float ShowStatTreeAnim();
  Routine CoClosable();
  Routine CoReveal();

  Handle<Node> m_goNewSkill;
  Handle<Node> m_trChanges;
  bool m_bIsCloasable = false;
  int m_iCharId = 0;
  int m_skillActId = 0;
  int m_skillPasId = 0;
  Handle<Node> m_trCharIcon;
  Handle<KeUISIconCharParty> m_charIcon;
  Handle<KeUICharAwakenSubPopup> m_subPopupAnim;
  bool _showReforge = false;
  bool _showStatTree = false;
  bool _finishedSkillAnim = false;
};

}  // namespace kest
