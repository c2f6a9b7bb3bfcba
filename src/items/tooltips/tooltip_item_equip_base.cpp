#include "items/tooltips/tooltip_item_equip_base.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_item_equip.h"
#include "items/inventory/inven_main.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "net/api_server.h"
#include "tables/catalogue/item_tables.h"
#include "tables/table_manager.h"
#include "tables/text.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUICharacter;

namespace {

constexpr int kTextBattlePoint = 2000490;
constexpr int kTextSetCount = 2000141;
constexpr char kEquipInfoPath[] = "ItemEqu/ItemEquInfo";

bool InCharacterState() { return KeGameStateManager::Instance().CurrentState() == EGameState::Character; }

}  // namespace

KEST_REGISTER(KeUISTooltip_ItemEquipInfo, KeAssetUI) { KEST_FIELDS(m_trIconPos, m_txName, m_txBp, m_txPart, m_txSet); }
KEST_REGISTER(KeUITooltip_ItemEquipBase, KeUIWindow) { KEST_FIELDS(m_trIconPos); }

void KeUISTooltip_ItemEquipInfo::SetEquipInfo(int setItemCount, int setTotalCount) {
  const auto shared = Data().TooltipEquipData;
  if (!shared || !shared->m_tableItemEquip) return;
  const auto& row = *shared->m_tableItemEquip;
  KeAssetManager::Instance().PutAssetChild(m_trIconPos);
  if (const auto icon = KeUIUtils::CreateItemCell<KeUISIconItemEquip>(m_trIconPos, KeDefine::ITEM_ICON_EQUIP)) {
    icon->SetItemEquip(shared->m_Equip);
    icon->BtnActive(false);
  }
  m_txName->SetText(GetString(row.Name));
  m_txBp->SetText(GetString(kTextBattlePoint, ToNumberString(row.Bp)));
  const auto type = shared->m_tableItemEquipType;
  m_txPart->SetText(
      type ? GetString(type->Name) + "  ·  " + KeUIUtils::GetJobString(static_cast<JobType>(type->JobType)) : "");
  const auto set = shared->m_tableItemEquipSet;
  std::string setLine = set ? GetString(set->Name) : "";
  if (set && InCharacterState() && setTotalCount > 0)
    setLine += " " + GetString(kTextSetCount, setItemCount, setTotalCount);
  m_txSet->SetActive(!setLine.empty());
  m_txSet->SetText(setLine);
}

void KeUITooltip_ItemEquipBase::OnStart() {
  KeUIWindow::OnStart();
  // The windows are pooled, so this outlives each use.
  OnCloseAsObservable().Subscribe(this, [] {
    if (const auto inven = KeUIManager::Instance().Get<KeUIInvenMain>()) inven->RefreshCells();
  });
}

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
  KeAssetManager::Instance().PutAssetChild(m_trIconPos, false);
  ItemEquipSetCount();
  m_uiItemEquip =
      KeAssetManager::Instance().GetAsset<KeUISTooltip_ItemEquipInfo>(EAssetType::UI, kEquipInfoPath, m_trIconPos);
  if (m_uiItemEquip) m_uiItemEquip->SetEquipInfo(m_iSetItemCount, m_iSetTotalCount);
}

void KeUITooltip_ItemEquipBase::ItemEquipSetCount() {
  m_iSetTotalCount = 0;
  if (m_ListEquipChar.empty() || !m_tableItemEquip || m_tableItemEquip->Set == 0 || !m_tableItemEquipSet ||
      !InCharacterState()) {
    return;
  }
  for (const int count : m_tableItemEquipSet->Count) {
    if (count != 0) m_iSetTotalCount = count;
  }
  const int set = m_tableItemEquip->Set;
  m_iSetItemCount = static_cast<int>(std::ranges::count_if(m_ListEquipChar, [set](const auto& item) {
    const auto row = Tables().ItemEquip()[item->Id];
    return row && row->Set == set;
  }));
}

Ref<CharParamProto> KeUITooltip_ItemEquipBase::ParametersOf(int charId) {
  const auto character = Data().GetCharById(charId);
  return character ? character->Parameters : nullptr;
}

Ref<KeEquipItemData> KeUITooltip_ItemEquipBase::AfterGrowth(const KeUIWindowContext& context,
                                                            Ref<CharParamProto> before, Ref<CharProto> charInfo,
                                                            Ref<EquipProto> equip,
                                                            const List<Ref<ItemChangeBaseProto>>& changes) {
  if (before && charInfo) KeUIUtils::DrawLineMsg_CharParameter(before, charInfo->char_param, false);
  if (charInfo) Data().UpdateChar(charInfo);
  KeUserDataChangeset::New(changes)->Apply();
  const auto updated = equip ? Data().Equip->Update(equip) : m_Equip;
  KeUIManager::Instance().Refresh<KeUIInvenMain>();
  if (!context.IsValid()) return updated;
  RefreshCharacterEquip(nullptr, equip);
  RefreshTooltipEquip(updated);
  Reinit(updated);
  Refresh();
  return updated;
}

void KeUITooltip_ItemEquipBase::RefreshCharacterEquip(Ref<CharProto> charInfo, Ref<EquipProto> equip) {
  if (charInfo) Data().UpdateChar(charInfo);
  if (!InCharacterState()) return;
  // TODO(KeUICharacter): RefreshEquip(charInfo, equip) on the open tab, which redraws that slot alone.
  KeUIManager::Instance().Refresh<KeUICharacter>();
}

void KeUITooltip_ItemEquipBase::RefreshTooltipEquip(Ref<KeEquipItemData> equip) {
  if (const auto tooltip = KeUIManager::Instance().Get<KeUITooltip_ItemEquip>()) tooltip->RefreshEquip(equip);
}

}  // namespace kest
