#pragma once

#include <functional>

#include "assets/asset.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUISCharMainSklInfo;

// Edits a copy of one of the daughter's sets; nothing is kept until the server takes it.
class KeUICharMainSklEquip : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUICharMainSklEquip> Init(ActiveSkillSetType argSklType, Ref<KeTableSklSetData> argTableSklSet);
  void SetSklList(ActiveSkillSetType argSklType);
  void UpdateSklList();
  void OnBtnSklEqu(int iActSklId);
  void OnBtnSklEquRemove(int iActSklId);
  void OnBtnSklMoveUp(int iActSklId);
  // True when there is nothing to send.
  bool CheckExistSkillSet(bool isAllType) const;
  void OnBtnEquSklApply();
  void OnBtnEquSklApplyAll();
  const List<int>& WorkingSet() const { return m_listEquSkl; }

 private:
  void OnStart() override;
  void OnSetupView() override { UpdateSklList(); }
  Task<> UpdateActSkillSetAsync();
  Task<> UpdateActSkillSetAllTypeAsync();
  void OnBtnClose() { Close(); }

  Handle<Node> m_trSklEquipRoot;
  Handle<Node> m_trSklNotEquipRoot;
  ActiveSkillSetType sklType{};
  Ref<KeTableSklSetData> tableSklSet;
  List<int> m_listEquSkl;
};

// A filled slot of the editor: the skill, its place, and the buttons to move it up or take it out.
class KeUISCharMainSklEquEdit : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(int iSklId, int iSklLv, int iNum, std::function<void(int)> onBtnMoveUp,
            std::function<void(int)> onBtnRemove);
  void OnBtnSklRemove();

 private:
  Handle<Node> m_trUiSklInfoRoot;
  int m_iSklId = 0;
  std::function<void(int)> m_onBtnRemove;
  Handle<KeUISCharMainSklInfo> m_uiSklInfo;
};

}  // namespace kest
