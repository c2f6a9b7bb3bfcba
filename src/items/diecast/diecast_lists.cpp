/*
 * Lets the player choose equipment to dismantle, by grade or piece by piece. The grade popup
 * groups the pieces at setup, records the chosen grades and passes their pieces to a callback. The
 * list popup owns the selection, while its cells only ask it for changes and update their own mark
 * when it agrees. Saving the list closes it and hands over a sorted copy.
 */
#include "items/diecast/diecast_lists.h"

#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/diecast/diecast_main.h"
#include "items/icons/icon_item_equip.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/items.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextSelectedCount = 2000719;
constexpr int kHighestListedGrade = 6;

}  // namespace

KEST_REGISTER(KeUIDieCastGrade, KeUIWindow) {
  KEST_FIELDS(m_goBtn, m_imgCheck, m_txGradeCount);
  KEST_HANDLERS(OnBtnDieCastGrade, OnBtnAllGrade, OnBtnStartDieCast, Close);
}

std::map<int, List<std::string>> KeUIDieCastGrade::PiecesByGrade() {
  std::map<int, List<std::string>> byGrade;
  for (const auto& item : Data().Equip->Items) {
    if (item->CharId >= 1 || item->Enchant >= 1 || item->GodOption1 >= 1 || item->GodOption2 >= 1 ||
        !item->Jewels.empty()) {
      continue;
    }
    const auto row = Tables().ItemEquip()[item->Id];
    // A piece without a table row has no known grade and is left out. Only its Idx is stored, and
    // the piece is looked up again at the start.
    if (row && row->Grade <= kHighestListedGrade) byGrade[row->Grade].push_back(item->Idx);
  }
  return byGrade;
}

void KeUIDieCastGrade::OnSetupView() {
  m_listGrade.clear();
  m_DicEquipGrade = PiecesByGrade();
  const int n = GradeCount();
  for (int j = 0; j < n && m_txGradeCount.HasIndex(j); ++j) {
    // Labels run from the highest grade down: with six buttons, label 0 shows grade 6 and label 5
    // shows grade 1. A grade without pieces shows 0.
    const auto found = m_DicEquipGrade.find(n - j);
    m_txGradeCount[j]->SetText(ToNumberString(found == m_DicEquipGrade.end() ? 0 : found->second.Count()));
  }
  for (const auto& check : m_imgCheck) check->SetActive(false);
  KeUIWindow::OnSetupView();
}

void KeUIDieCastGrade::ShowCheck(int iGrade, bool on) {
  // The same reversed order as the labels: with six buttons, grade 4 has its check at index 2.
  const int index = GradeCount() - iGrade;
  if (m_imgCheck.HasIndex(index)) m_imgCheck[index]->SetActive(on);
}

void KeUIDieCastGrade::OnBtnDieCastGrade(int iGrade) {
  if (iGrade < 1 || iGrade > GradeCount()) return;
  const bool selecting = !m_listGrade.Contains(iGrade);
  ShowCheck(iGrade, selecting);
  if (selecting) {
    m_listGrade.push_back(iGrade);
  } else {
    m_listGrade.Remove(iGrade);
  }
}

void KeUIDieCastGrade::OnBtnAllGrade() {
  for (const auto& check : m_imgCheck) check->SetActive(true);
  // Cleared first, since a grade listed twice would pass its pieces on twice. Pressing the button
  // again keeps everything selected.
  m_listGrade.clear();
  for (int grade = 1; grade <= GradeCount(); ++grade) m_listGrade.push_back(grade);
}

void KeUIDieCastGrade::OnBtnStartDieCast() {
  List<Ref<KeEquipItemData>> items;
  for (const int grade : m_listGrade) {
    const auto found = m_DicEquipGrade.find(grade);
    if (found == m_DicEquipGrade.end()) continue;
    for (const auto& idx : found->second) {
      // The bag may have changed since setup, so a piece that is no longer found is skipped.
      if (const auto item = Data().Equip->Get(idx)) items.push_back(item);
    }
  }
  // Pieces follow the order in which the grades were chosen. An empty list is passed on too, and
  // the popup is not closed here; the dismantling window handles both.
  if (onStart) onStart(std::move(items));
}

KEST_REGISTER(KeUIDieCastEquList, KeUIWindow) {
  KEST_FIELDS(m_txCount, m_ScvEquip, trEmpty);
  KEST_HANDLERS(OnBtnSave, Close);
}

