/*
 * Draws the four jewel sockets of one piece, and the popup list of jewels that may go into one of
 * them. OnSetupView turns the piece's Jewels into m_JewelSlot and then hands each entry to a
 * socket cell. When items change while the window is open, or an updated piece comes in, Redraw
 * runs Init and Refresh so that the sockets follow the data. The list window gets its allowed
 * jewel types, piece and socket through SetEquJewelList, which gathers, sorts and shows the user's
 * matching stacks.
 */
#include "items/growth/equip_jewel.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/data_events.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/shortcuts.h"

namespace kest {
namespace {

std::string StatusNameOf(int statusId) {
  const auto row = Tables().Status()[statusId];
  return row ? GetString(row->Name) : "";
}

}  // namespace

KEST_REGISTER(KeUITooltip_ItemEquipJewel, KeUITooltip_ItemEquipBase) {
  KEST_FIELDS(m_trJewelSlotPos, m_txGold, m_txReqMatCount);
  KEST_HANDLERS(OnClickShortCut, Close);
}
KEST_REGISTER(KeUITooltip_ItemEquipJewelList, KeUIWindow) {
  KEST_FIELDS(m_ScvEquJewel, trEmpty, m_txDesc);
  KEST_HANDLERS(Close);
}

Handle<KeUITooltip_ItemEquipJewel> KeUITooltip_ItemEquipJewel::Init(Ref<KeEquipItemData> Equip,
                                                                    List<Ref<KeEquipItemData>> listEquipChar) {
  ItemEquipTables(Equip);
  m_ListEquipChar = std::move(listEquipChar);
  // Jewels has one entry per opened socket, so its length is the number open.
  m_iUsedOpenSlot = m_Equip ? m_Equip->Jewels.Count() : 0;
  return Handle<KeUITooltip_ItemEquipJewel>(this);
}

// A jewel put in, taken out or composed from the popups above changes the piece; it is drawn again once the whole
// change is in.
void KeUITooltip_ItemEquipJewel::OnStart() {
  KeUITooltip_ItemEquipBase::OnStart();
  Data().Events->ItemsChanged.Subscribe(this, [this] {
    // m_Equip is read when the late update runs, not when the event fires, so the piece held by
    // then is drawn.
    if (IsOpened()) RunOnLateUpdate([this] { Redraw(m_Equip); });
  });
}

void KeUITooltip_ItemEquipJewel::OnSetupView() {
  if (!m_Equip || !m_tableItemEquip) return;
  ItemEquipInfo();
  // Must come before SetJewelSlot, which reads m_JewelSlot.
  SetJewelSlotData();
  SetJewelSlot();
  SubscribeUntilUnload(Data().User->GoldTotal, [this](std::int64_t gold) { m_txGold->SetText(ToNumberString(gold)); });
  // The value passed in is ignored; it only tells that materials changed, and the count is read
  // afresh.
  SubscribeUntilUnload(Data().Material->UpdatedAt, [this](auto) {
    const int material = KeTableManager::Instance().GameConstant()->JewelSlotMatitemId;
    m_txReqMatCount->SetText(ToNumberString(Data().Material->GetCount(material)));
  });
  KeUIWindow::OnSetupView();
}

void KeUITooltip_ItemEquipJewel::SetJewelSlotData() {
  // All sockets start locked, and the loop below changes those that Jewels covers. With Jewels
  // {301, 0}, socket 0 holds jewel 301, socket 1 is empty, and 2 and 3 stay locked.
  for (int i = 0; i < kSlots; ++i) m_JewelSlot[i] = {.m_EJewelState = EJewelState::Lock, .m_iJewelID = 0, .m_iSlot = i};
  // Sockets past the fourth are the server's mistake, and are not shown.
  for (int i = 0; i < std::min(m_Equip->Jewels.Count(), kSlots); ++i) {
    const int entry = m_Equip->Jewels[i];
    m_JewelSlot[i].m_EJewelState = entry < 1 ? EJewelState::Empty : EJewelState::EquipJewel;
    m_JewelSlot[i].m_iJewelID = entry < 1 ? 0 : entry;
  }
}

void KeUITooltip_ItemEquipJewel::SetJewelSlot() {
  for (int i = 0; i < kSlots; ++i) {
    // Cells are made once and then reused by index. A cell that cannot be had ends the loop, and a
    // later call tries again from that index.
    if (i >= m_goJewelSlot.Count()) {
      const auto cell = KeAssetManager::Instance().GetAsset<KeUISTooltip_ItemEquipJewelSlot>(
          EAssetType::UI, KeDefine::UI_TOOLTIP_ITEM_EQUIP_JEWELSLOT, m_trJewelSlotPos);
      if (!cell) return;
      m_goJewelSlot.push_back(cell->GetNode());
    }
    if (const auto slot = m_goJewelSlot[i]->Get<KeUISTooltip_ItemEquipJewelSlot>()) {
      slot->SetEquip(m_Equip);
      slot->InitJewelSlot(m_JewelSlot[i], this);
    }
  }
}

// Strikes out the types already worn in the other sockets. Socket iSlot is passed over so that its
// own type stays on offer: with types {1, 2, 3}, type 2 in socket 0 and type 3 in socket 1, iSlot
// 1 leaves {1, 3}.
void KeUITooltip_ItemEquipJewel::RemoveOverLabJewelType(List<int>& ListUsedJewelType, int iSlot) const {
  for (const auto& slot : m_JewelSlot) {
    if (slot.m_EJewelState != EJewelState::EquipJewel || slot.m_iSlot == iSlot) continue;
    if (const auto row = Tables().ItemJewel()[slot.m_iJewelID]) std::erase(ListUsedJewelType, row->Type);
  }
}

void KeUITooltip_ItemEquipJewel::UpdateOnJewelSlotOpen(Ref<KeEquipItemData> updated) { Redraw(std::move(updated)); }
void KeUITooltip_ItemEquipJewel::UpdateOnJewelUnequip(Ref<KeEquipItemData> updated) { Redraw(std::move(updated)); }

void KeUITooltip_ItemEquipJewel::Redraw(Ref<KeEquipItemData> updated) {
  // A null piece leaves the window as it is. Otherwise Init has to put the piece in place before
  // Refresh.
  if (!updated) return;
  Init(updated, m_ListEquipChar);
  Refresh();
}

void KeUITooltip_ItemEquipJewel::OnClickShortCut() {
  KeUIUtils::OpenShortcut(ItemMethodType::Material, Tables().ItemMat().GetIdByType(ItemMatType::JEWEL_SLOT_OPEN));
}

void KeUITooltip_ItemEquipJewelList::SetEquJewelList(List<int> listJewelType, Ref<KeEquipItemData> Equip, int iSlot) {
  m_iSlot = iSlot;
  m_Equip = std::move(Equip);
  m_ListUsedItemJewel.clear();
  for (const auto& stack : Data().Jewel->Items) {
    const auto row = Tables().ItemJewel()[stack->Id];
    if (!row) continue;
    // A stack is listed once for each time its type occurs in listJewelType, and not at all when
    // the type is absent.
    const auto times = std::ranges::count(listJewelType, row->Type);
    for (int i = 0; i < times; ++i) m_ListUsedItemJewel.push_back(stack);
  }
  SortItemJewel();
  SetScvEquJewel();
  SetDesc(listJewelType);
}

void KeUITooltip_ItemEquipJewelList::SortItemJewel() {
  const auto key = [](const Ref<KeJewelItemData>& stack) {
    const auto row = Tables().ItemJewel()[stack->Id];
    // Highest level first, and the higher id first among equal levels: level 5 id 12 comes before
    // level 5 id 9.
    return std::pair{row ? row->Lv : 0, stack->Id};
  };
  std::ranges::sort(m_ListUsedItemJewel, [&](const auto& a, const auto& b) { return key(a) > key(b); });
}

void KeUITooltip_ItemEquipJewelList::SetScvEquJewel() {
  trEmpty->SetActive(m_ListUsedItemJewel.empty());
  if (m_ListUsedItemJewel.empty()) {
    m_ScvEquJewel->SetScroll(0);
    return m_ScvEquJewel->ClearCells();
  }
  m_ScvEquJewel->SetItems(m_ListUsedItemJewel.Count(),
                          Guarded([this](int index, Handle<Node> cell) { OnUpdateEquJewel(index, cell); }));
}

void KeUITooltip_ItemEquipJewelList::SetDesc(const List<int>& listJewelType) {
  std::string names;
  for (const int type : listJewelType) {
    const auto row = Tables().ItemJewelType()[type];
    if (!names.empty()) names += ", ";
    names += row ? StatusNameOf(row->Stat) : "";
  }
  m_txDesc->SetText(names);
}

void KeUITooltip_ItemEquipJewelList::OnUpdateEquJewel(int iIndex, Handle<Node> go) {
  const auto cell = go->Get<KeUISTooltip_ItemEquipJewel>();
  // An index outside the list is ignored, and the cell is left as it was.
  if (!cell || iIndex < 0 || iIndex >= m_ListUsedItemJewel.Count()) return;
  cell->SetIcon(m_ListUsedItemJewel[iIndex], m_Equip, m_iSlot);
}

}  // namespace kest
