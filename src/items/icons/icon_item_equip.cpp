/*
 * Draws equipment either as a kind from the table or as a piece somebody owns. Both fills reset
 * the icon, set what differs between them (enchantment, jewels, level outline) and end in Show,
 * which draws the common parts and installs the tooltip click. m_Equip tells the two apart and has
 * to be set before Show, because the god option effect is read from it.
 */
#include "items/icons/icon_item_equip.h"

#include "core/utils/color_utils.h"
#include "data/items/equip_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "items/tooltips/tooltip_pieces.h"
#include "items/tooltips/tooltip_rwd_item.h"
#include "tables/catalogue/item_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/images.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr char kEmptySocket[] = "Sprite/Common/E_JewelPlus";
constexpr char kLockedSocket[] = "Sprite/Common/E_JewelLock_01";
// Outline of the level text when IsEquipLv does not hold for the piece.
constexpr char kLevelTooHigh[] = "FB4B4B";

void SetOutline(Handle<Text> text, Color color) {
  if (text) text->EditFormat().outlineColor = color;
}

}  // namespace

KEST_REGISTER(KeUISIconItemEquip, KeUIIcon) {
  KEST_FIELDS(m_imgBorder, m_imgIcon);
  KEST_OPTIONAL_FIELDS(m_goNew, m_goJewelParent, m_imgJewel, m_txGrade, m_txLv, m_txEnchant, m_goGodOptFx,
                       m_goResetEnableGroup, m_goResetDisableGroup);
  KEST_HANDLERS(OnBtnItemEqu);
}

void KeUISIconItemEquip::GetAsset(EAssetType type) {
  KeUIIcon::GetAsset(type);
  // A lock left on from an earlier use would keep the icon from answering taps.
  TouchLock = false;
}

void KeUISIconItemEquip::ShowItem(int itemId, std::int64_t count) {
  const auto row = KeTableManager::Instance().ItemEquip()[itemId];
  SetItemEquip(row);
  // The fill has already returned without drawing, so the main part is hidden rather than left
  // showing an earlier piece.
  if (!row) SetActiveIfAny(GetNode()->Find("Main"), false);
}

void KeUISIconItemEquip::SetItemEquip(Ref<KeTableItemEquData> row) {
  ResetObject();
  if (!row) return;
  // Show would otherwise light the god option effect of the piece shown before.
  m_Equip = nullptr;
  ItemEnchant(0, m_txEnchant);
  // A kind has no sockets, and must not show the jewels or the warning of the last piece.
  ShowItemEquJewels(false);
  SetOutline(m_txLv, kBlack);
  Show(row);
}

void KeUISIconItemEquip::SetItemEquipBook(Ref<KeTableItemEquData> row) {
  SetItemEquip(row);
  // Replaces the tooltip click that Show has just installed, so it has to come after the fill.
  SetOnClick([this, id = row->Id] {
    if (!TouchLock) OpenEquipDetail(id);
  });
}

void KeUISIconItemEquip::SetItemEquip(Ref<KeEquipItemData> equip) {
  ResetObject();
  const auto row = KeTableManager::Instance().ItemEquip()[equip->Id];
  if (!row) return;
  m_Equip = equip;
  // Over-enchantment counts only for kinds that allow it: 10 with 2 on top shows as 12, or as 10
  // where OverEnct is not set.
  ItemEnchant(equip->Enchant + (row->OverEnct ? equip->OverEnchantUpgrade : 0), m_txEnchant);
  ItemEquJewels(equip->Jewels);
  SetOutline(m_txLv, KeDataRules::IsEquipLv(row) ? kBlack : KeUtils::HexToColor(kLevelTooHigh));
  Show(row);
}

void KeUISIconItemEquip::Show(Ref<KeTableItemEquData> row) {
  ItemIcon(row->Icon, m_imgIcon);
  // Only the picture is turned, by the angle its row gives; the border stays upright.
  m_imgIcon->GetNode()->SetRotation(row->IconAngle);
  if (const auto grade = KeTableManager::Instance().ItemEquipGrade()[row->Grade]) {
    ItemGradeBorder(grade->Border, m_imgBorder);
  }
  ItemLv(row->Lv, m_txLv);
  ItemGodOptEffect();
  if (m_txGrade) KeUIUtils::TextEquipGrade(static_cast<EquipGradeType>(row->Grade), m_txGrade);
  SetOnClick([this, row] {
    // The lock is read at the tap, not at the fill, so an owner can set or lift it afterwards.
    if (!TouchLock) OpenTooltip(row);
  });
}

// The list has one entry for each open socket, with 0 for an empty one. Given one empty and one
// filled entry and three sockets, the first shows the plus, the second its jewel, and the third
// the lock with its frame switched off.
void KeUISIconItemEquip::ItemEquJewels(const List<int>& jewels) {
  for (int i = 0; i < m_imgJewel.Count(); ++i) {
    const Handle<Image> socket = m_imgJewel[i];
    const bool isOpen = i < jewels.Count();
    socket->GetNode()->Parent()->Get<Image>()->SetEnabled(isOpen);
    if (!isOpen || jewels[i] <= 0) {
      KeUIUtils::SetImage(isOpen ? kEmptySocket : kLockedSocket, socket);
    } else if (const auto jewel = KeTableManager::Instance().ItemJewel()[jewels[i]]) {
      KeUIUtils::SetTableIconImage(jewel->Icon, socket);
    }
  }
}

void KeUISIconItemEquip::ItemGodOptEffect() {
  // Turns two flags into an index: the first option alone gives 0, the second alone 1, both 2.
  // Neither, or a kind from the table, gives -1, which matches no effect and switches them all
  // off.
  const int shown = m_Equip ? (m_Equip->GodOption1 != 0) + 2 * (m_Equip->GodOption2 != 0) - 1 : -1;
  for (int i = 0; i < m_goGodOptFx.Count(); ++i) m_goGodOptFx[i]->SetActive(i == shown);
}

void KeUISIconItemEquip::ResetObject() {
  for (const Handle<Node> part : m_goResetEnableGroup) part->SetActive(true);
  // Runs after the enabling loop, so a part listed in both groups ends up hidden.
  for (const Handle<Node> part : m_goResetDisableGroup) part->SetActive(false);
  BtnActive(true);
}

void KeUISIconItemEquip::BtnActive(bool active) {
  if (const Handle<Button> button = Get<Button>()) button->SetEnabled(active);
}

void KeUISIconItemEquip::OpenTooltip(Ref<KeTableItemEquData> row) const {
  OpenItemTooltip(row, m_imgBorder->GetNode());
}

void KeUISIconItemEquip::OnBtnItemEqu() { OpenEquipTooltip(m_Equip); }

}  // namespace kest
