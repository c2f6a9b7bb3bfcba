/*
 * Shows one of the bag's five lists at a time and decides what it is filled with. A data change
 * only raises a dirty flag through Refresh; Update then refills the current list without a reset,
 * while a change of tab refills it with one. The equipment list has two sources, the whole
 * holdings or a snapshot of filtered pieces, and m_bEquipFilter chooses between them. Sales reach
 * that list through the static DropSold, which looks up the open bag itself.
 */
#include "items/inventory/inven_main.h"

#include "core/states/game_state_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/scene/bindings.h"
#include "items/inventory/equip_filter.h"
#include "items/inventory/sub_inven.h"
#include "ui/utils/new_marks.h"
#include "ui/window/ui_manager.h"

namespace kest {

KEST_REGISTER(KeUIInvenMain, KeUIMain) {
  KEST_FIELDS(m_UISInvenItemEquip, m_UISInvenItemPieceChar, m_UISInvenItemPieceEquip, m_UISInvenItemJewel,
              m_UISInvenItemMat, m_TrSubInvenPos, m_TabEqu, m_TabMat, m_TabJewel, m_TabPieceEqu, m_TabPieceChar);
  KEST_HANDLERS(OnBtnTab, OnBtnClose);
}

void KeUIInvenMain::OnStart() {
  KeUIMain::OnStart();
  RefreshOn(Data().Events->ItemsChanged);
}

void KeUIInvenMain::Update() {
  if (!ViewIsDirty.Value()) return;
  // Cleared before the redraw, so that a change reported during it is kept for the next Update.
  ViewIsDirty.Set(false);
  // Runs whichever tab is open, because SetInven refills only the current list.
  m_UISInvenItemEquip->SlotCount();
  SetInven(false);
}

void KeUIInvenMain::OnSetupView() {
  // Only a bag without a tab starts on equipment; a tab chosen earlier is kept.
  if (m_ETab == EInvenTab::None) m_ETab = EInvenTab::Equip;
  SetTab();
  ResetFilter = true;
}

void KeUIInvenMain::OnBtnClose() { KeGameStateManager::Instance().ChangeState(EGameState::Home); }

void KeUIInvenMain::OnBtnTab(int tab) {
  const auto chosen = static_cast<EInvenTab>(tab);
  // A tap on the open tab is ignored, so its list is not refilled with a reset.
  if (chosen == m_ETab || chosen == EInvenTab::None) return;
  m_ETab = chosen;
  SetTab();
}

Handle<Node> KeUIInvenMain::TabButton(EInvenTab tab) const {
  switch (tab) {
    case EInvenTab::Equip: return m_TabEqu;
    case EInvenTab::Mat: return m_TabMat;
    case EInvenTab::Jewel: return m_TabJewel;
    case EInvenTab::PieceEquip: return m_TabPieceEqu;
    case EInvenTab::PieceChar: return m_TabPieceChar;
    case EInvenTab::None: break;
  }
  return nullptr;
}

void KeUIInvenMain::SetTab() {
  const std::pair<EInvenTab, Handle<Node>> lists[] = {{EInvenTab::Equip, m_UISInvenItemEquip->GetNode()},
                                                      {EInvenTab::Mat, m_UISInvenItemMat->GetNode()},
                                                      {EInvenTab::Jewel, m_UISInvenItemJewel->GetNode()},
                                                      {EInvenTab::PieceEquip, m_UISInvenItemPieceEquip->GetNode()},
                                                      {EInvenTab::PieceChar, m_UISInvenItemPieceChar->GetNode()}};
  for (const auto& [tab, list] : lists) {
    list->SetActive(tab == m_ETab);
    // The button is used without a null test because the table above never holds None, the one tab
    // that has no case of its own.
    if (const auto check = TabButton(tab)->Find("Check")) check->SetActive(tab == m_ETab);
  }
  SetInven(true);
}

void KeUIInvenMain::SetInven(bool bReset) {
  UpdateNewIcon();
  if (m_ETab != EInvenTab::Equip) {
    // The filter window concerns equipment only, so it is closed whenever another list is filled.
    InitFilter();
    switch (m_ETab) {
      case EInvenTab::Mat: return m_UISInvenItemMat->SetItemMatData(bReset);
      case EInvenTab::Jewel: return m_UISInvenItemJewel->SetItemJewelData(bReset);
      case EInvenTab::PieceEquip: return m_UISInvenItemPieceEquip->SetItemPieceEquData(bReset);
      case EInvenTab::PieceChar: return m_UISInvenItemPieceChar->SetItemPieceCharData(bReset);
      default: return;
    }
  }
  if (!m_bEquipFilter) return m_UISInvenItemEquip->SetItemEquipData(Data().Equip->Items, bReset);
  // The filter is a snapshot: what has left the bag since drops out, and nothing new joins it.
  List<Ref<KeEquipItemData>> still;
  for (const auto& entry : m_ListFilterItemEquip) {
    // Takes the piece now held under that Idx, not the stored reference. If 2 of 10 pieces are
    // gone, 8 are shown, while the snapshot itself keeps its 10 entries.
    if (const auto held = Data().Equip->Get(entry->Idx)) still.push_back(held);
  }
  m_UISInvenItemEquip->SetItemEquipData(still, bReset);
}

// A change set touches several holdings at once: the bag redraws once in the frame, however many come.
void KeUIInvenMain::Refresh() { ViewIsDirty.Set(true); }

void KeUIInvenMain::RefreshCells() { m_UISInvenItemEquip->RefreshCells(); }

void KeUIInvenMain::InitFilter() {
  KeUIManager::Instance().CloseIfOpen<KeUISItemEquipFilter>();
  m_UISInvenItemEquip->InitFilter();
}

void KeUIInvenMain::UpdateNewIcon() {
  if (const auto mark = m_TabPieceEqu->Find("New")) mark->SetActive(KeUIUtils::IsUnCompletedEquPiece());
}

void KeUIInvenMain::Refresh_ItemEquip() {
  m_bEquipFilter = false;
  m_ListFilterItemEquip.clear();
  m_UISInvenItemEquip->SetItemEquipData(Data().Equip->Items, true);
}

void KeUIInvenMain::Refresh_ItemEquipFilfer(List<Ref<KeEquipItemData>> list) {
  m_ListFilterItemEquip = std::move(list);
  // The flag, not the length of the list, marks a filter: a choice without pieces shows an empty
  // list instead of the whole bag.
  m_bEquipFilter = true;
  m_UISInvenItemEquip->SetItemEquipData(m_ListFilterItemEquip, true);
}

void KeUIInvenMain::Refresh_ItemEquipSell(const List<std::string>& soldIdx) {
  // Reads the holdings directly, so the changes must be applied before this is called.
  if (!m_bEquipFilter) return m_UISInvenItemEquip->SetItemEquipData(Data().Equip->Items, false);
  for (const std::string& idx : soldIdx) {
    const int at = m_ListFilterItemEquip.IndexWhere([&](const auto& item) { return item->Idx == idx; });
    // A sold piece outside the snapshot gives a negative index and is passed over, such as a grade
    // 5 piece while grade 3 is filtered.
    if (at >= 0) m_ListFilterItemEquip.RemoveAt(at);
  }
  m_UISInvenItemEquip->SetItemEquipData(m_ListFilterItemEquip, false);
}

void KeUIInvenMain::DropSold(const KeUserDataChangeset& changes) {
  const auto inven = KeUIManager::Instance().FindByClass<KeUIInvenMain>();
  // The answer to a sale can arrive after the player has left; without an open bag in the
  // inventory state there is no list to correct.
  if (!inven || KeGameStateManager::Instance().CurrentState() != EGameState::Inven) return;
  List<std::string> sold;
  for (const auto& change : changes.EquipChanges) {
    // A change without a Proto means that the piece is gone. Pieces that were merely altered carry
    // one and stay in the list.
    if (!change.Proto) sold.push_back(change.Idx);
  }
  inven->Refresh_ItemEquipSell(sold);
}

void KeUIInvenMain::DoEnd() {
  // With the flag down, the next opening starts from the whole equipment.
  m_bEquipFilter = false;
  InitFilter();
  m_ListFilterItemEquip.clear();
  SetActive(false);
}

}  // namespace kest
