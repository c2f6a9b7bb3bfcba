#pragma once

#include "data/fwd.h"
#include "engine/async/cancellation.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUIMessageLine;
class KeUITooltip_Interaction;
class Text;

// Celebrates a new level (the notice KeDefine::UI_CHAR_LEVELUP). It applies the level changes itself, at the moment it
// shows them, so whoever opens it must not.
class KeUILevelUp : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // The change sets hold the gifts for the level and for a new age. They are applied already, and may be null.
  void Init(int newLv, const List<Ref<LevelChangeBaseProto>>& levelChangeList = {},
            Ref<KeUserDataChangeset> levelChangeset = nullptr, Ref<KeUserDataChangeset> ageChangeset = nullptr);

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnUnload() override;
  void OnClosed();
  void LoadCharacter();
  Task<> Reveal(CancellationToken token);
  Ref<CharParamProto> NewParameters() const;
  void ApplyLevel();

  Handle<Node> trCharRoot;
  Handle<Text> m_txUpLv;
  Handle<Node> m_goConfirmBtn;
  Handle<Node> m_trItemRoot;
  Handle<KeUITooltip_Interaction> m_UItooltip;

  int newLevel = 0;
  // Her level before this notice's changes, to tell an age that many levels at once passed.
  int levelBefore = 0;
  // Empty once they are applied.
  List<Ref<LevelChangeBaseProto>> m_LevelChangeProto;
  List<Ref<RwdItemProto>> m_LevelReward;
  Ref<KeUserDataChangeset> m_AgeRwdChangeset;
  Handle<Node> goChar;
  // The stat lines it drew, while they show, and what they compare.
  Handle<KeUIMessageLine> statLines;
  Ref<CharParamProto> statsBefore;
  Ref<CharParamProto> statsAfter;
  CancellationSource revealing;
  // When it last closed, so that a notice opened over itself is told from one opened again later.
  std::int64_t closedInFrame = -1;
};

}  // namespace kest
