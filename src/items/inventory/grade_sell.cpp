/*
 * Runs three windows that sell or break down holdings in bulk, and the cell that the set window is
 * built from. They share one path: setup counts what is held, a toggle change recomputes the
 * preview, and the confirming button sends the request or asks first, depending on a grade from
 * the game constants. On success the changes are applied before the window closes. The equipment
 * window keeps its choice in a list of grades, while the other two read it from their toggles each
 * time.
 */
#include "items/inventory/grade_sell.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/states/game_state_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "items/inventory/inven_main.h"
#include "net/api_server.h"
#include "protocol/character_item/char_piece.h"
#include "protocol/character_item/inventory.h"
#include "protocol/core/enums.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextSellTitle = 2000101;
constexpr int kTextSellWarning = 2000189;
constexpr int kTextDecomposeWarning = 2004104;
constexpr int kTextPieceSellWarning = 2004120;
constexpr char kGradeSellItem[] = "Inven/GradeSell_Item";
constexpr int kColumns = 2;

// A piece without a character row gets 0. That lies below the offered grades, so it is neither
// counted nor sent.
int CharGradeOf(int pieceId) {
  const auto row = Tables().Character()[pieceId];
  return row ? row->Grade : 0;
}

// Runs the success of a bulk request: the changes, their gains, the bag's counts and lists.
KeUserDataChangeset::Self ApplyBulkChanges(const List<Ref<ItemChangeBaseProto>>& changeList) {
  // The holdings are changed before the gains are announced. The applied set is returned because
  // the equipment window still needs it for DropSold.
  const auto changes = KeUserDataChangeset::New(changeList)->Apply();
  changes->DrawPlusDeltaMessages(/*isGrouping=*/true);
  return changes;
}

}  // namespace

KEST_REGISTER(KeUISItemEquipGradeSell, KeUIWindow) {
  KEST_FIELDS(m_trResultPos, trNothing, m_trGrp);
  KEST_HANDLERS(OnBtnEquipGrade, OnBtnEquipGradeSell, Close);
}
KEST_REGISTER(KeUISGradeSellItem, KeAssetUI) {
  KEST_FIELDS(m_txtCap, m_txtCount, m_trGrade);
  KEST_HANDLERS(OnBtnClick);
}
KEST_REGISTER(KeUISItemPieceEquipGradeSell, KeUIWindow) {
  KEST_FIELDS(m_trResultPos, trNothing, m_toggleGrp);
  KEST_HANDLERS(OnBtnItemPieceEquipGradeSell, Close);
}
KEST_REGISTER(KeUISItemPieceCharGradeSell, KeUIWindow) {
  KEST_FIELDS(m_trResultPos, trNothing, m_toggleGrp);
  KEST_HANDLERS(UpdateResultPreview, OnBtnItemPieceCharGradeSell, Close);
}

void KeUISItemEquipGradeSell::OnSetupView() {
  KeAssetManager::Instance().PutAssetChild(m_trResultPos);
  // Everything gathered by an earlier opening goes, so that the Idx of a piece sold or put on
  // since then cannot end up in a request.
  m_tgGrades.clear();
  m_ListSelectGrade.clear();
  m_ListEquipItemIdxByGrade.clear();
  SetGrade();
  KeUIWindow::OnSetupView();
}

