/*
 * Fills a pop-up's scroll list with one cell for each row of the PowerContents table and leads the
 * player to a row's shortcut. The window takes the rows at setup and hands them to the cells by
 * index; a cell keeps its row, because the shortcut is read only when its button is pressed.
 */
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/utils/shortcuts.h"

namespace kest {

class KeUIUpgradeShortCutItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // Each call replaces the row, both texts and the icon, so a cell can be given another row.
  void InitShortcut(Ref<KeTablePowerUpContentsData> data) {
    m_TablePowerUpContentsData = data;
    m_txName->SetText(GetString(data->Name));
    m_txDesc->SetText(GetString(data->Desc));
    KeUIUtils::SetTableIconImage(data->Icon, m_Icon);
  }

 private:
  void OnBtnGoto() { KeUIUtils::GoShortcut(m_TablePowerUpContentsData->Shortcut); }

  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
  Handle<Image> m_Icon;
  Ref<KeTablePowerUpContentsData> m_TablePowerUpContentsData;
};

// The ways to grow stronger.
class KeUIPopUpUpgrade : public KeUIWindow {
  KEST_COMPONENT;

  void OnSetupView() override {
    const auto ways = KeTableManager::Instance().PowerContents().ToList();
    // The callback holds `ways` by value, so a cell can still be filled after this method has
    // returned.
    m_ScvMember->SetItems(ways.Count(), [ways](int index, Handle<Node> cell) {
      cell->Get<KeUIUpgradeShortCutItem>()->InitShortcut(ways[index]);
    });
    scvMemberEffect->Play();
  }

  Handle<KeUIScView> m_ScvMember;
  Handle<LayoutGroupEffect> scvMemberEffect;
};

KEST_REGISTER(KeUIUpgradeShortCutItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_txDesc, m_Icon);
  KEST_HANDLERS(OnBtnGoto);
}
KEST_REGISTER(KeUIPopUpUpgrade, KeUIWindow) { KEST_FIELDS(m_ScvMember, scvMemberEffect); }

}  // namespace kest
