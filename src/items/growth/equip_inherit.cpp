/*
 * Shows a piece beside the target chosen to pair with it, and runs the popup list that the target
 * is picked from. OnBtnTargetList opens the list and hands it a callback, then hides its own
 * window. The list filters the user's equipment through CandidatesFor, sorts it and fills its
 * cells; Choose passes a picked piece back through the callback to SetTargetEquip and closes the
 * list.
 */
#include "items/growth/equip_inherit.h"

#include <algorithm>
#include <tuple>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "engine/scene/bindings.h"
#include "items/equip/item_equip_opt_reset.h"
#include "tables/catalogue/item_tables.h"
#include "ui/scroll/sc_view.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

bool HasGodOption(const KeEquipItemData& equip) { return equip.GodOption1 != 0 || equip.GodOption2 != 0; }

}  // namespace

KEST_REGISTER(KeUITooltip_ItemEquipInherit, KeUITooltip_ItemEquipBase) {
  KEST_FIELDS(m_trTragetPos, trNoTarget, m_EquipOptReset);
  KEST_HANDLERS(OnBtnTargetList, Close);
}

Handle<KeUITooltip_ItemEquipInherit> KeUITooltip_ItemEquipInherit::Init(Ref<KeEquipItemData> equip,
                                                                        List<Ref<KeEquipItemData>> listEquipChar) {
  m_ListEquipChar = std::move(listEquipChar);
  ItemEquipTables(equip);
  return Handle<KeUITooltip_ItemEquipInherit>(this);
}

void KeUITooltip_ItemEquipInherit::OnSetupView() {
  if (!m_Equip || !m_tableItemEquip) return;
  ItemEquipInfo();
  m_EquipOptReset->SetItemEquipOptReset(m_Equip, m_tableItemEquipType);
  // Each setup starts without a target, so a choice made earlier does not carry over.
  SetTargetEquip(nullptr);
  KeUIWindow::OnSetupView();
}

void KeUITooltip_ItemEquipInherit::SetTargetEquip(Ref<KeEquipItemData> targetEquip) {
  m_TargetEquip = targetEquip;
  // The old panel is given back before another is asked for, and the handle is cleared so that
  // none is left over when the target is null or the asset cannot be had.
  if (m_uiTargetEquipInfo) m_uiTargetEquipInfo->PutAsset();
  m_uiTargetEquipInfo = nullptr;
  trNoTarget->SetActive(!targetEquip);
  if (!targetEquip) return;
  m_uiTargetEquipInfo = KeAssetManager::Instance().GetAsset<KeUISTooltip_ItemEquipInfo>(
      EAssetType::UI, KeDefine::UI_ITEM_EQUIP_INFO, m_trTragetPos);
  if (!m_uiTargetEquipInfo) return;
  m_uiTargetEquipInfo->SetTargetInherit(targetEquip);
  m_uiTargetEquipInfo->BtnInherit(true);
}

void KeUITooltip_ItemEquipInherit::OnBtnTargetList() {
  const auto list = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemEquipInheritList>(
      KeDefine::UI_TOOLTIP_ITEM_EQUIP_INHERIT_LIST, this);
  if (!list) return;
  // Left alone, the manager's next pass over the layer would show this window again under the list.
  list->Options = EUIWindowOption::ExclusiveInLayer;
  // A pick that arrives after this window has closed is dropped by the IsOpened test.
  list->Init(m_Equip, m_tableItemEquip, Guarded([this](Ref<KeEquipItemData> target) {
               if (IsOpened()) SetTargetEquip(std::move(target));
             }));
  // Comes last, so the window stays in view when the list fails to open.
  SetVisibility(false);
}

KEST_REGISTER(KeUITooltip_ItemEquipInheritList, KeUIWindow) {
  KEST_FIELDS(m_ScvEquipInherit, trEmpty);
  KEST_HANDLERS(Close);
}

