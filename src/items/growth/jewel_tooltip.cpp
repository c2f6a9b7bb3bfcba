/*
 * Shows a held jewel's name, stat and description, and breaks a chosen number of such jewels down
 * at a cost in gold. The tooltip looks up the jewel's table row once and hands both on to the
 * compose or decompose popup through Init. In the decompose popup a change of count goes through
 * CheckCount to UpdateCompose, which redraws the cost, the counts and the button from that one
 * number. Confirming sends the count to the server, whose change list then updates the user data.
 */
#include "items/growth/jewel_tooltip.h"

#include <algorithm>

#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "items/growth/jewel_compose.h"
#include "items/icons/icon_stacks.h"
#include "net/api_server.h"
#include "protocol/character_item/jewel.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/purchase/control_count.h"
#include "ui/utils/balance.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextFinest = 2000305;
constexpr int kTextNoGold = 2000306;
constexpr int kTextHeldOfNeeded = 2000132;
// Rich text markup; {0} takes the held count, so only that half of the held-of-needed line turns
// red.
constexpr char kShortHeld[] = "<color=red>{0}</color>";
constexpr Color kShort = Color::FromBytes(0xF8, 0x68, 0x63, 255);
// The panel is light, so the usual white would not read on it.
constexpr Color kEnoughGold = Color::FromBytes(79, 71, 75, 255);

}  // namespace

KEST_REGISTER(KeUITooltip_ItemJewel, KeUIWindow) {
  KEST_FIELDS(m_txName, m_txDesc, m_txStatus, m_trIconPos);
  KEST_HANDLERS(OnBtnJewelCompose, OnBtnJewelDecompose, Close);
}
// The count control is the one part a layout may leave out, hence the null test in OnSetupView;
// the other fields are used untested.
KEST_REGISTER(KeUITooltip_ItemJewelDecompose, KeUIWindow) {
  KEST_FIELDS(m_BeforeJewelIcon, m_txBeforeJewelLv, m_txReqGold, m_txDecomposeCount, m_txBeforeJewelCount,
              m_txAfterRuneCount, m_btnDecompose);
  KEST_OPTIONAL_FIELDS(scCountControl);
  KEST_HANDLERS(OnBtnJewelDeCompose, Close);
}

// The icon needs just the jewel, while the texts need its table row. Without a row the method ends
// before the texts, and both button handlers do nothing, since they test the same row.
void KeUITooltip_ItemJewel::SetTooltip(Ref<KeJewelItemData> Jewel) {
  m_Jewel = std::move(Jewel);
  // The cell from an earlier call is given back first; otherwise refilling the tooltip would leave
  // two icons under the same parent.
  if (m_ItemJewel) m_ItemJewel->PutAsset();
  m_ItemJewel = KeUIUtils::CreateItemCell<KeUISIconItemJewel>(m_trIconPos, KeDefine::ITEM_ICON_JEWEL);
  if (m_ItemJewel && m_Jewel) {
    m_ItemJewel->SetItemJewel(m_Jewel);
    m_ItemJewel->SetSubInfoActive(false);
  }
  m_TableItemJewel = m_Jewel ? Tables().ItemJewel()[m_Jewel->Id] : nullptr;
  if (!m_TableItemJewel) return;
  m_txName->SetText(GetString(m_TableItemJewel->Name));
  // The stat is two lookups away: the jewel's type names a stat, and the stat's row gives the
  // wording and the number format. If either row is missing the line is blanked.
  const auto type = Tables().ItemJewelType()[m_TableItemJewel->Type];
  const auto status = type ? Tables().Status()[type->Stat] : nullptr;
  m_txStatus->SetText(
      status ? GetString(status->Desc, KeUIUtils::ConvertFormatString(status->Format, m_TableItemJewel->StatVal)) : "");
  m_txDesc->SetText(GetString(m_TableItemJewel->Desc));
}

void KeUITooltip_ItemJewel::OnBtnJewelCompose() {
  if (!m_TableItemJewel) return;
  // A zero CompJewel marks the end of the chain: there is no next jewel to make, so the player
  // gets a message instead of the popup.
  if (m_TableItemJewel->CompJewel == 0) return KeUIUtils::DrawLineMsg(GetString(kTextFinest));
  if (const auto compose = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemEquipJewelCompose>(
          KeDefine::UI_TOOLTIP_ITEM_EQUIP_JEWELCOMPOSE, this)) {
    compose->Init(m_TableItemJewel, m_Jewel, nullptr, EJewelComposeType::JewelTooltip);
  }
}

