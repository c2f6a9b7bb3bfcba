/*
 * Shows a shortcut's name and icon, and on a tap either goes there or lets the contents-open
 * manager respond. InitShortcut looks up both table rows and settles whether the place is open;
 * OnClickShortCut relies on that stored answer, so it must run second.
 */
#include "home/guide/short_cut_item.h"

#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/presentation_rows.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/contents_open_manager.h"
#include "ui/utils/images.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {

// Declared only to name the window type that CloseIfOpen looks for.
class KeUITooltip_ItemMethod;

KEST_REGISTER(KeUIShortCutItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_Icon);
  KEST_HANDLERS(OnClickShortCut);
}

void KeUIShortCutItem::InitShortcut(int shortCutID, int shortCutParam) {
  const auto& tables = KeTableManager::Instance();
  m_iShortCutParam = shortCutParam;
  m_ShortCutInfo = tables.ShortCutInfo()[shortCutID];
  m_txName->SetText(GetString(m_ShortCutInfo->Name));
  KeUIUtils::SetTableIconImage(m_ShortCutInfo->Icon, m_Icon);
  m_TableContentsOpenData = tables.ContentsOpen()[m_ShortCutInfo->ContentsOpenID];
  // A shortcut without a ContentsOpen row has no condition and counts as open. So after
  // InitShortcut a closed item is sure to have a row, which the tap handler reads unchecked.
  m_bContentsOpen = !m_TableContentsOpenData || KeContentsOpenManager::CheckContentsOpen(m_TableContentsOpenData);
}

void KeUIShortCutItem::OnClickShortCut() {
  if (m_bContentsOpen) {
    KeUIManager::Instance().CloseIfOpen<KeUITooltip_ItemMethod>();
    KeUIUtils::GoShortcut(m_ShortCutInfo->Shortcut, m_iShortCutParam);
  } else if (m_TableContentsOpenData->OpenType == EContentsOpenType::MsgOn) {
    KeContentsOpenManager::OnBtn_ContentsOpen(*m_TableContentsOpenData);
  }
}

}  // namespace kest
