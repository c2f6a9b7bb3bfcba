/*
 * Fills the icons of stackable items, mostly from a table row found by id or from a stack that the
 * player owns. The setters look up the row, hand it to ShowRow for the common parts and then
 * choose what a tap does. Those given an owned stack also keep a reference to it, which the button
 * handlers use to open the tooltip. An icon can be filled many times, so a fill also has to undo
 * what an earlier one left, such as a smaller picture or hidden texts. The ShowItem versions here
 * are the entry by id, and fall back to ShowNothing when the table has no such row.
 */
#include "items/icons/icon_stacks.h"

#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/growth/jewel_tooltip.h"
#include "items/inventory/inven_main.h"
#include "items/tooltips/tooltip_item_mat.h"
#include "items/tooltips/tooltip_pieces.h"
#include "protocol/core/item.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/ui_effect.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextStackHeldOfNeeded = 2000141;
constexpr float kMethodPictureScale = 0.8f;

}  // namespace

KEST_REGISTER(KeUISIconItemMat, KeUIIconItem) {
  // Optional fields may be null in a given template, so the code below tests them or goes through
  // SetActiveIfAny.
  KEST_OPTIONAL_FIELDS(m_imgIconBg, m_uiEffectIcon, m_goSelect);
  KEST_HANDLERS(OnBtnItemMat);
}
KEST_REGISTER(KeUISIconItemJewel, KeUIIconItem) {
  KEST_OPTIONAL_FIELDS(m_txLv);
  KEST_HANDLERS(OnBtnItemJewel);
}
KEST_REGISTER(KeUISIconItemEquipPiece, KeUIIconItem) {
  KEST_OPTIONAL_FIELDS(m_txGrade, m_goNewIcon);
  KEST_HANDLERS(OnClickItemPieceEqu);
}
KEST_REGISTER(KeUISIconItemCharPiece, KeUIIconItem) {
  KEST_OPTIONAL_FIELDS(m_txCharNotCount);
  KEST_HANDLERS(ShowCharPieceDecompose);
}
KEST_REGISTER(KeUISIconItemCharPieceTicket, KeUIIconItem) {}

// Brings the icon back to a neutral state for its next user: not selected, background on, no
// colour effect. m_uiEffectIcon and m_imgIconBg are public, so an owner may have changed them.
void KeUISIconItemMat::GetAsset(EAssetType type) {
  KeUIIconItem::GetAsset(type);
  SetSelect(false);
  SetActiveIfAny(m_imgIconBg, true);
  if (m_uiEffectIcon) m_uiEffectIcon->SetEffectMode(KeUIEffect::EEffectMode::None);
}

void KeUISIconItemMat::ShowItem(int itemId, std::int64_t count) {
  if (const auto row = Tables().ItemMat()[itemId]) return SetItemMat(row, count);
  // Nothing of the material shown before stays, its worth neither.
  m_Material = nullptr;
  m_tableItemMat = nullptr;
  m_iCount = 0;
  ShowNothing();
}

void KeUISIconItemMat::SetItemMat(Ref<KeTableItemMatData> row, std::int64_t iCount, bool bShortCut) {
  if (!row) return;
  // A plain row has no owned stack behind it, so the stack of an earlier fill must not stay for
  // OnBtnItemMat.
  m_Material = nullptr;
  m_tableItemMat = row;
  m_iCount = iCount;
  Show(*row, iCount, bShortCut);
}

void KeUISIconItemMat::SetItemMat(Ref<KeMaterialItemData> data, bool bShortCut) {
  const auto row = Tables().ItemMat()[data->Id];
  if (!row) return;
  m_Material = data;
  m_tableItemMat = row;
  Show(*row, data->Count.Value(), bShortCut);
}

void KeUISIconItemMat::SetItemMat(Ref<KeTableItemMethodData> method) {
  // Par is read as a material id only when the method is of the Material type. With another type,
  // or an id without a row, the method's own picture is shown at full size and without a border.
  const auto row = method->Type == ItemMethodType::Material ? Tables().ItemMat()[method->Par] : nullptr;
  if (!row) return ShowPicture(method->Icon, 1, false);
  m_tableItemMat = row;
  ShowPicture(row->Icon, kMethodPictureScale, true);
  // ShowPicture has just switched the border on; this gives it the grade of the material.
  ItemGradeBorder(row->Border, m_imgBorder);
}

void KeUISIconItemMat::SetItemMat(Ref<KeTableItemPieceCharData> piece) { ShowPicture(piece->Icon, 1, false); }