void KeUISItemEquipGradeSell::SetGrade() {
  for (const auto& item : Data().Equip->Items) {
    // Worn pieces are skipped here and again in UpdateResultPreview; the two tests have to stay
    // alike, or the preview would count pieces that are not sent.
    if (item->CharId >= 1) continue;
    const auto row = Tables().ItemEquip()[item->Id];
    if (!row) continue;
    auto& list = m_ListEquipItemIdxByGrade[row->Grade];
    // Each Idx is stored once, because these lists are sent as they stand and also give the count
    // on the button.
    if (std::ranges::find(list, item->Idx) == list.end()) list.push_back(item->Idx);
  }
  const int grades = m_trGrp->ChildCount();
  // Grade g sits at index g - 1, so grade 3 is at index 2. Grades that the loop skips keep a null
  // entry, which OnBtnEquipGrade turns away.
  m_tgGrades.assign(grades, nullptr);
  for (int grade = 1; grade <= grades; ++grade) {
    const auto child = m_trGrp->Find("Grade" + std::to_string(grade));
    if (!child || !Tables().ItemEquipGrade()[grade]) continue;
    const auto countNode = child->Find("Count");
    const auto count = countNode ? countNode->Get<Text>() : Handle<Text>{};
    if (!count) continue;
    const auto found = m_ListEquipItemIdxByGrade.find(grade);
    count->SetText(found == m_ListEquipItemIdxByGrade.end() ? "0" : ToNumberString(found->second.Count()));
    const auto toggle = child->GetInChildren<Toggle>();
    m_tgGrades[grade - 1] = toggle;
    if (!toggle) continue;
    // Set silently so that clearing the ticks does not call OnBtnEquipGrade in the middle of the
    // setup.
    toggle->SetIsOnSilently(false);
    // Setup can run more than once on the same toggles. m_bBound keeps it from subscribing again,
    // which would run the handler twice for one tap.
    if (!m_bBound) toggle->onValueChanged.Subscribe(this, [this, grade](bool) { OnBtnEquipGrade(grade); });
  }
  m_bBound = true;
}

void KeUISItemEquipGradeSell::OnBtnEquipGrade(int grade) {
  // The map has entries only for grades with an unworn piece, so an empty grade never enters the
  // selection even when its toggle is on. EquipItemSellAsync can therefore look up each selected
  // grade without adding new entries.
  if (!m_ListEquipItemIdxByGrade.contains(grade) || grade < 1 || grade > m_tgGrades.Count()) return;
  const auto toggle = m_tgGrades[grade - 1];
  if (!toggle) return;
  const auto at = std::ranges::find(m_ListSelectGrade, grade);
  // The selection follows the toggle's present state instead of flipping, so a repeated call for
  // the same state neither adds a grade twice nor removes another.
  if (toggle->IsOn() && at == m_ListSelectGrade.end()) m_ListSelectGrade.push_back(grade);
  if (!toggle->IsOn() && at != m_ListSelectGrade.end()) m_ListSelectGrade.erase(at);
  UpdateResultPreview();
}

// Sums in floats over every piece, so that fractions of the rates add up before the total is cut.
void KeUISItemEquipGradeSell::UpdateResultPreview() {
  float gold = 0;
  float medals = 0;
  for (const int grade : m_ListSelectGrade) {
    for (const auto& item : Data().Equip->Items) {
      if (item->CharId >= 1) continue;
      const auto row = Tables().ItemEquip()[item->Id];
      if (!row || row->Grade != grade) continue;
      const auto level = Tables().ItemEquipLv()[row->Lv];
      const auto rates = Tables().ItemEquipGrade()[grade];
      if (!level || !rates) continue;
      // With a rate of 0.5 and Gold 101 each piece adds 50.5, so two pieces show 101 where cutting
      // each one first would show 100.
      if (level->Gold != 0 && rates->GoldRate != 0) gold += rates->GoldRate * static_cast<float>(level->Gold);
      if (level->RuneMedal != 0 && rates->RuneMedalRate != 0) {
        medals += rates->RuneMedalRate * static_cast<float>(level->RuneMedal);
      }
    }
  }
  // The old icons leave before new ones are made; otherwise each toggle change would add to the
  // previous result.
  KeAssetManager::Instance().PutAssetChild(m_trResultPos);
  trNothing->SetActive(gold <= 0 && medals <= 0);
  if (gold > 0) {
    KeUIUtils::CreateItemIcon(RwdType::GoldFree, 0, static_cast<std::int64_t>(gold), m_trResultPos,
                              EItemIconOptions::StyleSubInfoGray);
  }
  if (medals > 0) {
    KeUIUtils::CreateItemIcon(RwdType::Material, Tables().ItemMat().GetIdByType(ItemMatType::RUNE_MEDAL),
                              static_cast<std::int64_t>(medals), m_trResultPos, EItemIconOptions::StyleSubInfoGray);
  }
}

