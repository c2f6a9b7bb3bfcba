#pragma once

#include <string>

#include "core/states/start_values.h"
#include "data/fwd.h"
#include "engine/async/observable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class KeUISInvenItemEquip;
class KeUISInvenItemMat;
class KeUISInvenItemJewel;
class KeUISInvenItemPieceEquip;
class KeUISInvenItemPieceChar;

// The bag: five tabs, one list of holdings each. Item windows opened over it call back after their requests.
class KeUIInvenMain : public KeUIMain {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISInvenItemEquip;
  static LookupKey<KeUIInvenMain> PartKey() { return {}; }

 public:
  // Before the window opens; without one, the last tab shown comes back.
  void SetStartTab(EInvenTab tab) { m_ETab = tab; }
  EInvenTab CurrentTab() const { return m_ETab; }

  void Refresh() override;
  void RefreshCells();
  void InitFilter();
  void UpdateNewIcon();
  void SetInven(bool bReset);

  // The filtered equipment list, and what a sale or another window does to it.
  void Refresh_ItemEquip();
  void Refresh_ItemEquipFilfer(List<Ref<KeEquipItemData>> list);
  void Refresh_ItemEquipSell(const List<std::string>& soldIdx);
  // Takes the pieces that a sale's changes took away out of the bag's list, while the bag is the screen.
  static void DropSold(const KeUserDataChangeset& changes);
  bool IsEquipFilter() const { return m_bEquipFilter; }

  void DoEnd() override;

  // Set on every opening, and taken by the filter popup when it opens.
  bool ResetFilter = false;
  ReactiveProperty<bool> ViewIsDirty;

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void Update() override;

  void OnBtnTab(int tab);
  void OnBtnClose();
  void SetTab();
  Handle<Node> TabButton(EInvenTab tab) const;

  Handle<KeUISInvenItemEquip> m_UISInvenItemEquip;
  Handle<KeUISInvenItemPieceChar> m_UISInvenItemPieceChar;
  Handle<KeUISInvenItemPieceEquip> m_UISInvenItemPieceEquip;
  Handle<KeUISInvenItemJewel> m_UISInvenItemJewel;
  Handle<KeUISInvenItemMat> m_UISInvenItemMat;
  Handle<Node> m_TrSubInvenPos;
  Handle<Node> m_TabEqu;
  Handle<Node> m_TabMat;
  Handle<Node> m_TabJewel;
  Handle<Node> m_TabPieceEqu;
  Handle<Node> m_TabPieceChar;

  EInvenTab m_ETab = EInvenTab::None;
  bool m_bEquipFilter = false;
  List<Ref<KeEquipItemData>> m_ListFilterItemEquip;
};

}  // namespace kest
