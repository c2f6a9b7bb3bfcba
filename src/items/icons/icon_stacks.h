// The icons of items that stack. Each is filled from a table row and a count, or from a stack that the player owns;
// an item without a row leaves it as it was.
#pragma once

#include "data/fwd.h"
#include "engine/base/ref.h"
#include "items/icons/icon.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

class KeUIEffect;

class KeUISIconItemMat : public KeUIIconItem {
  KEST_COMPONENT;

 public:
  void GetAsset(EAssetType type) override;
  void ShowItem(int itemId, std::int64_t count) override;

  // With `bShortCut`, a tap tells where to find the material.
  void SetItemMat(Ref<KeTableItemMatData> row, std::int64_t iCount, bool bShortCut = false);
  void SetItemMat(Ref<KeMaterialItemData> data, bool bShortCut = false);
  // These two show only a picture.
  void SetItemMat(Ref<KeTableItemMethodData> method);
  void SetItemMat(Ref<KeTableItemPieceCharData> piece);

  void SetShortCut(int materialId);
  void SetTooltip(int materialId) { SetTooltipOnClick(RwdType::Material, materialId); }
  using KeUIIconItem::SetSubInfoActive;
  void SetSubInfoActive(EIconActiveOptions options) override { ShowTexts(options); }
  void SetActiveName(bool active);
  void SetCount(std::int64_t count) { ItemCount(count, m_txCount); }
  void SetSelect(bool selected) { SetActiveIfAny(m_goSelect, selected); }

  // The first parameter of a material of that type, else 0.
  int GetItemMatTypeValue(ItemMatType type) const;
  std::int64_t MatItemCount() const { return m_iCount; }
  // The full tooltip of the owned stack.
  void OnBtnItemMat();

  Handle<Image> m_imgIconBg;
  Handle<KeUIEffect> m_uiEffectIcon;
  Ref<KeMaterialItemData> m_Material;
  Ref<KeTableItemMatData> m_tableItemMat;

 private:
  void Show(const KeTableItemMatData& row, std::int64_t count, bool bShortCut);
  void ShowPicture(int iconId, float scale, bool hasBorder);

  Handle<Node> m_goSelect;
  std::int64_t m_iCount = 0;
};

class KeUISIconItemJewel : public KeUIIconItem {
  KEST_COMPONENT;

 public:
  void ShowItem(int itemId, std::int64_t count) override;
  void SetItemJewel(Ref<KeTableItemJewelData> row, std::int64_t count);
  void SetItemJewel(Ref<KeJewelItemData> data);
  void SetTooltipEquJewel(int iJewelID, std::int64_t iCount);
  void OnBtnItemJewel();

  Ref<KeJewelItemData> m_ItemKeJewelItemData;

 private:
  bool Show(Ref<KeTableItemJewelData> row, std::int64_t count);

  Handle<Text> m_txLv;
};

class KeUISIconItemEquipPiece : public KeUIIconItem {
  KEST_COMPONENT;

 public:
  void ShowItem(int itemId, std::int64_t count) override;
  void SetItemPieceEqu(Ref<KeTableItemPieceEquData> row, std::int64_t iCount);
  // With `bUnCompleteCheck`, a mark shows when there are enough pieces to compose.
  void SetItemPieceEqu(Ref<KeEquipPieceItemData> data, bool bUnCompleteCheck);
  using KeUIIconItem::SetSubInfoActive;
  void SetSubInfoActive(EIconActiveOptions options) override;
  void OnClickItemPieceEqu();

  Ref<KeEquipPieceItemData> m_KeEquipPieceItemData;

 private:
  Handle<Text> m_txGrade;
  Handle<Node> m_goNewIcon;
};

class KeUISIconItemCharPiece : public KeUIIconItem {
  KEST_COMPONENT;

 public:
  void GetAsset(EAssetType type) override;
  void ShowItem(int itemId, std::int64_t count) override;

  void SetItemCharPiece(Ref<KeTableItemPieceCharData> row, std::int64_t iCount);
  void SetItemCharPiece(Ref<CharPieceProto> piece);
  void SetItemCharPiece(Ref<KeCharPieceItemData> data);
  // Shows the same piece again, with what the player holds now.
  void SetItemCharPiece();
  using KeUIIconItem::SetSubInfoActive;
  void SetSubInfoActive(EIconActiveOptions options) override;
  void ShowCharPieceDecompose();

  Ref<KeCharPieceItemData> m_KeCharPieceItemData;

 private:
  // The pieces held, of those needed.
  Handle<Text> m_txCharNotCount;
  Ref<KeTableItemPieceCharData> m_tableItemCharPiece;
  std::int64_t m_iCount = 0;
};

// Part of the screen that shows it, which also fills it.
class KeUISIconItemCharPieceTicket : public KeUIIconItem {
 public:
  void ShowItem(int itemId, std::int64_t count) override { ItemCount(count, m_txCount); }

 protected:
  void OnStart() override;
};

}  // namespace kest
