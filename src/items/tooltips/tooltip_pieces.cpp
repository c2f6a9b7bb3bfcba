/*
 * Shows a stack of equipment or character pieces in a popup and leads on from there: equipment
 * pieces to composing, selling or the kind they make, character pieces to a second window that
 * breaks them into tickets. The functions that open a stack's tooltip ignore a null stack and pass
 * the rest to SetTooltip, which draws the icon and keeps the table row that the buttons use later.
 * The decompose window gets its row and stack from Init, redraws when the count changes and sends
 * the request; the reply is applied to the user data before the window is redrawn from it.
 */
#include "items/tooltips/tooltip_pieces.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_stacks.h"
#include "items/inventory/bag_rewards.h"
#include "items/inventory/inven_main.h"
#include "items/inventory/item_compose.h"
#include "items/inventory/item_sell.h"
#include "net/api_server.h"
#include "protocol/character_item/char_piece.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/purchase/control_count.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// String ids for GetString. The arguments at each call have to match the string in number and
// order; a set step, for one, gets the count, the stat's name and the formatted value.
constexpr int kTextStatLine = 2000186;
constexpr int kTextSubStat = 2000107;
constexpr int kTextSetStep = 2000143;
constexpr int kTextHeldOfNeeded = 2000132;
constexpr int kTextTooFew = 2001302;
constexpr int kTextDecomposeInto = 2003063;

std::string StatusName(int statusId) {
  const auto row = Tables().Status()[statusId];
  return row ? GetString(row->Name) : "";
}

// A status id without a row falls back to format 0, so the value is still shown.
std::string Formatted(int statusId, float value) {
  const auto row = Tables().Status()[statusId];
  return KeUIUtils::ConvertFormatString(row ? row->Format : 0, value);
}

// A window in place of the tooltip that opened it.
template <class Window>
Handle<Window> OpenInstead(Handle<KeUIWindow> tooltip, std::string_view path) {
  // The tooltip is closed before the new window opens, so callers copy what they need from its
  // members before they call this.
  tooltip->Close();
  return KeUIManager::Instance().OpenPopup<Window>(path);
}

}  // namespace

KEST_REGISTER(KeUITooltip_ItemPieceEquip, KeUIWindow) {
  KEST_FIELDS(m_txName, m_txDesc, m_trIconPos, m_goSetInfoBtn);
  KEST_HANDLERS(OnBtnCompose, OnBtnSell, OnBtnSetInfo, Close);
}
KEST_REGISTER(KeUITooltip_ItemPieceEquip_Detail, KeUITooltip_ItemEquipBase) {
  KEST_FIELDS(m_txBaseOpt, m_txSubStat, m_goNoSubStat, m_goDisableSetOtp, m_goNoSetOpt);
  KEST_HANDLERS(Close);
}
KEST_REGISTER(KeUITooltip_ItemPieceChar, KeUIWindow) {
  KEST_FIELDS(m_txName, m_txDesc, m_trIconPos);
  KEST_HANDLERS(OnBtnDecompose, Close);
}
KEST_REGISTER(KeUITooltip_ItemPieceChar_Decompose, KeUIWindow) {
  KEST_FIELDS(trSourceItemIconPos, m_txDecomposeCount, m_txBeforeItemCount, m_txAfterItemCount, m_txDesc);
  KEST_OPTIONAL_FIELDS(scCountControl);
  KEST_HANDLERS(OnBtnDecompose, OnBtnDecomposeMax, Close);
}

void OpenEquipPieceTooltip(Ref<KeEquipPieceItemData> stack) {
  if (!stack) return;
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemPieceEquip>(
      KeDefine::UI_TOOLTIP_EQUIP_PIECE, KeUIManager::Instance().WindowOf<KeUIInvenMain>());
  if (tooltip) tooltip->SetTooltip(stack);
}

void OpenCharPieceTooltip(Ref<KeCharPieceItemData> stack) {
  if (!stack) return;
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemPieceChar>(
      KeDefine::UI_TOOLTIP_CHAR_PIECE, KeUIManager::Instance().WindowOf<KeUIInvenMain>());
  if (tooltip) tooltip->SetTooltip(stack);
}

void OpenEquipDetail(int equipId) {
  if (!Tables().ItemEquip().Has(equipId)) return;
  const auto detail =
      KeUIManager::Instance().OpenPopup<KeUITooltip_ItemPieceEquip_Detail>(KeDefine::UI_TOOLTIP_EQUIP_PIECE_DETAIL);
  // The equipment is a fresh object made from the id alone, not one the user holds.
  if (detail) detail->SetTooltip(MakeRef<KeEquipItemData>(equipId));
}

