/*
 * Fills the bag's grids and the display around the equipment one. Each setter stores its items in
 * a member list, orders them and calls Show, which leaves the grid a pointer to that member for
 * filling cells later. Equipment differs: its items come from the caller, so that a filter can
 * narrow them, and each fill also redraws the slot counter, the filter mark and the worn pieces.
 * Filter results and bought slots are passed to the enclosing KeUIInvenMain, which is asked to
 * refresh.
 */
#include "items/inventory/sub_inven.h"

#include <algorithm>
#include <tuple>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/base/sort.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_item_equip.h"
#include "items/icons/icon_stacks.h"
#include "items/inventory/equip_filter.h"
#include "items/inventory/inven_main.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "net/api_server.h"
#include "protocol/character_item/inventory.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/purchase/buy_alert.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextHeldOfSize = 2000132;
constexpr int kTextSlotsAtMost = 2000183;
constexpr int kTextExtendSlots = 2000167;
constexpr int kTextWornPower = 9120030;

template <class Row>
int GradeOf(const Ref<Row>& row) {
  return row ? static_cast<int>(row->Grade) : 0;
}

// The stacks of one holder, as they stand.
List<Ref<KeStackableItemData>> Copy(const KeStackableData& data) { return data.Items; }

}  // namespace

KEST_REGISTER(KeUISInvenList, KeAssetUI) {
  KEST_FIELDS(m_Scv, trEmpty);
  KEST_OPTIONAL_FIELDS(scvEffect);
  KEST_HANDLERS(OnBtnClose);
}
KEST_REGISTER(KeUISInvenItemEquip, KeUISInvenList) {
  KEST_FIELDS(m_SlotCount, m_imgFilterOn, m_trWornRoot, m_txWornPower);
  KEST_HANDLERS(OnBtnAddSlot, OnBtnItemFilter, OnBtnItemGradeSell, OnBtnDieCase);
}
KEST_REGISTER(KeUISInvenItemMat, KeUISInvenList) {}
KEST_REGISTER(KeUISInvenItemJewel, KeUISInvenList) {}
KEST_REGISTER(KeUISInvenItemPieceEquip, KeUISInvenList) { KEST_HANDLERS(OnBtnGradeSell); }
KEST_REGISTER(KeUISInvenItemPieceChar, KeUISInvenList) { KEST_HANDLERS(OnBtnItemGradeSell); }

// Can be defined in this source file because the calls that instantiate it are here too. The
// caller must pass a member list, not a temporary, since the grid goes on reading it after the
// return.
template <class Cell, class Item, class Fill>
void KeUISInvenList::Show(const List<Ref<Item>>& items, bool bReset, Fill fill) {
  trEmpty->SetActive(items.empty());
  if (items.empty()) {
    // An empty list also puts the scroll back to the top, even without bReset, and skips the entry
    // effect.
    m_Scv->SetScroll(0);
    return m_Scv->ClearCells();
  }
  // The list is the owner's field, which lives as long as the cells.
  const List<Ref<Item>>* shown = &items;
  m_Scv->SetItems(
      items.Count(),
      [shown, fill](int index, Handle<Node> cell) {
        const Handle<Cell> icon = cell->Get<Cell>();
        // The pointer sees the list as it is when a cell is filled, which can be shorter than the
        // count given to SetItems; the bound test covers that.
        if (icon && index < shown->Count()) fill(*icon, (*shown)[index]);
      },
      bReset);
  if (bReset && scvEffect) scvEffect->Play();
}

void KeUISInvenList::OnBtnClose() { KeGameStateManager::Instance().ChangeState(EGameState::Home); }

namespace {

// Best first: the most jewels, enchantment, options and blessings, then the highest level and grade.
auto SortKey(const KeEquipItemData& item) {
  const auto row = Tables().ItemEquip()[item.Id];
  // Negated values turn the ascending tuple order into biggest first: with equal jewels, enchant 5
  // gives -5 and comes before enchant 3 with -3. A later entry matters only when all earlier ones
  // are equal. A missing row gives 0 for level and grade.
  return std::tuple(-item.Jewels.Count(), -item.Enchant, -item.Options.Count(), -item.GodOption1, -item.GodOption2,
                    row ? -row->Lv : 0, row ? -row->Grade : 0);
}

}  // namespace

bool KeUISInvenItemEquip::Before(const KeEquipItemData& a, const KeEquipItemData& b) { return SortKey(a) < SortKey(b); }

// The given list must not be the one from Shown(), which is emptied here before the items are
// read.
void KeUISInvenItemEquip::SetItemEquipData(const List<Ref<KeEquipItemData>>& listItemEqu, bool bReset) {
  m_ListItemEquip.clear();
  for (const auto& item : listItemEqu) {
    // A CharId below 1 means that nobody wears the piece; those the main character wears appear
    // through ShowWorn.
    if (item && item->CharId < 1) m_ListItemEquip.push_back(item);
  }
  // Pieces alike keep the order they came in, so that none moves when another changes.
  StableSort(m_ListItemEquip, [](const auto& a, const auto& b) { return Before(*a, *b); });
  Show<KeUISIconItemEquip>(m_ListItemEquip, bReset, [](KeUISIconItemEquip& icon, const Ref<KeEquipItemData>& item) {
    icon.SetItemEquip(item);
    icon.SetOnClick([&icon] { icon.OnBtnItemEqu(); });
  });
  SlotCount();
  SetFilter();
  ShowWorn();
}