Handle<KeUITooltip_ItemEquipInheritList> KeUITooltip_ItemEquipInheritList::Init(
    Ref<KeEquipItemData> Equip, Ref<KeTableItemEquData> tableItemEqu,
    std::function<void(Ref<KeEquipItemData>)> choose) {
  onChoose = std::move(choose);
  m_Equip = Equip;
  m_TableItemEqu = tableItemEqu;
  m_ListItemEquipInherit.clear();
  // Without a piece or its row the list stays empty, and SetScView turns trEmpty on.
  if (m_Equip && m_TableItemEqu) m_ListItemEquipInherit = CandidatesFor(*m_Equip, *m_TableItemEqu);
  SetScView();
  return Handle<KeUITooltip_ItemEquipInheritList>(this);
}

void KeUITooltip_ItemEquipInheritList::Choose(Ref<KeEquipItemData> target) {
  if (onChoose) onChoose(std::move(target));
  Close();
}

List<Ref<KeEquipItemData>> KeUITooltip_ItemEquipInheritList::CandidatesFor(const KeEquipItemData& source,
                                                                           const KeTableItemEquData& row) {
  List<Ref<KeEquipItemData>> candidates;
  for (const auto& item : Data().Equip->Items) {
    // A piece cannot pair with itself, and a CharId of 1 or more means that it is worn.
    if (item->Idx == source.Idx || item->CharId >= 1) continue;
    const auto itemRow = Tables().ItemEquip()[item->Id];
    if (!itemRow || itemRow->Type != row.Type) continue;
    // Growth clashes only within one kind: a source at enchant 5 without jewels accepts a piece at
    // enchant 0 with jewels, but not one at enchant 1.
    if (source.Enchant >= 1 && item->Enchant > 0) continue;
    // Jewels has an entry for each opened socket, even an empty one, so opening a socket already
    // counts as growth here.
    if (!source.Jewels.empty() && !item->Jewels.empty()) continue;
    if (HasGodOption(source) && HasGodOption(*item)) continue;
    candidates.push_back(item);
  }
  return candidates;
}

void KeUITooltip_ItemEquipInheritList::SortItemEquipInherit(List<Ref<KeEquipItemData>>& list) {
  const auto key = [](const Ref<KeEquipItemData>& item) {
    const auto row = Tables().ItemEquip()[item->Id];
    // A piece without a row gets {0, 0, 0} and sinks to the end. Level 50 grade 3 comes before
    // level 50 grade 2, whatever the row ids.
    return row ? std::tuple{row->Lv, row->Grade, row->Id} : std::tuple{0, 0, 0};
  };
  std::ranges::sort(list, [&](const auto& a, const auto& b) { return key(a) > key(b); });
}

void KeUITooltip_ItemEquipInheritList::SetScView() {
  trEmpty->SetActive(m_ListItemEquipInherit.empty());
  if (m_ListItemEquipInherit.empty()) {
    m_ScvEquipInherit->SetScroll(0);
    return m_ScvEquipInherit->ClearCells();
  }
  // Sorting has to come before SetItems, as cells look their piece up by index in this same list.
  SortItemEquipInherit(m_ListItemEquipInherit);
  m_ScvEquipInherit->SetItems(m_ListItemEquipInherit.Count(),
                              Guarded([this](int index, Handle<Node> cell) { OnUpdateItemEquipInherit(index, cell); }));
}

void KeUITooltip_ItemEquipInheritList::OnUpdateItemEquipInherit(int iIndex, Handle<Node> go) {
  const auto cell = go ? go->Get<KeUISTooltip_ItemEquipInfo>() : Handle<KeUISTooltip_ItemEquipInfo>{};
  if (!cell || !m_ListItemEquipInherit.HasIndex(iIndex)) return;
  cell->SetTargetInherit(m_ListItemEquipInherit[iIndex]);
  cell->BtnInherit(false);
}

}  // namespace kest
