#pragma once

#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/core/enums.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeCharData;
class Text;
class Toggle;

// The daughter's set of that kind of battle: the siege set for other players, the special one for bosses, else
// the normal one.
List<int>& SkillSetOf(KeCharData& character, ActiveSkillSetType type);

// The daughter's skills, one battle kind's set to a tab, with the way to edit a set, upgrade a skill or reset all.
class KeUICharMainSkl : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetSkillInfo(ActiveSkillSetType eSklType);
  void Refresh() override { SetSkillInfo(m_eSklSetType); }
  void OnBtnSklNormal(bool isOn);
  void OnBtnSklSpecial(bool isOn);
  void OnBtnSklSiege(bool isOn);
  void OnBtnSklUpgrade(int iSklActId);
  void OnBtnSklEquEdit();
  void OnBtnSklInitPreview();
  void OnBtnInitReq();
  void SklInit();
  ActiveSkillSetType ShownSet() const { return m_eSklSetType; }

 private:
  void OnSetupView() override;
  void AddPassives(const KeCharData& main);
  void AddEquipped(const KeCharData& main, const List<int>& set);
  void AddOthers(const KeCharData& main, const List<int>& set, int job);
  Task<> MainCharSklResetPreviewAsync();
  Task<> MainCharSklResetAsync();
  void OnBtnClose() { Close(); }

  Handle<Text> m_txName;
  Handle<Node> m_trSklPasRoot;
  Handle<Node> m_trSklActEquRoot;
  Handle<Node> m_trSklActNotEquRoot;
  Handle<Toggle> m_tgNormal;
  Handle<Toggle> m_tgSpecial;
  Handle<Toggle> m_tgSiege;
  Handle<Text> m_txSklInitBtn;
  Ref<KeTableSklSetData> m_tableSklSet;
  ActiveSkillSetType m_eSklSetType = ActiveSkillSetType::Normal;
};

}  // namespace kest