void KeUISInvenItemEquip::ShowWorn() {
  KeAssetManager::Instance().PutAssetChild(m_trWornRoot);
  const auto wearer = Data().MainChar;
  // Without a main character the old icons are already put away, and the power text stays as it
  // was.
  if (!wearer) return;
  m_txWornPower->SetText(GetString(kTextWornPower, KeUIUtils::PlayerText(Data().User->DaughterName.Value()),
                                   ToNumberString(wearer->Parameters->battle_point)));
  // Null entries must go before the sort, which reads the slot of each element.
  auto worn = wearer->Equipments.Where([](const auto& slot) { return slot != nullptr; });
  std::ranges::sort(worn, [](const auto& a, const auto& b) { return a->slot < b->slot; });
  for (const auto& slot : worn) {
    const auto item = Data().Equip->Get(slot->equip_idx);
    const auto icon =
        item ? KeUIUtils::CreateItemCell<KeUISIconItemEquip>(m_trWornRoot, KeDefine::ITEM_ICON_EQUIP) : nullptr;
    if (!icon) continue;
    icon->SetItemEquip(item);
    icon->SetOnClick([item, id = wearer->CharId] { OpenEquipTooltip(item, id); });
  }
}

void KeUISInvenItemEquip::RefreshCells() { m_Scv->RefreshCells(); }

// Worn pieces are not in the list and so take no room: with 30 held and 6 of them worn, the text
// gets 24 beside the row's slots.
void KeUISInvenItemEquip::SlotCount() {
  const auto row = Tables().InvenEquSlot()[Data().User->EquipSlotId];
  if (!row) return;
  // Under a filter the counter counts what the filter shows.
  m_SlotCount->SetText(GetString(kTextHeldOfSize, m_ListItemEquip.Count(), row->Slot));
}

// Clears just the button's own flag; the mark stays lit if the bag still has a filter.
void KeUISInvenItemEquip::InitFilter() {
  m_bIsFilter = false;
  SetFilter();
}

void KeUISInvenItemEquip::SetFilter() {
  const auto inven = GetNode()->GetInParents<KeUIInvenMain>(KeUIInvenMain::PartKey());
  if (!inven) return;
  m_imgFilterOn->SetActive(inven->IsEquipFilter() || m_bIsFilter);
}

void KeUISInvenItemEquip::OnBtnAddSlot() {
  const auto& slots = Tables().InvenEquSlot();
  const auto current = slots[Data().User->EquipSlotId];
  if (!current) return;
  // Takes the row ids to run from 1 without gaps, so that the last id equals the number of rows.
  if (current->Id == slots.Count()) {
    return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextSlotsAtMost), EMessageBox::Ok);
  }
  const auto next = slots[current->Id + 1];
  if (!next) return;
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  // With row 3 of 10 giving 60 slots and row 4 giving 70, the text gets 10 slots gained and 7
  // extensions left.
  alert->SetText(GetString(kTextExtendSlots, next->Slot - current->Slot, slots.Count() - current->Id));
  // The price of the step stands in the current row, not in the one it leads to.
  alert->SetCost(CostType::DiaFreeFirst, current->ReqDia);
  alert->SetOnConfirm(Guarded([this] { EquipSlotExtendAsync(); }));
}

Task<> KeUISInvenItemEquip::EquipSlotExtendAsync() {
  // Fetched before the wait: this list may be gone after it, so nothing past the co_await touches
  // its members.
  const Handle<KeUIInvenMain> bag = GetNode()->GetInParents<KeUIInvenMain>(KeUIInvenMain::PartKey());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(bag, EquipSlotExtendReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->change_list)->Apply();
  // Has to precede Refresh, because the counter looks up the room by this id.
  Data().User->SetEquipSlotId(res->equip_slot_id);
  // The room shows in the bag's count, which no event of the data tells.
  if (context.IsValid()) bag->Refresh();
}

void KeUISInvenItemEquip::OnBtnItemFilter() {
  m_bIsFilter = !m_bIsFilter;
  SetFilter();
  // The second press closes the filter window and leaves the current list alone.
  if (!m_bIsFilter) return KeUIManager::Instance().CloseIfOpen<KeUISItemEquipFilter>();
  const auto popup = KeUIManager::Instance().OpenPopup<KeUISItemEquipFilter>(KeDefine::UI_EQUIP_FILTER);
  const auto inven = GetNode()->GetInParents<KeUIInvenMain>(KeUIInvenMain::PartKey());
  if (!popup || !inven) return;
  // The exchange hands the reset request over once and clears it, so the next opening does not
  // reset again.
  popup->Init(std::exchange(inven->ResetFilter, false), [inven](std::optional<List<Ref<KeEquipItemData>>> pieces) {
    if (!inven) return;
    // No value means no filter, so the full list returns; a list that is present but empty is a
    // filter without a match.
    pieces ? inven->Refresh_ItemEquipFilfer(std::move(*pieces)) : inven->Refresh_ItemEquip();
    inven->InitFilter();
  });
}

