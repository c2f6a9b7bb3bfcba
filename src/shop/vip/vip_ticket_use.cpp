/*
 * Lets the player pick how many boxes to open, sends that to the server and applies its answer.
 * Init takes the owned count once, and the later steps and the use button work from that number.
 * The chosen count stays between 1 and the owned count, or at 0 when none are owned.
 */
#include "shop/vip/vip_ticket_use.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/stackable_data.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "engine/base/saturating.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/shop_event/vip.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/purchase/control_count.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUITooltip_ItemMat;

namespace {

constexpr int kTextNoBoxes = 2001437;

}  // namespace

KEST_REGISTER(KeUIVipTicketUse, KeUIWindow) {
  KEST_FIELDS(m_txName, m_txDesc, m_txCount, m_trIconPos, scCountControl);
  KEST_HANDLERS(OnBtnUse, Close);
}

Handle<KeUIVipTicketUse> KeUIVipTicketUse::Init(Ref<KeTableItemMatData> row) {
  itemMatId = row->Id;
  itemMatCount = Data().Material->GetCount(itemMatId);
  KeAssetManager::Instance().PutAssetChild(m_trIconPos);
  KeUIUtils::CreateItemIcon(RwdType::Material, itemMatId, itemMatCount, m_trIconPos, EItemIconOptions::HideSubInfo);
  m_txName->SetText(GetString(row->Name));
  m_txDesc->SetText(GetString(row->Desc));
  count = itemMatCount > 0 ? 1 : 0;
  DrawCount();
  scCountControl->SetAction([this](int step) { CheckCount(step); });
  return this;
}

void KeUIVipTicketUse::CheckCount(int step) {
  // With nothing owned, a step down would otherwise raise the count to 1.
  if (itemMatCount < 1) return;
  // With 5 owned and 1 chosen, a step of 10 gives 5; a step of -10 from there gives 1. The
  // saturating sum keeps a huge step from overflowing before it is clamped.
  count = step > 0 ? std::min(SaturatingAdd(count, step), itemMatCount) : std::max(SaturatingAdd(count, step), 1);
  DrawCount();
}

void KeUIVipTicketUse::DrawCount() { m_txCount->SetText(std::to_string(count)); }

void KeUIVipTicketUse::OnBtnUse() {
  if (itemMatCount < 1) return KeUIUtils::DrawLineMsg(GetString(kTextNoBoxes));
  OpenBoxesAsync();
}

Task<> KeUIVipTicketUse::OpenBoxesAsync() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, VipExpBoxOpenReq{.item_mat_id = itemMatId, .count = count});
  // A failed request changes nothing and leaves the window open with the same count.
  if (result != KTResult::KTR_SUCCESS) co_return;

  KeUserDataChangeset::New(res->change_list)->VipLvExp(res->vip_lv, res->vip_exp)->Apply()->DrawPlusDeltaMessages(true);
  Data().VipBenefit->UpdateShopVipExp(res->shop_vip_exp);
  KeUIManager& ui = KeUIManager::Instance();
  // The window may have gone while the request was under way, so it is closed only if still valid.
  // The user data above is updated either way, and the item tooltip below is closed either way.
  if (context.IsValid()) Close();
  ui.CloseIfOpen<KeUITooltip_ItemMat>();
}

}  // namespace kest