void KeUISIconItemMat::Show(const KeTableItemMatData& row, std::int64_t count, bool bShortCut) {
  SetSubInfoActive(true);
  SetActiveIfAny(m_imgBorder, true);
  // A picture of a method may have left the icon at 0.8 of its size, so a normal fill sets the
  // scale back.
  m_imgIcon->GetNode()->SetScale({1, 1});
  ShowRow(row, count);
  bShortCut ? SetShortCut(row.Id) : SetTooltip(row.Id);
}

// Picture only: the count and the other texts go, and the owned stack is forgotten, so
// OnBtnItemMat has none to show. Show turns the texts and the border on again.
void KeUISIconItemMat::ShowPicture(int iconId, float scale, bool hasBorder) {
  m_Material = nullptr;
  SetSubInfoActive(false);
  SetActiveIfAny(m_txCount, false);
  SetActiveIfAny(m_imgBorder, hasBorder);
  m_imgIcon->GetNode()->SetScale({scale, scale});
  ItemIcon(iconId, m_imgIcon);
}

void KeUISIconItemMat::SetShortCut(int materialId) {
  const bool hasMethod = Tables().ItemMethod().Find([&](auto row) { return row->Par == materialId; }) != nullptr;
  // With no method row to lead to, the tap opens the ordinary tooltip instead.
  if (!hasMethod) return SetTooltip(materialId);
  // The id is captured by value, so the tap keeps this material's id after the call has returned.
  SetOnClick([materialId] { KeUIUtils::OpenShortcut(ItemMethodType::Material, materialId); });
}

void KeUISIconItemMat::SetActiveName(bool active) {
  if (!m_txName) return KeDebug::LogWarning("ItemMat m_txName == Null");
  m_txName->SetActive(active);
}

int KeUISIconItemMat::GetItemMatTypeValue(ItemMatType type) const {
  // The null test comes first and the empty test before the read, since Param may have no entries.
  // A material of the asked type with Param {30, 5} gives 30; with another type it gives 0.
  return m_tableItemMat && m_tableItemMat->Type == type && !m_tableItemMat->Param.empty() ? m_tableItemMat->Param[0]
                                                                                          : 0;
}

void KeUISIconItemMat::OnBtnItemMat() { OpenMaterialTooltip(m_Material); }

void KeUISIconItemJewel::ShowItem(int itemId, std::int64_t count) {
  const auto row = Tables().ItemJewel()[itemId];
  row ? SetItemJewel(row, count) : ShowNothing();
}

void KeUISIconItemJewel::SetItemJewel(Ref<KeTableItemJewelData> row, std::int64_t count) {
  // The stack is dropped only if the row was found. Otherwise the icon still shows the earlier
  // jewel, and its stack has to stay with it.
  if (Show(row, count)) m_ItemKeJewelItemData = nullptr;
}

void KeUISIconItemJewel::SetItemJewel(Ref<KeJewelItemData> data) {
  if (Show(Tables().ItemJewel()[data->Id], data->Count.Value())) m_ItemKeJewelItemData = data;
}

void KeUISIconItemJewel::SetTooltipEquJewel(int iJewelID, std::int64_t iCount) {
  Show(Tables().ItemJewel()[iJewelID], iCount);
}

// Common fill for the jewel setters. The result tells them whether the icon now shows this jewel,
// and so whether they may change the stored stack.
bool KeUISIconItemJewel::Show(Ref<KeTableItemJewelData> row, std::int64_t count) {
  SetSubInfoActive(true);
  if (!row) return false;
  ItemLv(row->Lv, m_txLv);
  ShowRow(*row, count);
  SetTooltipOnClick(RwdType::Jewel, row->Id);
  return true;
}

// A held stack opens its own tooltip, above the bag.
void KeUISIconItemJewel::OnBtnItemJewel() {
  if (!m_ItemKeJewelItemData) return;
  const auto inven = KeUIManager::Instance().WindowOf<KeUIInvenMain>();
  // Without the bag window there is nothing to place the popup over, so the general tooltip opens
  // by id.
  if (!inven) return OpenTooltip(RwdType::Jewel, m_ItemKeJewelItemData->Id);
  if (const auto tooltip =
          KeUIManager::Instance().OpenPopup<KeUITooltip_ItemJewel>(KeDefine::UI_TOOLTIP_ITEM_JEWEL, inven)) {
    tooltip->SetTooltip(m_ItemKeJewelItemData);
  }
}

void KeUISIconItemEquipPiece::ShowItem(int itemId, std::int64_t count) {
  const auto row = Tables().ItemPieceEquip()[itemId];
  row ? SetItemPieceEqu(row, count) : ShowNothing();
}

