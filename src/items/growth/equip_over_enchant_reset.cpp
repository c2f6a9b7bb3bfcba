/*
 * Lets the player act on the over-enchant bonus of one piece: keep the current bonus, take the
 * kept one back, or start the tries again for a ticket or diamonds. Init stores the piece and the
 * callback, then draws the price, the refund and both bonuses. The buttons check the conditions on
 * the client and hand over to coroutines, which send the request, write the answer into the shared
 * data and only then touch the window, if its context is still valid. Load and reset pass the new
 * record to the callback, while save changes the held piece in place.
 */
#include "items/growth/equip_over_enchant_reset.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/inventory/item_box.h"
#include "net/api_server.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/core/enums.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/balance.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextBonus = 2000732;
constexpr int kTextSaveTooEarly = 2004512;
constexpr int kTextNothingBetterToSave = 2004513;
constexpr int kTextLoaded = 2004516;
constexpr int kTextLoadTooEarly = 2004517;
constexpr int kTextNothingBetterToLoad = 2004518;
constexpr int kTextSaved = 2004524;
constexpr int kTextAskReset = 2004526;
constexpr int kTextCannotPay = 2000677;
constexpr int kTextReturned = 2001959;
constexpr double kEffectSeconds = 1.0;

const KeTableGameConstData& Constants() { return *KeTableManager::Instance().GameConstant(); }

// The first material of the ticket kind, the one a reset without diamonds spends.
int TicketId() {
  const auto ticket =
      Tables().ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::OVER_ENCHANT_TICKET; });
  // Gives 0 when the table has no row of the ticket kind.
  return ticket ? ticket->Id : 0;
}

}  // namespace

KEST_REGISTER(KeUITooltip_ItemEquipOverEnchantReset, KeUIWindow) {
  KEST_FIELDS(itemRoot, currentOverEnchantSave, currentOverEnchantUpgrade, requestDia, fxOverEnchantSaveEffect,
              fxOverEnchantLoadEffect);
  KEST_HANDLERS(OnBtnSave, OnBtnLoad, OnBtnReset, Close);
}

Handle<KeUITooltip_ItemEquipOverEnchantReset> KeUITooltip_ItemEquipOverEnchantReset::Init(Ref<KeEquipItemData> data,
                                                                                          RefreshFunc act) {
  // An effect may still be showing from an earlier use of the window, so both are hidden before
  // anything new is drawn.
  HideEffects();
  equipData = std::move(data);
  refreshFunc = std::move(act);
  KeAssetManager::Instance().PutAssetChild(itemRoot);
  // The caller gets its handle even without a piece; the button handlers test equipData again for
  // this case.
  if (!equipData) return Handle<KeUITooltip_ItemEquipOverEnchantReset>(this);
  // Price and refund depend on the tries already spent, which serve as the row key. Without a row
  // for that count neither is filled in, but the two bonuses below are still drawn.
  if (const auto row = Tables().ItemEquipOverEnctReset()[equipData->OverEnchantCount]) {
    requestDia->SetText(std::to_string(row->ReqDia));
    // The amounts in the row carry no ids, so the icons take consecutive material ids from this
    // constant on. If it were 50, amounts of 3 and 2 would show three of material 50 and two of
    // 51.
    int material = Constants().OverEnct_ItemMatC;
    for (const int amount : row->Rwd) {
      if (amount <= 0) continue;
      const auto icon = KeUIUtils::CreateItemIcon(RwdType::Material, material++, amount, itemRoot,
                                                  EItemIconOptions::StyleSubInfoGray);
      KeUIUtils::SetIconActiveOptions(icon, RwdType::Material,
                                      EIconActiveOptions::ShowName | EIconActiveOptions::ShowCount);
    }
  }
  itemRoot->SetAnchoredPosition({0, 0});
  SetTextUI();
  return Handle<KeUITooltip_ItemEquipOverEnchantReset>(this);
}

// The tries end in one of two ways: all are spent, or the bonus has reached its ceiling early.
// With limits of 5 tries and a bonus of 10, a piece at 5 tries and +3 is finished, and so is one
// at 2 tries and +10. It reads equipData unchecked, so callers test that first.
bool KeUITooltip_ItemEquipOverEnchantReset::IsFinished() const {
  return equipData->OverEnchantCount >= Constants().OverEnct_TryMax ||
         equipData->OverEnchantUpgrade >= Constants().OverEnct_EnctMax;
}

void KeUITooltip_ItemEquipOverEnchantReset::SetTextUI() {
  currentOverEnchantSave->SetText(GetString(kTextBonus, std::to_string(equipData->OverEnchantSave)));
  currentOverEnchantUpgrade->SetText(GetString(kTextBonus, std::to_string(equipData->OverEnchantUpgrade)));
}

void KeUITooltip_ItemEquipOverEnchantReset::HideEffects() {
  fxOverEnchantSaveEffect->SetActive(false);
  fxOverEnchantLoadEffect->SetActive(false);
}

