/*
 * Tells whether the player owns enough of something, and lets the UI watch such amounts.
 * ReqCheckUserData is the general check by cost type and can explain a shortfall, either with a
 * line of text or with a box that leads to a shop. The other checks compare a single balance and
 * show nothing. They all read the data held at the time of the call and spend none of it.
 */
#include "ui/utils/balance.h"

#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIGachaReward;

namespace {

constexpr int kTextOfferDiamonds = 2000381;
constexpr int kTextOfferGachaTickets = 2000720;
constexpr int kTextNotEnough = 2000677;
constexpr int kTextNotEnoughPieceTickets = 2003069;

// Only the first row of the type counts; a type without a row fails, even for a count of 0.
bool HasMaterialOfType(ItemMatType type, std::int64_t count) {
  const auto row = KeTableManager::Instance().ItemMat().Find([&](const auto& each) { return each->Type == type; });
  return row && KeUIUtils::ReqCheckItemMatCount(row->Id, count);
}

void OfferShop(int textId, void (*goToShop)()) {
  const auto accept = [goToShop] {
    // The reward window is closed only on acceptance, before the shop opens; cancelling leaves it
    // alone.
    KeUIManager::Instance().CloseIfOpen<KeUIGachaReward>();
    goToShop();
  };
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(textId), EMessageBox::Ok_Cancel, accept, {},
                            KeUIUtils::VisiblePopupLayer());
}

void ShowShortfall(CostType type, int itemId) {
  if (type == CostType::DiaFreeFirst || type == CostType::DiaPaidOnly) {
    return OfferShop(kTextOfferDiamonds, &KeUIUtils::OpenDiamondShop);
  }
  // The item id matters for materials only. An id without a row ends up as ITEM_MAT_NONE and gets
  // the general message, as gold does.
  const auto material = type == CostType::Material ? KeTableManager::Instance().ItemMat()[itemId] : nullptr;
  const ItemMatType kind = material ? material->Type : ItemMatType::ITEM_MAT_NONE;
  if (kind == ItemMatType::GACHA_TICKET) {
    return OfferShop(kTextOfferGachaTickets, [] { KeUIUtils::GoShortcut(ShortCutType::SC_Vip_Shop); });
  }
  KeUIUtils::DrawLineMsg(
      GetString(kind == ItemMatType::CHAR_PIECE_TICKET ? kTextNotEnoughPieceTickets : kTextNotEnough));
}

Observable<> ChangesOf(CostType type, bool useTotal) {
  const KeUserData& user = *Data().User;
  switch (type) {
    case CostType::DiaFreeFirst: return (useTotal ? user.DiaTotal : user.DiaFree).AsObservable().AsUnit();
    case CostType::DiaPaidOnly: return user.DiaPaid.AsObservable().AsUnit();
    case CostType::Gold: return user.GoldTotal.AsObservable().AsUnit();
    // Not the stack's own count: stacks come and go.
    case CostType::Material: return Data().Material->UpdatedAt.AsObservable().AsUnit();
    case CostType::GuildCrystal: return Data().Guild->Crystal.AsObservable().AsUnit();
    // Other types have no source to watch, so their observers hear of no later changes.
    default: return Observable<>::Return();
  }
}

}  // namespace

bool KeUIUtils::ReqCheckUserData(CostType type, int itemId, std::int64_t count, bool showMessage) {
  const List<CostType> checked = {CostType::DiaFreeFirst, CostType::DiaPaidOnly, CostType::Gold, CostType::Material};
  // Types outside the list pass whatever the count, GuildCrystal among them, which has its own
  // check below. For the rest the exact amount suffices: 300 gold covers 300 but not 301.
  if (!checked.Contains(type) || Data().GetOwnAsset(type, itemId) >= count) return true;
  if (showMessage) ShowShortfall(type, itemId);
  return false;
}

bool KeUIUtils::ReqCheckUserDiamondTotal(std::int64_t amount) { return Data().User->DiaTotal.Value() >= amount; }
bool KeUIUtils::ReqCheckUserDiamondPaid(std::int64_t amount) { return Data().User->DiaPaid.Value() >= amount; }
bool KeUIUtils::ReqCheckUserGold(std::int64_t amount) { return Data().User->GoldTotal.Value() >= amount; }
bool KeUIUtils::ReqCheckGuildDiamondTotal(std::int64_t amount) { return Data().Guild->Crystal.Value() >= amount; }

bool KeUIUtils::ReqCheckItemMatCount(int materialId, std::int64_t count) {
  return Data().Material->GetCount(materialId) >= count;
}

bool KeUIUtils::ReqCheckItemPieceCharCount(int pieceId, std::int64_t count) {
  return Data().CharPiece->GetCount(pieceId) >= count;
}

// Found by material type rather than by a fixed item id, as is the honor point below.
bool KeUIUtils::ReqCheckUserGodPoint(std::int64_t amount) { return HasMaterialOfType(ItemMatType::GOD_POINT, amount); }

bool KeUIUtils::ReqCheckUserHonorPoint(std::int64_t amount) {
  return HasMaterialOfType(ItemMatType::HONOR_POINT, amount);
}

bool KeUIUtils::ReqCheckUserBossTicket() { return Data().User->BossTicket.Value() > 0; }
bool KeUIUtils::ReqCheckUserPvpTicket() { return Data().User->PvpTicket.Value() > 0; }
bool KeUIUtils::ReqCheckUserPartyRaidTicket() { return Data().User->PartyRaidTicket.Value() > 0; }
bool KeUIUtils::ReqCheckUserDefenseWarTicket() { return Data().User->DefenseWarCount.Value() > 0; }

bool KeUIUtils::ReqCheckUserAttrDungeonTicket(int needCount) {
  return Data().User->AttributeTicket.Value() >= needCount;
}

// Only items no character wears take up room. The sum must stay below the limit: with 100 slots
// and 95 unworn items, 4 more pass (99) and 5 do not (100). A slot id without a row fails.
bool KeUIUtils::ReqCheckEquSlot(int needCount) {
  const auto size = KeTableManager::Instance().InvenEquSlot()[Data().User->EquipSlotId];
  const auto unworn = std::ranges::count_if(Data().Equip->Items, [](const auto& item) { return item->CharId < 1; });
  return size && unworn + needCount < size->Slot;
}

// Gives 0 for types other than these two, even if the player owns some.
std::int64_t KeUIUtils::GetUserData(CostType type) {
  return type == CostType::Gold || type == CostType::DiaFreeFirst ? Data().GetOwnAsset(type) : 0;
}

Observable<std::int64_t> KeUIUtils::ObserveOwnAsset(CostType type, int itemId, bool useTotal) {
  // The signal only says that something changed; the amount is read anew each time. A material's
  // observer therefore also hears of changes to other materials, and may get the same amount
  // twice.
  return ChangesOf(type, useTotal).Select([=](Unit) { return Data().GetOwnAsset(type, itemId, useTotal); });
}

}  // namespace kest