// Must run before the view is set up, because OnSetupView reads both lists.
Handle<KeUIDieCastEquList> KeUIDieCastEquList::Init(List<Ref<KeEquipItemData>> listEquip,
                                                    List<Ref<KeEquipItemData>> listSelectEquip,
                                                    std::function<void(List<Ref<KeEquipItemData>>)> save) {
  onSave = std::move(save);
  m_ListEquip = std::move(listEquip);
  m_ListSelectEquip = std::move(listSelectEquip);
  return Handle<KeUIDieCastEquList>(this);
}

void KeUIDieCastEquList::OnSetupView() {
  trEmpty->SetActive(m_ListEquip.empty());
  ShowCount();
  if (m_ListEquip.empty()) {
    // Cells from an earlier use must not stay visible behind the empty notice.
    m_ScvEquip->SetScroll(0);
    m_ScvEquip->ClearCells();
  } else {
    m_ScvEquip->SetItems(m_ListEquip.Count(),
                         Guarded([this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); }));
  }
  KeUIWindow::OnSetupView();
}

void KeUIDieCastEquList::ShowCount() { m_txCount->SetText(GetString(kTextSelectedCount, m_ListSelectEquip.Count())); }

bool KeUIDieCastEquList::IsSelected(const KeEquipItemData& equip) const {
  // Compared by Idx, so two objects for the same piece count as one.
  return m_ListSelectEquip.IndexWhere([&](const auto& each) { return each->Idx == equip.Idx; }) >= 0;
}

void KeUIDieCastEquList::OnUpdateItem(int index, Handle<Node> go) {
  const auto cell = go ? go->Get<KeUISDieCastEquItem>() : Handle<KeUISDieCastEquItem>{};
  if (!cell || !m_ListEquip.HasIndex(index)) return;
  cell->SetItemDieCastEquip(m_ListEquip[index], IsSelected(*m_ListEquip[index]));
}

bool KeUIDieCastEquList::SetSelectEqu(Ref<KeEquipItemData> equip, bool bSelect) {
  if (!equip) return false;
  if (bSelect) {
    // The limit is tested before duplicates: with six chosen, even a piece already among them is
    // refused. Below six, adding a chosen piece again succeeds without a second entry.
    if (m_ListSelectEquip.Count() >= MaxCount) return false;
    if (!IsSelected(*equip)) m_ListSelectEquip.push_back(equip);
  } else {
    // Removing a piece that was not selected also counts as success.
    std::erase_if(m_ListSelectEquip, [&](const auto& each) { return each->Idx == equip->Idx; });
  }
  ShowCount();
  return true;
}

void KeUIDieCastEquList::OnBtnSave() {
  // The selection and callback are copied before Close, so the save does not depend on what
  // closing does to the fields. Sorting then leaves the member's order alone.
  auto chosen = m_ListSelectEquip;
  const auto save = onSave;
  Close();
  if (!save) return;
  KeUIDieCastMain::SortDieCastEquip(chosen);
  save(std::move(chosen));
}

KEST_REGISTER(KeUISDieCastEquItem, KeAssetUI) {
  KEST_FIELDS(m_ItemEquipPos, m_goBtnSelect);
  KEST_HANDLERS(OnBtnSelect);
}

void KeUISDieCastEquItem::SetItemDieCastEquip(Ref<KeEquipItemData> equip, bool bSelect) {
  m_Equip = equip;
  m_bSelect = bSelect;
  // The icon is created once and reused when the cell is given another piece.
  if (!m_uiIconItemEquip) {
    m_uiIconItemEquip = KeUIUtils::CreateItemCell<KeUISIconItemEquip>(m_ItemEquipPos, KeDefine::ITEM_ICON_EQUIP);
  }
  if (m_uiIconItemEquip) {
    m_uiIconItemEquip->SetItemEquip(equip);
    m_uiIconItemEquip->SetOnClick(Guarded([this] { OnBtnSelect(); }));
  }
  m_goBtnSelect->SetActive(bSelect);
}

void KeUISDieCastEquItem::OnBtnSelect() {
  const auto list = KeUIManager::Instance().FindByClass<KeUIDieCastEquList>();
  // The list decides first; if it is not found or refuses, the mark stays as it was.
  if (!list || !list->SetSelectEqu(m_Equip, !m_bSelect)) return;
  m_bSelect = !m_bSelect;
  m_goBtnSelect->SetActive(m_bSelect);
}

void KeUISDieCastEquItem::OnUnload() {
  KeAssetUI::OnUnload();
  if (m_uiIconItemEquip) m_uiIconItemEquip->PutAsset();
  // Cleared so that the next SetItemDieCastEquip creates a new icon instead of using the one given
  // back.
  m_uiIconItemEquip = nullptr;
}

}  // namespace kest