void KeUITooltip_ItemPieceEquip::SetTooltip(Ref<KeEquipPieceItemData> stack) {
  m_Stack = stack;
  // The old icon is put back first, so that a second call doesn't leave two cells under
  // m_trIconPos.
  KeAssetManager::Instance().PutAssetChild(m_trIconPos);
  if (const auto icon =
          KeUIUtils::CreateItemCell<KeUISIconItemEquipPiece>(m_trIconPos, KeDefine::ITEM_ICON_EQUIP_PIECE)) {
    icon->SetItemPieceEqu(stack, false);
    icon->SetSubInfoActive(false);
  }
  m_TableItemPieceEqu = Tables().ItemPieceEquip()[stack->Id];
  if (!m_TableItemPieceEqu) return;
  m_txName->SetText(GetString(m_TableItemPieceEqu->Name));
  m_txDesc->SetText(GetString(m_TableItemPieceEqu->Desc));
  const auto result = Tables().ItemEquip()[m_TableItemPieceEqu->MixResult];
  // The button shows only when the equipment made from the pieces has a table row and a set id
  // above 0; a kind with Set 0 hides it.
  m_goSetInfoBtn->SetActive(result && result->Set > 0);
}

void KeUITooltip_ItemPieceEquip::OnBtnCompose() {
  // Copied before OpenInstead closes this tooltip, so that Init doesn't rely on a member of a
  // closed window.
  const auto stack = m_Stack;
  const auto window = OpenInstead<KeUIItemComposeEquipPiece>(this, KeDefine::UI_ITEM_COMPOSE_EQUIP_PIECE);
  if (window && stack) window->Init(stack);
}

void KeUITooltip_ItemPieceEquip::OnBtnSell() {
  const auto stack = m_Stack;
  const auto window = OpenInstead<KeUIItemSellEquipPiece>(this, KeDefine::UI_ITEM_SELL_EQUIP_PIECE);
  if (window && stack) window->Init(stack);
}

void KeUITooltip_ItemPieceEquip::OnBtnSetInfo() {
  // Unlike composing and selling, this doesn't close the piece tooltip.
  if (m_TableItemPieceEqu) OpenEquipDetail(m_TableItemPieceEqu->MixResult);
}

// Multiplies the grade's rate, the level's main stat and the type's rate: 0.5 * 45 * 1.5 is 33.75,
// returned as 33. A missing grade, level or type row gives 0 as well.
int KeUITooltip_ItemPieceEquip_Detail::SubStatOf(const KeTableItemEquData& row) {
  const auto grade = Tables().ItemEquipGrade()[row.Grade];
  const auto level = Tables().ItemEquipLv()[row.Lv];
  const auto type = Tables().ItemEquipType()[row.Type];
  if (!grade || !level || !type || grade->MainStatRate == 0) return 0;
  return static_cast<int>(grade->MainStatRate * static_cast<float>(level->MainStat) * type->MainStatRate);
}

void KeUITooltip_ItemPieceEquip_Detail::SetTooltip(Ref<KeEquipItemData> equip) {
  ItemEquipTables(equip);
  // SetEquipStat dereferences m_tableItemEquip unchecked, so an unknown kind has to stop here.
  if (!m_tableItemEquip) return;
  ItemEquipInfo();
  SetEquipStat();
  SetEquipItemSetInfo();
}

void KeUITooltip_ItemPieceEquip_Detail::SetEquipStat() {
  const auto& row = *m_tableItemEquip;
  const int stat = m_tableItemEquipType ? m_tableItemEquipType->Stat : 0;
  // The part in brackets is what enchanting adds: Enchant 3 with AddStat 40 shows (120). The
  // product is taken in 64 bits so that it can't overflow an int.
  m_txBaseOpt->SetText(GetString(kTextStatLine, StatusName(stat), ToNumberString(row.BaseStat)) + " (" +
                       ToNumberString(std::int64_t{m_Equip->Enchant} * row.AddStat) + ")");
  const int subStat = SubStatOf(row);
  // Decided by the grade's rate alone and not by subStat, so a product cut to 0 still shows as +0.
  const bool hasSubStat = m_tableItemEquipGrade && m_tableItemEquipGrade->MainStatRate != 0;
  m_txSubStat->SetText(hasSubStat ? GetString(kTextSubStat, "+" + std::to_string(subStat)) : "");
  m_goNoSubStat->SetActive(!hasSubStat);
}

