// The character-piece tab of the shop: pieces of the characters she owns, for tickets at a price that rises with
// each exchange made for that character.
#pragma once

#include "assets/asset.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "tables/fwd.h"

namespace kest {

class KeUIScViewVertical;
class KeUISIconItemCharPiece;
class LayoutGroupEffect;
class Text;

class KeUISShopItemCharPiece : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetShopItem(Ref<KeTableItemPieceCharData> piece);
  void UpdateCharPiece() { SetShopItem(charPieceItemData); }
  void OnBtnExchange();

  const Ref<KeTableItemPieceCharData>& Shown() const { return charPieceItemData; }
  // The exchange row that prices the next exchange; null when none holds it.
  const Ref<KeTableItemPieceCharExchangeData>& NextExchange() const { return exchangeData; }

 protected:
  void OnUnload() override;

 private:
  static Task<> CharPieceExchangeAsync(Handle<KeUISShopItemCharPiece> cell, int pieceId, int count);

  Handle<Node> m_trIconRoot;
  Handle<Text> m_txItemName;
  Handle<Text> m_txExchangeCount;
  Handle<Text> m_txPrice;
  Handle<Text> m_txInvenCount;
  Handle<KeUISIconItemCharPiece> m_uiIcon;
  Ref<KeTableItemPieceCharData> charPieceItemData;
  Ref<KeTableItemPieceCharExchangeData> exchangeData;
  int grade = 0;
  int exchangeCount = 0;
};

class KeUISShopCharPiece : public Component {
  KEST_COMPONENT;

 public:
  void SetCharPieceShop();
  void ResetScrollView();

  const List<Ref<KeTableItemPieceCharData>>& Offered() const { return exchangableList; }

 private:
  void OnUpdateItem(int index, Handle<Node> go);

  Handle<KeUIScViewVertical> m_ScvIconShopCharPieceItem;
  Handle<LayoutGroupEffect> scvItemEffect;
  Handle<Node> trEmpty;
  List<Ref<KeTableItemPieceCharData>> exchangableList;
};

}  // namespace kest