void KeUITooltip_ItemJewel::OnBtnJewelDecompose() {
  if (!m_TableItemJewel) return;
  if (const auto window = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemJewelDecompose>(
          KeDefine::UI_TOOLTIP_ITEM_EQUIP_JEWELDECOMPOSE, this)) {
    window->Init(m_TableItemJewel, m_Jewel);
  }
}

Handle<KeUITooltip_ItemJewelDecompose> KeUITooltip_ItemJewelDecompose::Init(Ref<KeTableItemJewelData> tableItemJewel,
                                                                            Ref<KeJewelItemData> Jewel) {
  m_tableItemJewel = std::move(tableItemJewel);
  m_Jewel = std::move(Jewel);
  // Back to zero, so that a window used again does not open with the previous jewel's choice.
  m_iDecomposeCount = 0;
  return Handle<KeUITooltip_ItemJewelDecompose>(this);
}

void KeUITooltip_ItemJewelDecompose::OnSetupView() {
  if (!m_tableItemJewel || !m_Jewel) return;
  SetBeforeJewelIcon();
  UpdateCompose();
  // The control reports a signed step, not a total; CheckCount adds it to the current count.
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
  KeUIWindow::OnSetupView();
}

void KeUITooltip_ItemJewelDecompose::SetBeforeJewelIcon() {
  m_BeforeJewelIcon->SetItemJewel(m_Jewel);
  m_txBeforeJewelLv->SetText("Lv. " + std::to_string(m_tableItemJewel->Lv));
}

// The gold is worked out before it is shown, coloured and later tested by the button handler, so
// any change to the count has to be followed by this call.
void KeUITooltip_ItemJewelDecompose::UpdateCompose() {
  m_txDecomposeCount->SetText(ToNumberString(m_iDecomposeCount));
  // Widened before multiplying: 3,000 jewels at 1,000,000 gold come to 3,000,000,000, which an int
  // cannot hold.
  m_iReqDecomposeGold = std::int64_t{m_iDecomposeCount} * m_tableItemJewel->DecomposeCostGold;
  m_txReqGold->SetText(ToNumberString(m_iReqDecomposeGold));
  m_txReqGold->SetColor(KeUIUtils::ReqCheckUserGold(m_iReqDecomposeGold) ? kEnoughGold : kShort);
  SetBeforeJewelCount();
  SetAfterRuneCount();
  m_btnDecompose->SetInteractable(m_iDecomposeCount > 0);
}

// CheckCount keeps the choice within what is held, so the red form appears only if the holding has
// dropped since the choice was made.
void KeUITooltip_ItemJewelDecompose::SetBeforeJewelCount() {
  const int held = m_Jewel->Count.Value();
  const std::string shown = held < m_iDecomposeCount ? Format(kShortHeld, ToNumberString(held)) : ToNumberString(held);
  m_txBeforeJewelCount->SetText(GetString(kTextHeldOfNeeded, shown, ToNumberString(m_iDecomposeCount)));
}

void KeUITooltip_ItemJewelDecompose::SetAfterRuneCount() {
  m_txAfterRuneCount->SetText(ToNumberString(std::int64_t{m_tableItemJewel->DecomposeMat} * m_iDecomposeCount));
}

void KeUITooltip_ItemJewelDecompose::CheckCount(int count) {
  // With 5 held and 3 chosen, a step of 10 gives min(13, 5) = 5, and a step of -10 gives max(0,
  // -7) = 0.
  m_iDecomposeCount = std::max(0, std::min(m_iDecomposeCount + count, m_Jewel->Count.Value()));
  UpdateCompose();
}

void KeUITooltip_ItemJewelDecompose::OnBtnJewelDeCompose() {
  if (m_iDecomposeCount <= 0) return;
  // Tests the sum that UpdateCompose last stored, so the refusal agrees with the price on show.
  if (!KeUIUtils::ReqCheckUserGold(m_iReqDecomposeGold)) return KeUIUtils::DrawLineMsg(GetString(kTextNoGold));
  JewelDecomposeAsync(m_Jewel->Id, m_iDecomposeCount);
}

Task<> KeUITooltip_ItemJewelDecompose::JewelDecomposeAsync(int jewelId, int count) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, JewelDecomposeReq{.jewel_id = jewelId, .count = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Applied before the window is checked, because the server has already made the change and the
  // user data must follow even if the popup is gone.
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  // Closed meanwhile, the popup may already show another jewel.
  if (!context.IsValid()) co_return;
  // The tooltip shows the jewel whose stock has just changed, so it closes along with this popup.
  KeUIManager::Instance().CloseIfOpen<KeUITooltip_ItemJewel>();
  Close();
}

}  // namespace kest