void KeUITooltip_ItemPieceEquip_Detail::SetEquipItemSetInfo() {
  // The loop below only turns rows on, so rows lit for an earlier set have to be hidden first.
  for (const auto& row : m_goDisableSetOtp) row->SetActive(false);
  m_goNoSetOpt->SetActive(!m_tableItemEquipSet);
  if (!m_tableItemEquipSet) return;
  const auto& set = *m_tableItemEquipSet;
  // The shortest of the three table lists and the row list bounds the loop: 4 counts, 4 stats and
  // 4 values with 3 rows draw 3 steps.
  const int steps = std::min({set.Count.Count(), set.Stat.Count(), set.Val.Count(), m_goDisableSetOtp.Count()});
  for (int i = 0; i < steps; ++i) {
    // A count of 0 leaves its row hidden, and the loop goes on, since each later step has the row
    // of its own index.
    if (set.Count[i] == 0) continue;
    m_goDisableSetOtp[i]->SetActive(true);
    const auto label = m_goDisableSetOtp[i]->Find("Cap_SetOptValue");
    if (!label) break;
    label->Get<Text>()->SetText(
        GetString(kTextSetStep, set.Count[i], StatusName(set.Stat[i]), Formatted(set.Stat[i], set.Val[i])));
  }
}

void KeUITooltip_ItemPieceChar::SetTooltip(Ref<KeCharPieceItemData> stack) {
  m_KeCharPieceItemData = stack;
  KeAssetManager::Instance().PutAssetChild(m_trIconPos);
  if (const auto icon =
          KeUIUtils::CreateItemCell<KeUISIconItemCharPiece>(m_trIconPos, KeDefine::ITEM_ICON_CHAR_PIECE)) {
    icon->SetItemCharPiece(stack);
    SetActiveIfAny(icon->m_txName, false);
  }
  m_TableItemPieceChar = Tables().ItemPieceChar()[stack->Id];
  if (!m_TableItemPieceChar) return;
  m_txName->SetText(GetString(m_TableItemPieceChar->Name));
  m_txDesc->SetText(GetString(m_TableItemPieceChar->Desc));
}

void KeUITooltip_ItemPieceChar::OnStart() {
  KeUIWindow::OnStart();
  // Ties Refresh to changes in the user's items, so the tooltip follows a stack that shrinks or
  // goes while it is open.
  RefreshOn(Data().Events->ItemsChanged);
}

// A stack that has gone shows the piece with none held.
void KeUITooltip_ItemPieceChar::Refresh() {
  if (!m_KeCharPieceItemData) return;
  const int id = m_KeCharPieceItemData->Id;
  // Looked up again by id, because the object kept here may no longer be the one in the user data.
  const auto held = Data().CharPiece->Get(id);
  SetTooltip(held ? held : MakeRef<KeCharPieceItemData>(id));
}

void KeUITooltip_ItemPieceChar::OnBtnDecompose() {
  const auto row = m_TableItemPieceChar;
  const auto stack = m_KeCharPieceItemData;
  const auto window =
      OpenInstead<KeUITooltip_ItemPieceChar_Decompose>(this, KeDefine::UI_TOOLTIP_ITEM_PIECE_CHAR_DECOMPOSE);
  if (window && row && stack) window->Init(row, stack);
}

void KeUITooltip_ItemPieceChar_Decompose::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
}

// Stores its arguments and picks the ticket row but draws nothing; OnSetupView and Refresh do
// that. The table row must not be null, which OnBtnDecompose checks before calling.
Handle<KeUITooltip_ItemPieceChar_Decompose> KeUITooltip_ItemPieceChar_Decompose::Init(
    Ref<KeTableItemPieceCharData> tableItemPieceChar, Ref<KeCharPieceItemData> charPiece) {
  m_iDecomposeCount = 1;
  m_tableItemPieceChar = tableItemPieceChar;
  m_CharPiece = charPiece;
  // The piece's id is also the character's id, and that character's grade picks the decomposition
  // row. No character counts as grade 0; no row for the grade leaves a null reference, for which
  // TicketsEach gives 0.
  const auto character = Tables().Character()[tableItemPieceChar->Id];
  const int grade = character ? static_cast<int>(character->Grade) : 0;
  m_tableItemPieceCharDecomposition =
      Tables().ItemPieceCharDecomposition().Find([grade](const auto& row) { return row->Grade == grade; });
  return this;
}

