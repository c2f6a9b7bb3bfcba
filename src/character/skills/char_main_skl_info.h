/*
 * Draws one skill through Init, after which the owner may pick a button and a number, and reports
 * clicks through callbacks that receive the skill id.
 */
#pragma once

#include <functional>

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"

namespace kest {

class Text;

// The kind of button SetButton may show; None hides them all.
enum class ECharMainSklInfoBtnType { None = 0, Upgrade = 1, Equip = 2, MoveUp = 3 };

// One of the daughter's skills, with the one button its place calls for and, in a set, its use number.
class KeUISCharMainSklInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // iReqLv is displayed only when bLock is true, so callers with an open skill pass 0.
  void Init(Ref<KeTableSklActData> tableSklAct, int iSklLv, int iReqLv, bool bLock);
  void Init(Ref<KeTableSklPasData> tableSklPas, int iSklLv, bool bLock);
  // bOffDis matters only for Equip with bShow false, where true hides the disabled look too.
  void SetButton(ECharMainSklInfoBtnType eType, bool bShow, bool bOffDis);
  void SetEquipNum(int iNum);
  int SkillId() const;
  // Replaces the earlier callback. It survives a new Init and lasts until PutAsset.
  void EventOnBtnUpgrade(std::function<void(int)> callback) { m_onBtnUpgrade = std::move(callback); }
  void EventOnBtnEquip(std::function<void(int)> callback) { m_onBtnEquip = std::move(callback); }
  void EventOnBtnMoveUp(std::function<void(int)> callback) { m_onBtnMoveUp = std::move(callback); }
  void OnBtnUpgrade();
  void OnBtnEquip();
  void OnBtnMoveUp();
  void PutAsset() override;

 private:
  void HideExtras();
  void Invoke(const std::function<void(int)>& callback) const;

  Handle<Node> m_trIconRoot;
  Handle<Text> m_txName;
  Handle<Text> m_txReqMana;
  Handle<Text> m_txReqLevel;
  Handle<Text> m_txDesc;
  Handle<Node> m_goBtnUpgrade;
  Handle<Node> m_goBtnEquip;
  Handle<Node> m_goBtnEquipDis;
  Handle<Node> m_goBtnMoveUp;
  Handle<Node> m_goEquipNumRoot;
  Handle<Text> m_txEquipNum;
  // Source of the id passed on a click; null until the first active skill is shown.
  Ref<KeTableSklActData> m_tableSklAct;
  bool m_bLock = false;
  // Place in the set counted from 1, or 0 for no number.
  int m_iEquipNum = 0;
  int m_iSklLv = 0;
  std::function<void(int)> m_onBtnUpgrade;
  std::function<void(int)> m_onBtnEquip;
  std::function<void(int)> m_onBtnMoveUp;
};

}  // namespace kest
