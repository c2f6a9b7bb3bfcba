#pragma once

#include "tables/catalogue/item_rows.h"
#include "tables/json_table.h"

namespace kest {

class KeTableItemMat : public KeJsonTable<KeTableItemMatData> {
 public:
  using KeJsonTable::KeJsonTable;

  // The first material of that type; -1 when there is none.
  int GetIdByType(ItemMatType matType) const;
  // Ordered by id.
  List<Ref<KeTableItemMatData>> GetItemMatList(ItemMatType matType) const;
  ItemMatFunc GetItemMatFunc(int id) const;
};

class KeTableItemToken : public KeJsonTable<KeTableItemTokenData> {
 public:
  using KeJsonTable::KeJsonTable;

  // -1 when there is none.
  int GetIdByType(TokenType tokenType) const;
};

class KeTableItemPieceCharExchange : public KeJsonTable<KeTableItemPieceCharExchangeData> {
 public:
  using KeJsonTable::KeJsonTable;

  List<Ref<KeTableItemPieceCharExchangeData>> Get(int grade) const;
  Ref<KeTableItemPieceCharExchangeData> Get(int grade, int exchangeCount) const;
};

}  // namespace kest
