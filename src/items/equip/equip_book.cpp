/*
 * Shows the equipment that belongs to sets, split into four grade tabs and, within a tab, into
 * groups by level. Init sorts the table rows into one map per grade, and it has to run before the
 * view is set up, since UpdateView reads those maps. A tab change goes through OnTabGrade to
 * UpdateView, which shows one view and has UpdateList fill it. PieceEquipGradeData stands apart
 * from the window and sums up the player's pieces for one set.
 */
#include "items/equip/equip_book.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/scroll_rect.h"
#include "items/icons/icon_item_equip.h"
#include "items/tooltips/tooltip_pieces.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr char kSlotTitle[] = "ItemEqu/EquipBook_SlotTitle";
constexpr char kSlotList[] = "ItemEqu/EquipBook_SlotList";
constexpr int kTextLevel = 2000522;

// The set name comes from the group's first row alone, so rows of other sets with the same grade
// and level stand under that one heading. Without a set row the title is just the level.
std::string GroupTitle(const KeTableItemEquData& first, int level) {
  const std::string levelText = GetString(kTextLevel, level);
  const auto set = Tables().ItemEquipSet()[first.Set];
  return set ? Format("{0} {1}", GetString(set->Name), levelText) : levelText;
}

}  // namespace

KEST_REGISTER(KeUIItemEquipBook, KeUIWindow) {
  KEST_FIELDS(m_goTabUR, m_goTabSSR, m_goTabSR, m_goTabR, m_goURView, m_goSSRView, m_goSRView, m_goRView, m_trRootUR,
              m_trRootSSR, m_trRootSR, m_trRootR);
  KEST_HANDLERS(OnTabGrade, OnBtnClose);
}

void KeUIItemEquipBook::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
}

void KeUIItemEquipBook::Init() {
  for (LevelGroups* groups : {&m_DicR, &m_DicSR, &m_DicSSR, &m_DicUR}) groups->clear();
  const auto inSets = Tables().ItemEquip().FindAll([](const auto& row) { return row->Set > 0; });
  for (const EItemEquipGrade grade :
       {EItemEquipGrade::R, EItemEquipGrade::SR, EItemEquipGrade::SSR, EItemEquipGrade::UR}) {
    LevelGroups& groups = *ViewOf(grade).groups;
    for (const auto& row : inSets) {
      // Indexing the map creates a level's list on its first row, so a level without rows gets no
      // entry and the view's empty note can rely on the map being empty.
      if (row->Grade == static_cast<int>(grade)) groups[row->Lv].push_back(row);
    }
  }
}

void KeUIItemEquipBook::OnSetupView() {
  m_eCategory = EItemEquipGrade::UR;
  SetCategoryButton();
  UpdateView();
}

void KeUIItemEquipBook::OnTabGrade(int grade) {
  const auto chosen = static_cast<EItemEquipGrade>(grade);
  // The number comes from the button and may match no grade: 5, for example, falls through the
  // switch in ViewOf and returns an empty view, whose missing tab stops it here. Past this check
  // the groups pointer is never null.
  if (chosen == m_eCategory || !ViewOf(chosen).tab) return;
  m_eCategory = chosen;
  SetCategoryButton();
  UpdateView();
}

KeUIItemEquipBook::GradeView KeUIItemEquipBook::ViewOf(EItemEquipGrade grade) {
  switch (grade) {
    case EItemEquipGrade::R: return {m_goTabR, m_goRView, m_trRootR, &m_DicR};
    case EItemEquipGrade::SR: return {m_goTabSR, m_goSRView, m_trRootSR, &m_DicSR};
    case EItemEquipGrade::SSR: return {m_goTabSSR, m_goSSRView, m_trRootSSR, &m_DicSSR};
    case EItemEquipGrade::UR: return {m_goTabUR, m_goURView, m_trRootUR, &m_DicUR};
  }
  return {};
}