void KeUITooltip_ItemEquipOverEnchantReset::OnBtnSave() {
  if (!equipData) return;
  if (!IsFinished()) return KeUIUtils::DrawLineMsg(GetString(kTextSaveTooEarly));
  // An equal bonus is refused as well, since saving it would change nothing: a kept 4 gives way to
  // 5, not to another 4.
  if (equipData->OverEnchantSave >= equipData->OverEnchantUpgrade) {
    return KeUIUtils::DrawLineMsg(GetString(kTextNothingBetterToSave));
  }
  SaveAsync();
}

void KeUITooltip_ItemEquipOverEnchantReset::OnBtnLoad() {
  if (!equipData) return;
  if (!IsFinished()) return KeUIUtils::DrawLineMsg(GetString(kTextLoadTooEarly));
  // The mirror of the test in OnBtnSave. As both refuse equal values, at most one of save and load
  // can go through for a given pair of bonuses.
  if (equipData->OverEnchantUpgrade >= equipData->OverEnchantSave) {
    return KeUIUtils::DrawLineMsg(GetString(kTextNothingBetterToLoad));
  }
  LoadAsync();
}

// Both ways of paying check the means first and then ask for confirmation, so ResetAsync runs only
// from a confirm callback. A ticket is confirmed in a plain message box, diamonds in an alert that
// also shows the price.
void KeUITooltip_ItemEquipOverEnchantReset::OnBtnReset(bool useDia) {
  HideEffects();
  if (!equipData) return;
  const auto row = Tables().ItemEquipOverEnctReset()[equipData->OverEnchantCount];
  if (equipData->OverEnchantUpgrade < 1) {
    if (!useDia) KeUIUtils::DrawLineMsg(GetString(kTextCannotPay));
    return;
  }
  if (!useDia) {
    if (!KeUIUtils::ReqCheckItemMatCount(TicketId(), 1)) return KeUIUtils::DrawLineMsg(GetString(kTextCannotPay));
    return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextAskReset), EMessageBox::Ok_Cancel,
                                     Guarded([this] { ResetAsync(/*useDia=*/false); }));
  }
  // Without a row for the tries spent there is no price to show; the server would refuse it too.
  if (!row || !KeUIUtils::ReqCheckUserData(CostType::DiaFreeFirst, 0, row->ReqDia, true)) return;
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT, this);
  if (!alert) return;
  alert->SetText(GetString(kTextAskReset));
  alert->SetCost(CostType::DiaFreeFirst, row->ReqDia);
  alert->SetOnConfirm(Guarded([this] { ResetAsync(/*useDia=*/true); }));
}

Task<> KeUITooltip_ItemEquipOverEnchantReset::PlayEffect(Handle<Node> effect) {
  effect->SetActive(true);
  co_await Delay(kEffectSeconds);
  // The node can be destroyed during the delay, so the handle is tested again before use.
  if (effect) effect->SetActive(false);
}

Task<> KeUITooltip_ItemEquipOverEnchantReset::SaveAsync() {
  // A reference of its own keeps the answer tied to the piece named in the request, even if Init
  // gives the window another one during the wait.
  const auto equip = equipData;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, EquipOverEnchantSaveReq{.equip_idx = equip->Idx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The answer carries no record, so the held piece takes the kept bonus itself.
  equip->OverEnchantSave = equip->OverEnchantUpgrade;
  // The kept bonus is data and is written above in any case; what follows only draws, and needs a
  // live window.
  if (!context.IsValid()) co_return;
  SetTextUI();
  KeUIUtils::DrawLineMsg(GetString(kTextSaved));
  co_await SaveEffect();
}

Task<> KeUITooltip_ItemEquipOverEnchantReset::LoadAsync() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, EquipOverEnchantLoadReq{.equip_idx = equipData->Idx});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The record is stored before the window is tested, so a load that succeeded is not lost when
  // the player has closed the window meanwhile.
  const auto updated = Data().Equip->Update(res->equip_info);
  if (!context.IsValid() || !refreshFunc || !updated) co_return;
  // Update hands back the piece to use from here on, and SetTextUI below reads its bonuses from
  // equipData.
  equipData = updated;
  refreshFunc(updated, res->char_info, res->equip_info);
  SetTextUI();
  KeUIUtils::DrawLineMsg(GetString(kTextLoaded));
  co_await LoadEffect();
}

Task<> KeUITooltip_ItemEquipOverEnchantReset::ResetAsync(bool useDia) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EquipOverEnchantResetReq{.equip_idx = equipData->Idx, .use_dia = useDia});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Refund and piece are both applied before the window test. The changeset is kept because the
  // list of returned items is built from it further down.
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  const auto updated = Data().Equip->Update(res->equip_info);
  if (!context.IsValid() || !refreshFunc) co_return;
  if (updated) refreshFunc(updated, res->char_info, res->equip_info);
  if (const auto list = KeUIManager::Instance().OpenPopup<KeUIItemList>(KeDefine::UI_ITEM_LIST)) {
    list->Init(GetString(kTextReturned), changes->GenerateRwdItems(false), false);
  }
  Close();
}

}  // namespace kest