void KeUISIconItemEquipPiece::SetItemPieceEqu(Ref<KeTableItemPieceEquData> row, std::int64_t iCount) {
  if (!row) return;
  // Also clears the stack and the mark for the overload below, which fills through this one.
  m_KeEquipPieceItemData = nullptr;
  SetSubInfoActive(true);
  SetActiveIfAny(m_goNewIcon, false);
  ShowRow(*row, iCount);
  if (m_txGrade) KeUIUtils::TextEquipGrade(static_cast<EquipGradeType>(row->Grade), m_txGrade);
  SetTooltipOnClick(RwdType::EquipPiece, row->Id);
}

void KeUISIconItemEquipPiece::SetItemPieceEqu(Ref<KeEquipPieceItemData> data, bool bUnCompleteCheck) {
  const auto row = Tables().ItemPieceEquip()[data->Id];
  if (!row) return;
  SetItemPieceEqu(row, data->Count.Value());
  // Must follow the fill above, which resets both the stack and the mark. With a MixCount of 50,
  // the mark shows at 50 pieces but not at 49, and only if the caller asked for the check.
  m_KeEquipPieceItemData = data;
  SetActiveIfAny(m_goNewIcon, bUnCompleteCheck && data->Count.Value() >= row->MixCount);
}

void KeUISIconItemEquipPiece::SetSubInfoActive(EIconActiveOptions options) {
  // Everything is turned on first, so texts hidden by an earlier choice can return; ShowTexts then
  // applies the options. HideAll skips that step.
  if (options != EIconActiveOptions::HideAll) SetSubInfoActive(true);
  ShowTexts(options);
}

void KeUISIconItemEquipPiece::OnClickItemPieceEqu() { OpenEquipPieceTooltip(m_KeEquipPieceItemData); }

void KeUISIconItemCharPiece::GetAsset(EAssetType type) {
  KeUIIconItem::GetAsset(type);
  SetActiveIfAny(m_txCharNotCount, false);
}

void KeUISIconItemCharPiece::ShowItem(int itemId, std::int64_t count) {
  const auto row = Tables().ItemPieceChar()[itemId];
  row ? SetItemCharPiece(row, count) : ShowNothing();
}

void KeUISIconItemCharPiece::SetItemCharPiece(Ref<KeTableItemPieceCharData> row, std::int64_t iCount) {
  if (!row) return;
  m_tableItemCharPiece = row;
  m_iCount = iCount;
  SetItemCharPiece();
  SetTooltipOnClick(RwdType::CharPiece, row->Id);
}

void KeUISIconItemCharPiece::SetItemCharPiece(Ref<CharPieceProto> piece) {
  // An id without a row arrives as null and leaves the shown piece as it was.
  SetItemCharPiece(Tables().ItemPieceChar()[piece->char_piece_id], piece->count);
}

void KeUISIconItemCharPiece::SetItemCharPiece(Ref<KeCharPieceItemData> data) {
  m_KeCharPieceItemData = data;
  SetItemCharPiece(Tables().ItemPieceChar()[data->Id], data->Count.Value());
  // Hidden after the fill, which has just written it. SetSubInfoActive with ShowHaveCount brings
  // it back.
  SetActiveIfAny(m_txCharNotCount, false);
}

// Does nothing before the first fill. The item count is the one given at that fill, while the held
// amount is read anew: with 12 held and a MixCount of 30, the text receives 12 and 30.
void KeUISIconItemCharPiece::SetItemCharPiece() {
  if (!m_tableItemCharPiece) return;
  SetSubInfoActive(true);
  ShowRow(*m_tableItemCharPiece, m_iCount);
  if (!m_txCharNotCount) return;
  const int held = KeDataManager::Instance().CharPiece->GetCount(m_tableItemCharPiece->Id);
  m_txCharNotCount->SetText(
      GetString(kTextStackHeldOfNeeded, ToNumberString(held), ToNumberString(m_tableItemCharPiece->MixCount)));
}

void KeUISIconItemCharPiece::SetSubInfoActive(EIconActiveOptions options) {
  if (options != EIconActiveOptions::HideAll) SetSubInfoActive(true);
  ShowTexts(options);
  // The base options do not cover this text, so its flag is applied here, after the bool overload
  // has run.
  SetActiveIfAny(m_txCharNotCount, HasFlag(options, EIconActiveOptions::ShowHaveCount));
}

void KeUISIconItemCharPiece::ShowCharPieceDecompose() { OpenCharPieceTooltip(m_KeCharPieceItemData); }

void KeUISIconItemCharPieceTicket::OnStart() {
  KeUIIconItem::OnStart();
  const int id = Tables().ItemMat().GetIdByType(ItemMatType::CHAR_PIECE_TICKET);
  // A negative id stands for no such material; the tap then stays as the base class left it.
  if (id >= 0) SetTooltipOnClick(RwdType::Material, id);
}

}  // namespace kest
