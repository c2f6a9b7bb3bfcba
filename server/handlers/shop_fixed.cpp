#include "protocol/character_item/char_piece.h"
#include "protocol/shop_event/shop.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"

// The shop's fixed-price tabs: jewels for their table price, and pieces of owned heroes for tickets.
namespace kest::server {
namespace {

// Enough for any purse, and far from overflowing a price.
constexpr int kMostAtOnce = 9999;

int NeedCount(int count) {
  Require(count >= 1 && count <= kMostAtOnce, KTResult::BadCount);
  return count;
}

}  // namespace

KEST_HANDLE(ShopResourceBuyReq) {
  const int count = NeedCount(req.buy_count);
  const auto row = Need(call.tables.ShopResource()[req.shop_id], KTResult::BadMetaData);
  Require(row->ShopTab == EShopType::JEWEL, KTResult::BadParameter);
  const auto reward = Need(call.tables.RewardElement()[row->RwdElement], KTResult::BadMetaData);
  Charge(call, row->CostType, std::int64_t{row->ReqVal} * count, row->CostItem);
  if (row->Gold > 0) Charge(call, CostType::Gold, std::int64_t{row->Gold} * count);
  Grant(call, reward->Type, reward->Par, std::int64_t{reward->ValMin} * count);
  res.change_list = call.TakeChanges();
}

// The n-th exchange for a hero is priced by the row of her grade whose range holds n.
KEST_HANDLE(CharPieceExchangeReq) {
  const int count = NeedCount(req.count);
  const auto piece = Need(call.tables.ItemPieceChar()[req.char_piece_id], KTResult::BadMetaData);
  NeedChar(call, piece->Id);
  const auto hero = Need(call.tables.Character()[piece->Id], KTResult::BadMetaData);
  const auto made = FindOrAdd(call.account.char_piece_exchange_list, &CharPieceExchangeProto::char_piece_id, piece->Id);
  std::int64_t tickets = 0;
  std::int64_t pieces = 0;
  for (int n = made->count + 1; n <= made->count + count; ++n) {
    const auto step = Need(call.tables.ItemPieceCharExchange().Get(hero->Grade, n), KTResult::BadMetaData);
    tickets += step->ReqTicketCnt;
    pieces += step->RwdPieceCnt;
  }
  Charge(call, CostType::Material, tickets, call.tables.ItemMat().GetIdByType(ItemMatType::CHAR_PIECE_TICKET));
  Grant(call, RwdType::CharPiece, piece->Id, pieces);
  made->count += count;
  res.char_piece_exchange_info = made;
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