void KeUIItemEquipBook::SetCategoryButton() {
  for (const EItemEquipGrade grade :
       {EItemEquipGrade::R, EItemEquipGrade::SR, EItemEquipGrade::SSR, EItemEquipGrade::UR}) {
    ViewOf(grade).tab->Find("Check")->SetActive(grade == m_eCategory);
  }
}

void KeUIItemEquipBook::UpdateView() {
  for (const EItemEquipGrade grade :
       {EItemEquipGrade::R, EItemEquipGrade::SR, EItemEquipGrade::SSR, EItemEquipGrade::UR}) {
    ViewOf(grade).view->SetActive(grade == m_eCategory);
  }
  const GradeView shown = ViewOf(m_eCategory);
  // The scroll position is reset on every switch, so a tab does not reopen where it was last left.
  if (const auto scroll = shown.view->Find("Scv")) {
    if (const auto rect = scroll->Get<ScrollRect>()) rect->SetNormalizedPosition({0, 1});
  }
  UpdateList(shown.root, *shown.groups);
  if (const auto empty = shown.view->Find("Empty")) empty->SetActive(shown.groups->empty());
}

void KeUIItemEquipBook::UpdateList(Handle<Node> parent, const LevelGroups& groups) const {
  // Each grade's list is built once and kept while the window is reused.
  if (parent->ChildCount() > 0) return;
  KeAssetManager& assets = KeAssetManager::Instance();
  // The map runs from the lowest level up, so walking it backwards puts the highest level at the
  // top.
  for (auto level = groups.rbegin(); level != groups.rend(); ++level) {
    const auto& [lv, rows] = *level;
    const Handle<Node> title = assets.GetAsset(EAssetType::UI, kSlotTitle, parent);
    const Handle<Node> list = assets.GetAsset(EAssetType::UI, kSlotList, parent);
    if (!title || !list || rows.empty()) continue;
    title->SetName(Format("Title_{0}", lv));
    list->SetName(Format("List_{0}", lv));
    if (const auto cap = title->Find("Cap")) {
      if (const auto text = cap->Get<Text>()) text->SetText(GroupTitle(*rows.front(), lv));
    }
    for (const auto& row : rows) {
      const auto icon = assets.GetAsset<KeUISIconItemEquip>(EAssetType::UI, KeDefine::ITEM_ICON_EQUIP, list);
      if (!icon) continue;
      icon->SetItemEquipBook(row);
      // The id is copied into the callback, which runs long after this loop's row reference has
      // ended.
      icon->SetOnClick([id = row->Id] { OpenEquipDetail(id); });
    }
  }
}

// Level and grade are taken from the first equipment row of the set, which stands for the whole
// set. If the set has no row, the name stays empty and the numbers stay zero.
PieceEquipGradeData::PieceEquipGradeData(const KeTableItemEquSetData& set) {
  const auto first = Tables().ItemEquip().Find([&](const auto& row) { return row->Set == set.Id; });
  if (!first) return;
  lvl = first->Lv;
  grade = first->Grade;
  name = Format("{0} (Lv.{1})", GetString(set.Name), lvl);
  if (!Data().EquipPiece) return;
  for (const auto& stack : Data().EquipPiece->Items) {
    const auto piece = Tables().ItemPieceEquip()[stack->Id];
    const auto result = piece ? Tables().ItemEquip()[piece->MixResult] : nullptr;
    // A piece counts towards the set of the equipment it is combined into, so the lookup goes from
    // stack to piece row to result row. A gap anywhere on that path skips the stack.
    if (!result || result->Set != set.Id) continue;
    const int owned = stack->Count.Value();
    count += owned;
    // Three pieces that sell for 20 each add 60 here and 3 to the count.
    totalSellRuneMedal += owned * piece->SellRuneMedal;
    if (!ownEquipPieceIdList.Contains(stack->Id)) ownEquipPieceIdList.push_back(stack->Id);
  }
}

}  // namespace kest
