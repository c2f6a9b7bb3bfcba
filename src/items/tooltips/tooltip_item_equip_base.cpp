/*
 * Draws the head shared by the windows about one equipment piece, and carries a growth result back
 * into the user data and onto the screen. A window first loads the piece and its table rows with
 * ItemEquipTables; ItemEquipInfo then counts the worn set pieces, creates the head and hands it
 * those rows. In the inherit windows the head also works as a button, which finds the list or
 * window among its parents when tapped. After a growth, AfterGrowth updates the data first and
 * redraws second, so that the redraw starts from the new piece.
 */
#include "items/tooltips/tooltip_item_equip_base.h"

#include "assets/asset_manager.h"
#include "character/tab/character_tab.h"
#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "data/items/equip_power.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "items/growth/equip_inherit.h"
#include "items/icons/icon_item_equip.h"
#include "items/inventory/inven_main.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "net/api_server.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUICharacter;

namespace {

constexpr int kTextBattlePoint = 2000490;
constexpr int kTextSetCount = 2000141;
constexpr int kTextNeedsLevel = 2003191;
constexpr int kTextOverEnchantMost = 2004501;
constexpr int kTextTypeName = 2003673;
constexpr char kNameTooHigh[] = "{0} <color=#FB4B4B>({1})</color>";
constexpr char kNameOverEnchanted[] = "{0} (+{1}) {2}";
constexpr char kNameOverEnchantedOnce[] = "{0} <color=#E0E0E0>(+{1}) {2}</color>";
constexpr char kTypeLine[] = "<color=#0d6cb6>{0}</color>";
constexpr char kJobLine[] = " <color=#d27c0d>({0})</color>";
constexpr char kEquipInfoPath[] = "ItemEqu/ItemEquInfo";

bool InCharacterState() { return KeGameStateManager::Instance().CurrentState() == EGameState::Character; }

}  // namespace

KEST_REGISTER(KeUISTooltip_ItemEquipInfo, KeAssetUI) {
  KEST_FIELDS(m_trIconPos, m_txBattlePoint, m_txSetItemName, m_txType);
  // A layout may leave these two out, so each use tests them for null. The fields in the list
  // above are used without a test and have to be bound.
  KEST_OPTIONAL_FIELDS(m_txName, m_BtnInherit);
}
KEST_REGISTER(KeUITooltip_ItemEquipBase, KeUIWindow) { KEST_FIELDS(m_trIconPos); }

void KeUISTooltip_ItemEquipInfo::SetEquipInfo(const TooltipItemEquipData& piece, int iSetItemCount,
                                              int iSetTotalCount) {
  // Without a piece and its main row nothing is touched, and the head keeps what it showed before.
  // The set and type rows may be null; they are tested where they are used.
  if (!piece.m_Equip || !piece.m_tableItemEquip) return;
  m_Equip = piece.m_Equip;
  m_tableItemEquip = piece.m_tableItemEquip;
  m_tableItemEquipSet = piece.m_tableItemEquipSet;
  m_tableItemEquipType = piece.m_tableItemEquipType;
  m_tableItemEquipGrade = piece.m_tableItemEquipGrade;
  ShowIcon();
  ShowNameAndType();
  // Set 0 marks a piece that belongs to no set. The count is added only in the Character state,
  // because ItemEquipSetCount counts only there and leaves the total at 0 elsewhere.
  const bool hasSet = m_tableItemEquip->Set != 0 && m_tableItemEquipSet;
  m_txSetItemName->SetActive(hasSet);
  if (hasSet) {
    std::string line = GetString(m_tableItemEquipSet->Name);
    if (InCharacterState()) line += " " + GetString(kTextSetCount, iSetItemCount, iSetTotalCount);
    m_txSetItemName->SetText(line);
  }
  // The button starts switched off, and BtnInherit switches it on. That call therefore has to come
  // after the piece is set, here or in SetTargetInherit.
  if (m_BtnInherit) m_BtnInherit->SetInteractable(false);
}