void KeUISItemEquipGradeSell::OnBtnEquipGradeSell() {
  const int warning = KeTableManager::Instance().GameConstant()->ItemSellWarningGrade;
  // One selected grade at or above the limit is enough to ask. With a limit of 4, grades 1 and 2
  // go straight out, while 1 and 4 bring up the question. An empty selection passes too, and
  // EquipItemSellAsync then returns without a request.
  if (std::ranges::none_of(m_ListSelectGrade, [&](int grade) { return grade >= warning; })) {
    EquipItemSellAsync();
    return;
  }
  KeUIUtils::DrawMessageBox(GetString(kTextSellTitle), GetString(kTextSellWarning), EMessageBox::Ok_Cancel,
                            Guarded([this] { EquipItemSellAsync(); }));
}

Task<> KeUISItemEquipGradeSell::EquipItemSellAsync() {
  if (m_ListSelectGrade.empty()) co_return;
  List<NullableString> idx;
  for (const int grade : m_ListSelectGrade) {
    for (const auto& one : m_ListEquipItemIdxByGrade[grade]) idx.push_back(one);
  }
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, EquipItemSellReq{idx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto changes = ApplyBulkChanges(res->change_list);
  // The sale stands even if this window has gone meanwhile, so the changes are applied and the bag
  // updated regardless. Only Close needs the window itself and waits for the context check.
  KeUIInvenMain::DropSold(*changes);
  if (context.IsValid()) Close();
}

void KeUISItemPieceCharGradeSell::OnSetupView() {
  KeAssetManager::Instance().PutAssetChild(m_trResultPos);
  SetGrade();
  KeUIWindow::OnSetupView();
}

Handle<Toggle> KeUISItemPieceCharGradeSell::ToggleAt(int i) const {
  // A layout may hold fewer toggles than kGrades; callers test the result for null.
  if (i >= m_toggleGrp->ChildCount()) return nullptr;
  return m_toggleGrp->Child(i)->GetInChildren<Toggle>();
}

void KeUISItemPieceCharGradeSell::SetGrade() {
  // The loop below adds to these counts, so without the reset a second opening would show doubled
  // numbers.
  count.fill(0);
  for (int i = 0; i < kGrades; ++i) {
    const auto toggle = ToggleAt(i);
    if (!toggle) continue;
    toggle->SetIsOnSilently(false);
    if (!m_bBound) toggle->onValueChanged.Subscribe(this, [this](bool) { UpdateResultPreview(); });
  }
  m_bBound = true;
  for (const auto& stack : Data().CharPiece->Items) {
    const int grade = CharGradeOf(stack->Id);
    // The lowest grade offered is 5 - 4 + 1 = 2. The test also keeps the index within the array:
    // grade 5 goes to 0 and grade 2 to 3.
    if (grade < kTopGrade - kGrades + 1 || grade > kTopGrade) continue;
    count[kTopGrade - grade] += stack->Count.Value();
  }
  for (int i = 0; i < std::min(kGrades, m_toggleGrp->ChildCount()); ++i) {
    const auto node = m_toggleGrp->Child(i)->Find("Count");
    if (const auto text = node ? node->Get<Text>() : Handle<Text>{}) text->SetText(ToNumberString(count[i]));
  }
}

void KeUISItemPieceCharGradeSell::UpdateResultPreview() {
  std::int64_t tickets = 0;
  for (int i = 0; i < kGrades; ++i) {
    const auto toggle = ToggleAt(i);
    if (!toggle || !toggle->IsOn()) continue;
    const auto row = Tables().ItemPieceCharDecomposition().Find(
        [&](const auto& candidate) { return candidate->Grade == kTopGrade - i; });
    // If 30 pieces of grade 4 are held (i = 1) and the row gives 2 tickets each, this adds 60. A
    // grade without a row adds nothing.
    if (row) tickets += count[i] * row->RwdTicketCnt;
  }
  KeAssetManager::Instance().PutAssetChild(m_trResultPos);
  trNothing->SetActive(tickets <= 0);
  if (tickets <= 0) return;
  KeUIUtils::CreateItemIcon(RwdType::Material, Tables().ItemMat().GetIdByType(ItemMatType::CHAR_PIECE_TICKET), tickets,
                            m_trResultPos, EItemIconOptions::StyleSubInfoGray);
}

// Only the highest ticked grade that holds pieces decides whether to ask.
void KeUISItemPieceCharGradeSell::OnBtnItemPieceCharGradeSell() {
  // Index 0 is the highest grade, so the first hit is the one wanted. The value stays 0 when no
  // ticked grade holds pieces.
  int grade = 0;
  for (int i = 0; i < kGrades; ++i) {
    const auto toggle = ToggleAt(i);
    if (!toggle || !toggle->IsOn() || count[i] < 1) continue;
    grade = kTopGrade - i;
    break;
  }
  if (grade < KeTableManager::Instance().GameConstant()->CharPieceWarningGrade) {
    CharPieceItemSellAsync();
    return;
  }
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextDecomposeWarning), EMessageBox::Ok_Cancel,
                            Guarded([this] { CharPieceItemSellAsync(); }));
}

