/*
 * Lists the character pieces a player can exchange tickets for and sends the exchanges.
 * SetCharPieceShop gathers the rows of owned characters and gives their count to the scroll view,
 * which has OnUpdateItem fill a cell for an index. A filled cell keeps its row, the grade, the
 * exchanges made so far and the table row of the next one, and the buy popup takes its terms from
 * these. A confirmed exchange updates the user data first and refills the cell after that, so that
 * the new count and price show.
 */
#include "shop/currency/shop_char_piece.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_stacks.h"
#include "net/api_server.h"
#include "protocol/character_item/char_piece.h"
#include "shop/currency/shop_main.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/purchase/buy_alert_count.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextExchangeCount = 2003072;
constexpr int kTextExchangeTitle = 2003071;
constexpr int kTextExchangeMessage = 2003496;
constexpr float kIconScale = 1.2f;

}  // namespace

KEST_REGISTER(KeUISShopItemCharPiece, KeAssetUI) {
  KEST_FIELDS(m_trIconRoot, m_txItemName, m_txExchangeCount, m_txPrice, m_txInvenCount);
  KEST_HANDLERS(OnBtnExchange);
}

// Fills the cell for a row from the list, and again through UpdateCharPiece after an exchange. A
// null piece just replaces the stored row, after which OnBtnExchange does nothing.
void KeUISShopItemCharPiece::SetShopItem(Ref<KeTableItemPieceCharData> piece) {
  charPieceItemData = piece;
  if (!piece) return;
  const auto character = Tables().Character()[piece->Id];
  grade = character ? character->Grade : 0;
  exchangeCount = Data().CharPieceExchange ? Data().CharPieceExchange->GetExchangeCount(piece->Id) : 0;
  // Looks up the exchange to come, not the last one made: after 4 exchanges it asks for number 5.
  // Without such a row the price shows as 0 and OnBtnExchange returns early.
  exchangeData = Tables().ItemPieceCharExchange().Get(grade, exchangeCount + 1);
  // The old icon goes back before its handle is overwritten; otherwise a refill would lose track
  // of it.
  if (m_uiIcon) m_uiIcon->PutAsset();
  m_uiIcon = KeAssetManager::Instance().GetAsset<KeUISIconItemCharPiece>(EAssetType::UI, KeDefine::ITEM_ICON_CHAR_PIECE,
                                                                         m_trIconRoot);
  if (m_uiIcon) {
    m_uiIcon->GetNode()->SetScale({kIconScale, kIconScale});
    m_uiIcon->SetItemCharPiece(piece, exchangeData ? exchangeData->RwdPieceCnt : 0);
  }
  m_txItemName->SetText(KeUIUtils::GetItemName(RwdType::CharPiece, piece->Id));
  m_txExchangeCount->SetText(GetString(kTextExchangeCount, ToNumberString(exchangeCount)));
  m_txPrice->SetText(ToNumberString(exchangeData ? exchangeData->ReqTicketCnt : 0));
  m_txInvenCount->SetText(ToNumberString(Data().CharPiece->GetCount(piece->Id)));
}

void KeUISShopItemCharPiece::OnBtnExchange() {
  if (!charPieceItemData || !exchangeData) return;
  List<CostSection> sections;
  // Each row gives a range of exchange numbers and the ticket price within it. The popup gets
  // every range of this grade, as the count chosen there can run from one range into the next.
  for (const auto& row : Tables().ItemPieceCharExchange().Get(grade)) {
    sections.push_back({row->ExchangeCntMin, row->ExchangeCntMax, row->ReqTicketCnt});
  }
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIBuyAlertCount>(
      KeDefine::UI_BUYALERT_COUNT, KeUIManager::Instance().WindowOf<KeUIShopMain>());
  if (!popup) return;
  popup->SetText(GetString(kTextExchangeTitle), GetString(kTextExchangeMessage));
  popup->SetCost(CostType::Material, sections, Tables().ItemMat().GetIdByType(ItemMatType::CHAR_PIECE_TICKET),
                 exchangeCount);
  // The id is copied now, so the order stays with the piece the popup was opened for even if the
  // cell is refilled meanwhile. The cell goes along as a handle, since it may be gone when the
  // player confirms.
  popup->SetOnConfirm([cell = Handle<KeUISShopItemCharPiece>(this), id = charPieceItemData->Id](int count) {
    CharPieceExchangeAsync(cell, id, count);
  });
}

// Being static and taking its arguments by value, it can wait for the reply without the cell
// having to live that long.
Task<> KeUISShopItemCharPiece::CharPieceExchangeAsync(Handle<KeUISShopItemCharPiece> cell, int pieceId, int count) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(cell ? KeUIWindowRef::Around(*cell->GetNode()) : KeUIWindowRef(),
                                            CharPieceExchangeReq{.char_piece_id = pieceId, .count = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The exchange record has to change before UpdateCharPiece runs, because SetShopItem reads the
  // count from it to find the next price.
  Data().CharPieceExchange->Update(res->char_piece_exchange_info);
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  // A pooled cell may show another piece by now.
  if (context.IsValid() && cell && cell->Shown() && cell->Shown()->Id == pieceId) cell->UpdateCharPiece();
}

void KeUISShopItemCharPiece::OnUnload() {
  KeAssetUI::OnUnload();
  if (m_uiIcon) m_uiIcon->PutAsset();
  // With the handle cleared, a later SetShopItem does not put the same icon back again.
  m_uiIcon = nullptr;
}

KEST_REGISTER(KeUISShopCharPiece, Component) {
  KEST_FIELDS(m_ScvIconShopCharPieceItem, trEmpty);
  KEST_OPTIONAL_FIELDS(scvItemEffect);
}

void KeUISShopCharPiece::SetCharPieceShop() {
  exchangableList.clear();
  for (const auto& row : Tables().ItemPieceChar()) {
    if (Data().GetCharById(row->Id) && !exchangableList.Contains(row)) exchangableList.push_back(row);
  }
  trEmpty->SetActive(exchangableList.empty());
  // The return skips SetItems, so the cells of an earlier list have to be cleared here.
  if (exchangableList.empty()) return m_ScvIconShopCharPieceItem->ClearCells();
  m_ScvIconShopCharPieceItem->SetItems(
      exchangableList.Count(), Guarded([this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); }), false);
  if (scvItemEffect) scvItemEffect->Play();
}

void KeUISShopCharPiece::OnUpdateItem(int index, Handle<Node> go) {
  const auto cell = go ? go->Get<KeUISShopItemCharPiece>() : Handle<KeUISShopItemCharPiece>{};
  if (cell && exchangableList.HasIndex(index)) cell->SetShopItem(exchangableList[index]);
}

void KeUISShopCharPiece::ResetScrollView() {
  m_ScvIconShopCharPieceItem->ClearCells();
  if (scvItemEffect) scvItemEffect->GetNode()->SetLocalPosition({0, 0});
}

}  // namespace kest
