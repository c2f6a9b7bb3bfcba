#include "protocol/character_item/sub_char.h"
#include "server/handler.h"
#include "server/rules/characters.h"
#include "server/rules/holdings.h"
#include "tables/catalogue/item_tables.h"

namespace kest::server {

// A character's pieces, once enough are gathered, make the character.
KEST_HANDLE(CharSubSummonReq) {
  const auto piece = call.tables.ItemPieceChar().Find([&](const auto& row) { return row->MixResult == req.char_id; });
  Need(piece, KTResult::BadCharPieceMetaId);
  Require(!FindChar(call, req.char_id), KTResult::KTR_ALREADY_EXIST_CHAR);
  Spend(call, RwdType::CharPiece, piece->Id, piece->MixCount);
  res.sub_char_list.push_back(AddSubChar(call, req.char_id));
  res.main_char = MainChar(call);
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