Task<> KeUISItemPieceCharGradeSell::CharPieceItemSellAsync() {
  // The toggles are read again here, so after the question the request follows the ticks as they
  // are at that moment.
  List<int> ticked;
  for (int i = 0; i < kGrades; ++i) {
    const auto toggle = ToggleAt(i);
    if (toggle && toggle->IsOn()) ticked.push_back(kTopGrade - i);
  }
  List<int> ids;
  for (const auto& stack : Data().CharPiece->Items) {
    if (std::ranges::find(ticked, CharGradeOf(stack->Id)) == ticked.end()) continue;
    // The request names piece ids without amounts, so an id goes in once even if several stacks
    // share it.
    if (std::ranges::find(ids, stack->Id) == ids.end()) ids.push_back(stack->Id);
  }
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharPieceDecomposeAllReq{.char_piece_id_list = ids});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The bag's filter snapshot holds only equipment, so there is no DropSold call here.
  ApplyBulkChanges(res->change_list);
  if (context.IsValid()) Close();
}

Handle<Toggle> KeUISGradeSellItem::Tick() const { return GetNode()->GetInChildren<Toggle>(); }

void KeUISGradeSellItem::SetData(const PieceEquipGradeData* record, std::function<void()> action) {
  // The record is borrowed, not owned: it points into the window's pieceEquipGradeDataList, which
  // must not grow, shrink or be sorted while cells use it.
  m_Record = record;
  onClick = std::move(action);
  // Comes before the null test, so that a cell given no record loses its tick as well.
  if (const auto tick = Tick()) tick->SetIsOnSilently(false);
  if (!m_Record) return;
  m_txtCap->SetText(m_Record->name);
  m_txtCount->SetText(ToNumberString(m_Record->count));
  // Grade 3 shows child 2 and hides the rest; a grade without a matching child hides them all.
  for (int i = 0; i < m_trGrade->ChildCount(); ++i) m_trGrade->Child(i)->SetActive(i == m_Record->grade - 1);
}

void KeUISGradeSellItem::OnBtnClick() {
  if (onClick) onClick();
}

void KeUISItemPieceEquipGradeSell::OnSetupView() {
  KeAssetManager::Instance().PutAssetChild(m_trResultPos);
  Init();
  KeUIWindow::OnSetupView();
}

