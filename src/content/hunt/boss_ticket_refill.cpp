/*
 * Turns ticket items into boss tickets. Show finds the item and opens the popup, Init fills it in,
 * and the count control changes how many to use within what the player owns. The use button sends
 * that count to the server, applies the answer, closes the popup and runs the caller's callback.
 * The same popup can word its shortage message for raid tickets instead.
 */
#include "content/hunt/boss_ticket_refill.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "protocol/battle_guild/hunt.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/purchase/control_count.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUITooltip_ItemMat;

namespace {

constexpr int kTextNoBossTicketItem = 2000712;
constexpr int kTextNoRaidTicketItem = 2000812;

}  // namespace

KEST_REGISTER(KeUISHuntBossTicketRefill, KeUIWindow) {
  KEST_FIELDS(m_txName, m_txDesc, m_trIconPos, m_txCount);
  KEST_OPTIONAL_FIELDS(scCountControl);
  KEST_HANDLERS(OnBtnUse);
}

void KeUISHuntBossTicketRefill::Show(KeUIWindowRef parent, DelRefillFunc onRefill) {
  const auto item =
      KeTableManager::Instance().ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::BOSS_TICKET; });
  // Without such an item no popup opens, and onRefill is not called.
  if (!item) return;
  const auto popup =
      KeUIManager::Instance().OpenPopup<KeUISHuntBossTicketRefill>(KeDefine::UI_HUNT_BOSSTICKET_REFILL, parent);
  // Init clears the callback, so it has to be stored afterwards or it would be lost.
  popup->Init(item, false)->m_delRefillFunc = std::move(onRefill);
}

Handle<KeUISHuntBossTicketRefill> KeUISHuntBossTicketRefill::Init(Ref<KeTableItemMatData> tableItemMat,
                                                                  bool bIsPartyRaid) {
  m_bIsPartyRaid = bIsPartyRaid;
  m_delRefillFunc = nullptr;
  m_iItemMatId = tableItemMat->Id;
  // Read once here; the limits below use this number until Init runs again.
  m_iItemMatCount = KeDataManager::Instance().Material->GetCount(m_iItemMatId);

  KeAssetManager::Instance().PutAssetChild(m_trIconPos);
  KeUIUtils::CreateItemIcon(RwdType::Material, m_iItemMatId, m_iItemMatCount, m_trIconPos,
                            EItemIconOptions::HideSubInfo);
  m_txName->SetText(GetString(tableItemMat->Name));
  m_txDesc->SetText(GetString(tableItemMat->Desc));
  // Starts at one, or at zero when the player owns none.
  m_iCount = std::min(m_iItemMatCount, 1);
  UpdateCount();
  // The control is an optional field, so a layout may leave it out; the count then stays as it
  // starts.
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
  return this;
}

void KeUISHuntBossTicketRefill::UpdateCount() { m_txCount->SetText(std::to_string(m_iCount)); }

void KeUISHuntBossTicketRefill::CheckCount(int step) {
  // Compared by subtraction, so that a huge step cannot overflow. With 5 owned and 3 chosen, a
  // step of 10 exceeds the 2 left: the shortage shows and the count stops at 5.
  if (step > m_iItemMatCount - m_iCount) ShowShortage();
  // The upper limit is applied last, so owning none gives 0 and not 1. std::clamp would not do
  // here, as its bounds must not cross.
  m_iCount = std::min(std::max(SaturatingAdd(m_iCount, step), 1), m_iItemMatCount);
  UpdateCount();
}

void KeUISHuntBossTicketRefill::ShowShortage() const {
  KeUIUtils::DrawLineMsg(GetString(m_bIsPartyRaid ? kTextNoRaidTicketItem : kTextNoBossTicketItem));
}

void KeUISHuntBossTicketRefill::OnBtnUse() {
  if (m_iItemMatCount < 1) return ShowShortage();
  UseMatTicketAsync();
}

Task<> KeUISHuntBossTicketRefill::UseMatTicketAsync() {
  // Copied before the wait, since the popup and its members may be gone when the answer comes.
  const DelRefillFunc onRefill = m_delRefillFunc;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, BattleTokenBuyReq{.item_mat_id = m_iItemMatId, .count = m_iCount});
  if (result != KTResult::KTR_SUCCESS) co_return;

  KeSoundManager::PlayUI("Sound/UI/Material_Use");
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  auto& ui = KeUIManager::Instance();
  // Only the closing depends on the popup still being there; the changes and the callback go ahead
  // without it.
  if (context.IsValid()) Close();
  ui.CloseIfOpen<KeUITooltip_ItemMat>();
  if (onRefill) onRefill();
}

}  // namespace kest