void KeUISTooltip_ItemEquipInfo::SetTargetInherit(Ref<KeEquipItemData> equip) {
  if (!equip) return;
  m_Equip = equip;
  m_tableItemEquip = Tables().ItemEquip()[equip->Id];
  if (!m_tableItemEquip) return;
  // Cleared so that a head filled earlier by SetEquipInfo does not keep the set row of another
  // piece.
  m_tableItemEquipSet = nullptr;
  m_tableItemEquipType = Tables().ItemEquipType()[m_tableItemEquip->Type];
  m_tableItemEquipGrade = Tables().ItemEquipGrade()[m_tableItemEquip->Grade];
  ShowIcon();
  ShowNameAndType();
  m_txSetItemName->SetActive(false);
  if (m_BtnInherit) m_BtnInherit->SetInteractable(false);
}

void KeUISTooltip_ItemEquipInfo::ShowIcon() {
  // A head can be filled more than once, so the earlier cell is given back before a new one is
  // created under the same node.
  if (m_uiItemEquip) m_uiItemEquip->PutAsset();
  m_uiItemEquip = KeUIUtils::CreateItemCell<KeUISIconItemEquip>(m_trIconPos, KeDefine::ITEM_ICON_EQUIP);
  if (!m_uiItemEquip) return;
  m_uiItemEquip->TouchLock = true;
  m_uiItemEquip->SetItemEquip(m_Equip);
  m_uiItemEquip->BtnActive(false);
}

std::string KeUISTooltip_ItemEquipInfo::NameLine(const KeEquipItemData& equip, const KeTableItemEquData& row,
                                                 int playerLevel) {
  const auto& constants = *KeTableManager::Instance().GameConstant();
  const std::string name = GetString(row.Name);
  // ItemEqu_ReqLv is how far a piece may be above the player's level. With a value of 5 and a
  // piece of level 30, a player at 24 gives 29 < 30 and sees the name with 25 in red; at 25 the
  // test fails. This warning comes before the over-enchant suffix, so a piece that is too high
  // never shows its count.
  if (playerLevel + constants.ItemEqu_ReqLv < row.Lv) {
    return Format(kNameTooHigh, name, GetString(kTextNeedsLevel, row.Lv - constants.ItemEqu_ReqLv));
  }
  if (equip.OverEnchantUpgrade == 0) return name;
  // Only a nonzero count gets this far. The row's OverEnct decides the look: the plain suffix when
  // it is set, the grey one when it is not. The last argument is the most that the constants
  // allow.
  return Format(row.OverEnct ? kNameOverEnchanted : kNameOverEnchantedOnce, name, equip.OverEnchantUpgrade,
                GetString(kTextOverEnchantMost, constants.OverEnct_EnctMax));
}

void KeUISTooltip_ItemEquipInfo::ShowNameAndType() {
  if (m_txName) m_txName->SetText(NameLine(*m_Equip, *m_tableItemEquip, Data().User->Lv.Value()));
  m_txBattlePoint->SetText(GetString(kTextBattlePoint, ToNumberString(EquipPower(Tables(), *m_Equip))));
  // The type and job line belongs to the Inven state only. In other states, or without a type row,
  // the text is hidden and its old content is left alone.
  const bool inInven = KeGameStateManager::Instance().CurrentState() == EGameState::Inven;
  m_txType->SetActive(inInven && m_tableItemEquipType);
  if (!inInven || !m_tableItemEquipType) return;
  m_txType->SetText(Format(kTypeLine, GetString(kTextTypeName, GetString(m_tableItemEquipType->Name))) +
                    Format(kJobLine, KeUIUtils::GetJobString(static_cast<JobType>(m_tableItemEquipType->JobType))));
}

void KeUISTooltip_ItemEquipInfo::BtnInherit(bool isTarget) {
  if (!m_BtnInherit) return;
  m_BtnInherit->SetInteractable(true);
  // Cleared first, so that a head given its role a second time does not run two handlers on one
  // tap.
  m_BtnInherit->onClick.Clear();
  m_BtnInherit->onClick.Subscribe(this, [this, isTarget] { isTarget ? OnBtnTargetItem() : OnBtnInheritItem(); });
}

// A cell of the inherit list: its piece becomes the target, and the list has done its work.
void KeUISTooltip_ItemEquipInfo::OnBtnInheritItem() {
  // The list is looked up at the moment of the tap; a cell that is not under one does nothing.
  if (const auto list =
          GetNode()->GetInParents<KeUITooltip_ItemEquipInheritList>(KeUITooltip_ItemEquipInheritList::PartKey()))
    list->Choose(m_Equip);
}

// The shown target: a tap takes it away.
void KeUISTooltip_ItemEquipInfo::OnBtnTargetItem() {
  if (const auto inherit =
          GetNode()->GetInParents<KeUITooltip_ItemEquipInherit>(KeUITooltip_ItemEquipInherit::PartKey()))
    inherit->SetTargetEquip(nullptr);
}