// Every set has its own cell, so a tick stays with its set; the first column holds the first half, rounded up.
void KeUISItemPieceEquipGradeSell::Init() {
  pieceEquipGradeDataList.clear();
  for (const auto& set : Tables().ItemEquipSet()) pieceEquipGradeDataList.emplace_back(*set);
  // Highest grade first, then highest level: grade 5 level 1 comes before grade 4 level 9. The
  // sort has to be finished before the cells below take the addresses of elements, and
  // OnBtnItemPieceEquipGradeSell relies on this order.
  std::ranges::sort(pieceEquipGradeDataList,
                    [](const auto& a, const auto& b) { return std::pair(a.grade, a.lvl) > std::pair(b.grade, b.lvl); });
  for (int column = 0; column < m_toggleGrp->ChildCount(); ++column) {
    KeAssetManager::Instance().PutAssetChild(m_toggleGrp->Child(column));
  }
  m_Cells.clear();
  const int n = pieceEquipGradeDataList.Count();
  // Seven sets give 3 + 1 = 4, so indexes 0 to 3 fill the first column and 4 to 6 the second.
  // Adding the remainder rounds up correctly for two columns but not for more: 8 sets in three
  // columns would give 4 instead of 3.
  const int perColumn = n / kColumns + n % kColumns;
  for (int i = 0; i < n; ++i) {
    const int column = perColumn > 0 ? i / perColumn : 0;
    // With fewer columns in the layout, the remaining sets get no cell and so cannot be ticked.
    if (column >= m_toggleGrp->ChildCount()) break;
    const auto cell = KeAssetManager::Instance().GetAsset<KeUISGradeSellItem>(EAssetType::UI, kGradeSellItem,
                                                                              m_toggleGrp->Child(column));
    if (!cell) continue;
    cell->SetData(&pieceEquipGradeDataList[i], Guarded([this] { UpdateResultPreview(); }));
    m_Cells.push_back(cell);
  }
}

List<Handle<KeUISGradeSellItem>> KeUISItemPieceEquipGradeSell::TickedCells() const {
  List<Handle<KeUISGradeSellItem>> ticked;
  // Keeps the order of m_Cells, which is that of the sorted records, so the highest ticked grade
  // comes first.
  for (const auto& cell : m_Cells) {
    const auto tick = cell ? cell->Tick() : Handle<Toggle>{};
    if (tick && tick->IsOn() && cell->Record()) ticked.push_back(cell);
  }
  return ticked;
}

void KeUISItemPieceEquipGradeSell::UpdateResultPreview() {
  std::int64_t medals = 0;
  // Adds the totals stored in the records when Init built them; the holdings are not read again.
  for (const auto& cell : TickedCells()) medals += cell->Record()->totalSellRuneMedal;
  KeAssetManager::Instance().PutAssetChild(m_trResultPos);
  trNothing->SetActive(medals <= 0);
  if (medals <= 0) return;
  KeUIUtils::CreateItemIcon(RwdType::Material, Tables().ItemMat().GetIdByType(ItemMatType::RUNE_MEDAL), medals,
                            m_trResultPos, EItemIconOptions::StyleSubInfoGray);
}

// A ticked set that pays no medals does not decide the question; the first one that does, does.
void KeUISItemPieceEquipGradeSell::OnBtnItemPieceEquipGradeSell() {
  int grade = 0;
  for (const auto& cell : TickedCells()) {
    if (cell->Record()->totalSellRuneMedal <= 0) continue;
    grade = std::max(cell->Record()->grade, 0);
    // Stopping at the first paying set is enough, since no later one has a higher grade.
    break;
  }
  if (grade < KeTableManager::Instance().GameConstant()->EquPieceWarningGarde) {
    EquipPieceItemSellAsync();
    return;
  }
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextPieceSellWarning), EMessageBox::Ok_Cancel,
                            Guarded([this] { EquipPieceItemSellAsync(); }));
}

Task<> KeUISItemPieceEquipGradeSell::EquipPieceItemSellAsync() {
  List<int> ids;
  for (const auto& cell : TickedCells()) {
    // Takes the ids of all ticked sets, including those without medals that the question passed
    // over.
    for (const int id : cell->Record()->ownEquipPieceIdList) ids.push_back(id);
  }
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, EquipPieceSellAllReq{.equip_piece_id_list = ids});
  if (result != KTResult::KTR_SUCCESS) co_return;
  ApplyBulkChanges(res->change_list);
  if (context.IsValid()) Close();
}

}  // namespace kest
