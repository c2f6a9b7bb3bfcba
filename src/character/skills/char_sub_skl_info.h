#pragma once

#include <functional>

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"

namespace kest {

class Image;
class Text;

// One skill of a sub-character, with its values at the given level. Locked skills say at which awakening they open.
class KeUISCharSubSklInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableSklPasData> tableSklPas, int skillLv, int iReqAwakenLv, bool m_bLock);
  void Init(Ref<KeTableSklActData> tableSklAct, int skillLv, int iReqAwakenLv, bool m_bLock, bool isNoUpgrade);
  int Skill_ID() const { return skillTableId; }
  void EventOnBtnUpgrade(std::function<void(int)> callback) { m_onBtnUpgrade = std::move(callback); }
  void OnBtnUpgrade();
  void PutAsset() override;

 private:
  void SetLock(bool isLocked, int iReqAwakenLv);
  void ShowMana(bool visible);

  Handle<Node> m_trIconRoot;
  Handle<Text> m_txName;
  Handle<Text> m_txReqMana;
  Handle<Text> m_txReqAwaken;
  Handle<Text> m_txDesc;
  Handle<Node> m_goBtnUpgrade;
  std::function<void(int)> m_onBtnUpgrade;
  int skillTableId = 0;
};

// A skill as a job offers it: passives at their first level, actives with the level they need.
class KeUISCharSklInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableSklPasData> tableSklPas);
  void Init(Ref<KeTableSklActData> tableSklAct, int iReqLv);

 private:
  Handle<Text> m_txName;
  Handle<Node> m_goPasSklCap;
  Handle<Text> m_txReqLv;
  Handle<Text> m_txDesc;
  Handle<Image> m_imgIcon;
};

// The values in a skill's description at a level, as the player reads them.
List<std::string> PassiveSkillValues(const KeTableSklPasData& row, int skillLv);
List<std::string> ActiveSkillValues(const KeTableSklActData& row, int skillLv);
int ActiveSkillMana(const KeTableSklActData& row, int skillLv);

}  // namespace kest