void KeUITooltip_ItemPieceChar_Decompose::OnSetupView() {
  SetBeforeItemIcon();
  UpdateDecompose();
  // The control is an optional field, so a layout without it leaves the count at 1.
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
}

void KeUITooltip_ItemPieceChar_Decompose::Refresh() {
  if (!m_CharPiece) return;
  const auto held = Data().CharPiece->Get(m_CharPiece->Id);
  // The chosen count stays as it was. If 5 are chosen and only 3 are left, UpdateDecompose shows
  // the 3 in red and OnBtnDecompose refuses.
  m_CharPiece = held ? held : MakeRef<KeCharPieceItemData>(m_CharPiece->Id);
  SetBeforeItemIcon();
  UpdateDecompose();
}

int KeUITooltip_ItemPieceChar_Decompose::Held() const { return m_CharPiece ? m_CharPiece->Count.Value() : 0; }

int KeUITooltip_ItemPieceChar_Decompose::TicketsEach() const {
  return m_tableItemPieceCharDecomposition ? m_tableItemPieceCharDecomposition->RwdTicketCnt : 0;
}

void KeUITooltip_ItemPieceChar_Decompose::SetBeforeItemIcon() {
  KeAssetManager::Instance().PutAssetChild(trSourceItemIconPos);
  if (const auto icon =
          KeUIUtils::CreateItemCell<KeUISIconItemCharPiece>(trSourceItemIconPos, KeDefine::ITEM_ICON_CHAR_PIECE)) {
    icon->SetItemCharPiece(m_CharPiece);
    icon->SetSubInfoActive(false);
  }
}

void KeUITooltip_ItemPieceChar_Decompose::UpdateDecompose() {
  // Widened before the multiplication so that a large count can't overflow; 3 pieces at 5 tickets
  // each give 15.
  const std::int64_t tickets = std::int64_t{m_iDecomposeCount} * TicketsEach();
  m_txDecomposeCount->SetText(ToNumberString(m_iDecomposeCount));
  m_txDesc->SetText(GetString(kTextDecomposeInto, ToNumberString(m_iDecomposeCount), ToNumberString(tickets)));
  const std::string held = ToNumberString(Held());
  m_txBeforeItemCount->SetText(GetString(kTextHeldOfNeeded,
                                         Held() < m_iDecomposeCount ? "<color=red>" + held + "</color>" : held,
                                         ToNumberString(m_iDecomposeCount)));
  m_txAfterItemCount->SetText(std::to_string(tickets));
}

void KeUITooltip_ItemPieceChar_Decompose::CheckCount(int step) {
  // With 7 held and 7 chosen, a step up only shows the message and the count stays 7.
  if (step >= 1 && Held() == m_iDecomposeCount) return KeUIUtils::DrawLineMsg(GetString(kTextTooFew));
  // The held count is raised to at least 1 here, so an empty stack doesn't pass 0 to StepCount.
  m_iDecomposeCount = StepCount(m_iDecomposeCount, step, std::max(Held(), 1), 0);
  UpdateDecompose();
}

void KeUITooltip_ItemPieceChar_Decompose::OnBtnDecompose() {
  // A null m_CharPiece counts as 0 held and so fails this check, which is why it can be
  // dereferenced below.
  if (Held() < m_iDecomposeCount || m_iDecomposeCount < 1) return KeUIUtils::DrawLineMsg(GetString(kTextTooFew));
  CharPieceDecomposeAsync(m_CharPiece->Id, m_iDecomposeCount);
}

void KeUITooltip_ItemPieceChar_Decompose::OnBtnDecomposeMax() {
  if (Held() < 1) return KeUIUtils::DrawLineMsg(GetString(kTextTooFew));
  // Sends the whole stack, whatever count is chosen.
  CharPieceDecomposeAsync(m_CharPiece->Id, Held());
}

Task<> KeUITooltip_ItemPieceChar_Decompose::CharPieceDecomposeAsync(int charPieceID, int reqPieceCount) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, CharPieceDecomposeReq{.char_piece_id = charPieceID, .count = reqPieceCount});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Applied whether or not the window is still there, and before Refresh, which reads the held
  // stack back from the user data. A failed request has returned above and leaves the window open.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  if (context.IsValid()) Refresh();
  if (context.IsValid()) Close();
  // Outside the context checks, so the rewards are shown even when the window was closed during
  // the request.
  ShowBagRewards(changes);
}

}  // namespace kest