void KeUISInvenItemEquip::OnBtnItemGradeSell() {
  KeUIManager::Instance().OpenPopup(KeDefine::UI_EQUIP_GRADESELL, KeUIManager::Instance().WindowOf<KeUIInvenMain>());
}

void KeUISInvenItemEquip::OnBtnDieCase() {
  KeUIManager::Instance().OpenPopup(KeDefine::UI_EQUIP_DIECAST, KeUIManager::Instance().WindowOf<KeUIInvenMain>());
}

void KeUISInvenItemMat::SetItemMatData(bool bReset) {
  // The sort works on a copy of the list, so the holder's own order stays.
  m_ListMatItem = Copy(*Data().Material);
  std::ranges::sort(m_ListMatItem, [](const auto& a, const auto& b) { return a->Id > b->Id; });
  Show<KeUISIconItemMat>(m_ListMatItem, bReset, [](KeUISIconItemMat& icon, const Ref<KeMaterialItemData>& item) {
    icon.SetItemMat(item, false);
    icon.SetOnClick([&icon] { icon.OnBtnItemMat(); });
  });
}

void KeUISInvenItemJewel::SetItemJewelData(bool bReset) {
  m_ListItemJewel = Copy(*Data().Jewel);
  // Level decides and the id breaks ties, both descending: level 5 with id 10 comes before level 4
  // with id 99.
  const auto key = [](const Ref<KeJewelItemData>& item) {
    const auto row = Tables().ItemJewel()[item->Id];
    return std::pair(row ? row->Lv : 0, item->Id);
  };
  std::ranges::sort(m_ListItemJewel, [&](const auto& a, const auto& b) { return key(a) > key(b); });
  Show<KeUISIconItemJewel>(m_ListItemJewel, bReset, [](KeUISIconItemJewel& icon, const Ref<KeJewelItemData>& item) {
    icon.SetItemJewel(item);
    icon.SetOnClick([&icon] { icon.OnBtnItemJewel(); });
  });
}

void KeUISInvenItemPieceEquip::SetItemPieceEquData(bool bReset) {
  m_ListPieceEqu = Copy(*Data().EquipPiece);
  // Grade decides and the id breaks ties, both from high to low.
  const auto key = [](const Ref<KeEquipPieceItemData>& item) {
    return std::pair(GradeOf(Tables().ItemPieceEquip()[item->Id]), item->Id);
  };
  std::ranges::sort(m_ListPieceEqu, [&](const auto& a, const auto& b) { return key(a) > key(b); });
  Show<KeUISIconItemEquipPiece>(m_ListPieceEqu, bReset,
                                [](KeUISIconItemEquipPiece& icon, const Ref<KeEquipPieceItemData>& item) {
                                  icon.SetItemPieceEqu(item, true);
                                  icon.SetOnClick([&icon] { icon.OnClickItemPieceEqu(); });
                                });
}

void KeUISInvenItemPieceEquip::OnBtnGradeSell() {
  KeUIManager::Instance().OpenPopup(KeDefine::UI_EQUIP_PIECE_GRADESELL,
                                    KeUIManager::Instance().WindowOf<KeUIInvenMain>());
}

// Higher grades first, and the lower id first within a grade.
void KeUISInvenItemPieceChar::SetItemPieceCharData(bool bReset) {
  m_ListPieceChar = Copy(*Data().CharPiece);
  // The piece's id doubles as the id of its character, whose row holds the grade.
  const auto grade = [](const Ref<KeCharPieceItemData>& item) { return GradeOf(Tables().Character()[item->Id]); };
  std::ranges::sort(m_ListPieceChar, [&](const auto& a, const auto& b) {
    // Ids 12 and 30 at grade 4 come in that order, and id 5 at grade 3 follows them.
    return grade(a) != grade(b) ? grade(a) > grade(b) : a->Id < b->Id;
  });
  Show<KeUISIconItemCharPiece>(m_ListPieceChar, bReset,
                               [](KeUISIconItemCharPiece& icon, const Ref<KeCharPieceItemData>& item) {
                                 icon.SetItemCharPiece(item);
                                 icon.SetOnClick([&icon] { icon.ShowCharPieceDecompose(); });
                               });
}

void KeUISInvenItemPieceChar::OnBtnItemGradeSell() {
  KeUIManager::Instance().OpenPopup(KeDefine::UI_CHAR_PIECE_GRADESELL,
                                    KeUIManager::Instance().WindowOf<KeUIInvenMain>());
}

}  // namespace kest