// The icon is this header's own, so it goes with it rather than back to the pool.
void KeUISTooltip_ItemEquipInfo::OnUnload() {
  KeAssetUI::OnUnload();
  if (m_uiItemEquip) m_uiItemEquip->GetNode()->Destroy();
  m_uiItemEquip = nullptr;
}

// The piece goes through the shared record, which resolves its rows, and the results are then held
// in this window's own members. If there is no record, the members keep their earlier values.
void KeUITooltip_ItemEquipBase::ItemEquipTables(Ref<KeEquipItemData> equip) {
  Data().SetTooltipEquipData(equip);
  const auto shared = Data().TooltipEquipData;
  if (!shared) return;
  m_Equip = shared->m_Equip;
  m_tableItemEquip = shared->m_tableItemEquip;
  m_tableItemEquipSet = shared->m_tableItemEquipSet;
  m_tableItemEquipType = shared->m_tableItemEquipType;
  m_tableItemEquipGrade = shared->m_tableItemEquipGrade;
}

void KeUITooltip_ItemEquipBase::ItemEquipInfo() {
  // Takes away the head of the previous drawing; without this, each redraw would put another one
  // under the same node.
  KeAssetManager::Instance().PutAssetChild(m_trIconPos, false);
  // Has to run before SetEquipInfo, which is given the two counts.
  ItemEquipSetCount();
  m_uiItemEquip =
      KeAssetManager::Instance().GetAsset<KeUISTooltip_ItemEquipInfo>(EAssetType::UI, kEquipInfoPath, m_trIconPos);
  if (!m_uiItemEquip) return;
  const TooltipItemEquipData piece{.m_Equip = m_Equip,
                                   .m_tableItemEquip = m_tableItemEquip,
                                   .m_tableItemEquipSet = m_tableItemEquipSet,
                                   .m_tableItemEquipType = m_tableItemEquipType,
                                   .m_tableItemEquipGrade = m_tableItemEquipGrade};
  m_uiItemEquip->SetEquipInfo(piece, m_iSetItemCount, m_iSetTotalCount);
}

void KeUITooltip_ItemEquipBase::ItemEquipSetCount() {
  // A total of 0 stands for "not counted": nothing worn is known, the piece has no set, or the
  // game is not in the Character state.
  m_iSetTotalCount = 0;
  if (m_ListEquipChar.empty() || !m_tableItemEquip || m_tableItemEquip->Set == 0 || !m_tableItemEquipSet ||
      !InCharacterState()) {
    return;
  }
  // For a set of 4 pieces with 2 worn, whole is 4 and worn is 2.
  const SetCount count = WornOfSet(Tables(), m_tableItemEquip->Set, m_ListEquipChar);
  m_iSetTotalCount = count.whole;
  m_iSetItemCount = count.worn;
}

// An id that matches no character gives null, and AfterGrowth then draws no stat lines.
Ref<CharParamProto> KeUITooltip_ItemEquipBase::ParametersOf(int charId) {
  const auto character = Data().GetCharById(charId);
  return character ? character->Parameters : nullptr;
}

Ref<KeEquipItemData> KeUITooltip_ItemEquipBase::AfterGrowth(const KeUIWindowContext& context,
                                                            Ref<CharParamProto> before, Ref<CharProto> charInfo,
                                                            Ref<EquipProto> equip,
                                                            const List<Ref<ItemChangeBaseProto>>& changes) {
  // Drawn before UpdateChar, because the earlier stats may be the stored character's own
  // parameters, as ParametersOf returns them, and the update could change them.
  if (before && charInfo) KeUIUtils::DrawLineMsg_CharParameter(before, charInfo->char_param, false);
  if (charInfo) Data().UpdateChar(charInfo);
  KeUserDataChangeset::New(changes)->Apply();
  // A response without a piece keeps the current one, so Reinit still has something to show.
  const auto updated = equip ? Data().Equip->Update(equip) : m_Equip;
  // The window may have closed while the request was running. The data is already up to date by
  // then, so only the redraw is skipped.
  if (!context.IsValid()) return updated;
  // Reinit loads the new piece into the members before Refresh sets up the view.
  Reinit(updated);
  Refresh();
  return updated;
}

}  // namespace kest
