#pragma once

#include "data/fwd.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUISIconItemMat;
class Text;

// A held material: what it is, and the buttons that use it by its kind.
class KeUITooltip_ItemMat : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetTooltip(Ref<KeMaterialItemData> materialProto);
  void Refresh() override;

 protected:
  void OnStart() override;

 private:
  void SetUseFuncBtn();
  void OnBtnUsedFunc1();
  void OnBtnUsedFunc2();
  void OnBtnSell();
  void OnBtnCompose();
  // Opens a window in place of this one, given the material's row where it takes one.
  Handle<KeUIWindow> OpenInstead(std::string_view path);
  void CheckRandReward(int iRwdCount);
  Task<> UseMatRandRewardAsync(int materialId, int count);

  Handle<Text> m_txItemName;
  Handle<Text> m_txItemDesc;
  Handle<Text> m_txUseDesc;
  Handle<Node> m_trIconPos;
  List<Handle<Node>> m_usedFuncBtn;
  Handle<Node> btnSell;
  Handle<Node> btnCompose;
  List<Handle<Text>> m_txRwdCount;

  Ref<KeMaterialItemData> m_ItemMatData;
  Ref<KeTableItemMatData> m_tableItemMat;
  bool m_canCompose = false;
  int m_iCount = 0;
  Handle<KeUISIconItemMat> m_IconMat;
};

// Where an item can be found: up to four shortcuts to the places that give it.
class KeUITooltip_ItemMethod : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetTooltip(Ref<KeTableItemMethodData> itemInfo, int param2);
  void SetCharPieceTooltip(Ref<KeTableItemMethodData> itemInfo, Ref<KeTableItemPieceCharData> pieceData);
  void SetTitle(const std::string& title);
  void SetDesc(const std::string& desc);

 protected:
  void OnStart() override;

 private:
  Handle<KeUISIconItemMat> NewIcon();
  void SetShortCutItem(int param);

  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
  Handle<Text> m_txDesc2;
  Handle<Node> m_trIconPos;
  Handle<Node> m_trItemRoot;
  Ref<KeTableItemMethodData> m_ItemInfo;
  Handle<KeUISIconItemMat> m_IconMat;
};

// Opens the tooltip of a held material, above the bag when it is open.
void OpenMaterialTooltip(Ref<KeMaterialItemData> stack);

}  // namespace kest
