/*
 * Runs the windows that trade bag items for rewards. A caller hands the item over through Init,
 * then OnSetupView asks the subclass for the reward of one unit and for the icon, and starts the
 * count at one. That count is the shared state: the buttons and the stepper change it, and its
 * subscription redraws the number and the multiplied rewards. Selling sends a request, and only a
 * successful answer changes the player's data, closes the window and shows the gain. Init has to
 * come before setup, because prices and icons are read from the rows it looks up.
 */
#include "items/inventory/item_sell.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_item_equip.h"
#include "items/icons/icon_stacks.h"
#include "items/inventory/bag_rewards.h"
#include "items/inventory/inven_main.h"
#include "net/api_server.h"
#include "protocol/character_item/inventory.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/purchase/control_count.h"
#include "ui/purchase/cost.h"
#include "ui/utils/items.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNoMore = 2001152;
constexpr int kTextSellAllPieces = 2001156;
constexpr int kTextSellAllMaterial = 2000146;
constexpr char kSoundCoin[] = "Sound/UI/Coin_Sell";
constexpr char kSellSoundMix[] = "Sound/UI/Equip_Mix";

// Takes the first material row of the medal type. Without such a row the result is -1.
int RuneMedalId() {
  const auto medal = Tables().ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::RUNE_MEDAL; });
  return medal ? medal->Id : -1;
}

// Counts on the wire are 32-bit, so a total that overflows would be a lie: it is worked out in 64 bits.
std::int64_t Total(int unit, int count) { return std::int64_t{unit} * count; }

}  // namespace

KEST_REGISTER(KeUIItemSell, KeUIWindow) {
  KEST_FIELDS(txtItemCount, txtSellCount, trItemIconPos, uiRwdList);
  KEST_OPTIONAL_FIELDS(scCountControl);
  KEST_HANDLERS(OnClickMinus, OnClickPlus, OnClickMinus10, OnClickPlus10, OnClickSell, OnClickSellMax, Close);
}
KEST_REGISTER(KeUIItemSellEquip, KeUIItemSell) {}
KEST_REGISTER(KeUIItemSellStack, KeUIItemSell) {}
KEST_REGISTER(KeUIItemSellEquipPiece, KeUIItemSellStack) {}
KEST_REGISTER(KeUIItemSellMaterial, KeUIItemSellStack) {}
KEST_REGISTER(KeUIItemSellMax, KeUIWindow) {
  KEST_FIELDS(uiRwdList, txtDesc);
  KEST_HANDLERS(OnBtnConfirm, Close);
}

// SetCost and SetItem run first because the texts and cells below read what they fill: the unit
// rewards and, for equipment and pieces, itemCount.
void KeUIItemSell::OnSetupView() {
  SetCost();
  SetItem();
  sellCount.Set(1);
  SubscribeUntilUnload(sellCount, [this](int count) {
    txtSellCount->SetText(std::to_string(count));
    UpdateRwd();
  });
  txtItemCount->SetText(std::to_string(itemCount));
  UpdateRwd();
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
  KeUIWindow::OnSetupView();
}

// The three lists run parallel to the cells: index i in each describes cell i. A value of 0 marks
// a cell as unused, and UpdateRwd hides it.
void KeUIItemSell::ClearRewards() {
  rwdTypeList.assign(uiRwdList.Count(), RwdType{});
  rwdValueList.assign(uiRwdList.Count(), 0);
  rwdItemIDList.assign(uiRwdList.Count(), 0);
}

// Stored values are for one unit and stay so; the product is made only for display. With a unit
// value of 50 and a count of 3 the cell gets 150.
void KeUIItemSell::UpdateRwd() {
  for (int i = 0; i < std::min(uiRwdList.Count(), rwdValueList.Count()); ++i) {
    uiRwdList[i]->SetActive(rwdValueList[i] > 0);
    if (rwdValueList[i] > 0)
      uiRwdList[i]->SetRwd(rwdTypeList[i], Total(rwdValueList[i], SellCount()), rwdItemIDList[i]);
  }
}

void KeUIItemSell::CheckCount(int step) {}

// The buttons never go below one, whatever the stack holds.
void KeUIItemSell::OnClickMinus() {
  if (SellCount() > 1) sellCount.Set(SellCount() - 1);
}
void KeUIItemSell::OnClickPlus() {
  if (SellCount() < itemCount) sellCount.Set(SellCount() + 1);
}
void KeUIItemSell::OnClickMinus10() { sellCount.Set(SellCount() > 10 ? SellCount() - 10 : 1); }
void KeUIItemSell::OnClickPlus10() {
  // Caps at the stack: with 95 held, 90 goes to 95 and not to 100. The outer max keeps the count
  // at one even if itemCount is 0.
  sellCount.Set(std::max(SellCount() + 10 < itemCount ? SellCount() + 10 : itemCount, 1));
}

void KeUIItemSell::OpenSellMax(int descText, std::function<void()> confirm) {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIItemSellMax>(KeDefine::UI_ITEM_SELL_MAX, this);
  if (!popup) return;
  popup->SetRwd(rwdTypeList, rwdValueList, rwdItemIDList, itemCount);
  popup->SetDesc(GetString(descText));
  popup->SetAction(std::move(confirm));
}

// The grade gives a rate and the level a base amount. Their product is cut to a whole number, so a
// rate of 1.5 on 25 medals pays 37. If either row is missing both prices are 0, which leaves both
// cells hidden.
std::pair<int, int> KeUIItemSellEquip::UnitPrice(const KeTableItemEquData& row) {
  const auto grade = Tables().ItemEquipGrade()[row.Grade];
  const auto level = Tables().ItemEquipLv()[row.Lv];
  if (!grade || !level) return {0, 0};
  return {static_cast<int>(grade->RuneMedalRate * static_cast<float>(level->RuneMedal)),
          static_cast<int>(grade->GoldRate * static_cast<float>(level->Gold))};
}

void KeUIItemSellEquip::Init(Ref<KeEquipItemData> equip) {
  equipItemData = equip;
  itemEquData = Tables().ItemEquip()[equip->Id];
  equipIdxList = {equip->Idx};
}

void KeUIItemSellEquip::SetCost() {
  ClearRewards();
  if (!itemEquData || rwdValueList.Count() < 2) return;
  const auto [medals, gold] = UnitPrice(*itemEquData);
  rwdTypeList[0] = RwdType::Material;
  rwdItemIDList[0] = RuneMedalId();
  rwdValueList[0] = medals;
  rwdTypeList[1] = RwdType::GoldFree;
  rwdValueList[1] = gold;
}

void KeUIItemSellEquip::SetItem() {
  KeAssetManager::Instance().PutAssetChild(trItemIconPos);
  if (const auto icon = KeUIUtils::CreateItemCell<KeUISIconItemEquip>(trItemIconPos, KeDefine::ITEM_ICON_EQUIP)) {
    if (itemEquData) icon->SetItemEquip(itemEquData);
  }
  // One piece is one unit, so the plus buttons cannot raise the count above 1.
  itemCount = 1;
}

// The list is taken by value: a coroutine keeps its own copy in its frame, which stays valid while
// it waits for the server.
Task<> KeUIItemSellEquip::SellAsync(List<std::string> idx) {
  List<NullableString> wire(idx.begin(), idx.end());
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, EquipItemSellReq{wire});
  // A failed request leaves the data untouched and the window open.
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeSoundManager::PlayUI(kSoundCoin);
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  KeUIInvenMain::DropSold(*changes);
  // The window may have closed during the wait, so this call on it is guarded; the rewards are
  // shown in both cases.
  if (context.IsValid()) Close();
  ShowBagRewards(changes);
}

void KeUIItemSellStack::CheckCount(int step) { sellCount.Set(StepCount(SellCount(), step, itemCount, kTextNoMore)); }

void KeUIItemSellStack::OnClickSellMax() {
  // Held() is read inside the lambda, thus at the moment of confirming: if 40 grew to 42 while the
  // question was open, 42 are sold.
  OpenSellMax(SellAllText(), Guarded([this] { SellAsync(Held()); }));
}

void KeUIItemSellEquipPiece::Init(Ref<KeEquipPieceItemData> stack) {
  equipPieceItemData = stack;
  itemPieceEquData = Tables().ItemPieceEquip()[stack->Id];
}

void KeUIItemSellEquipPiece::SetCost() {
  ClearRewards();
  if (!itemPieceEquData || rwdValueList.empty()) return;
  rwdTypeList[0] = RwdType::Material;
  rwdItemIDList[0] = RuneMedalId();
  rwdValueList[0] = itemPieceEquData->SellRuneMedal;
}

void KeUIItemSellEquipPiece::SetItem() {
  KeAssetManager::Instance().PutAssetChild(trItemIconPos);
  if (const auto icon =
          KeUIUtils::CreateItemCell<KeUISIconItemEquipPiece>(trItemIconPos, KeDefine::ITEM_ICON_EQUIP_PIECE)) {
    icon->SetItemPieceEqu(equipPieceItemData, false);
    icon->SetSubInfoActive(false);
    SetActiveIfAny(icon->m_txCount, false);
  }
  // A snapshot that limits the count buttons, while Held() reads the live number.
  itemCount = equipPieceItemData->Count.Value();
}

int KeUIItemSellEquipPiece::Held() const { return equipPieceItemData->Count.Value(); }
int KeUIItemSellEquipPiece::SellAllText() const { return kTextSellAllPieces; }

Task<> KeUIItemSellEquipPiece::SellAsync(int count) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EquipPieceSellReq{.equip_piece_id = equipPieceItemData->Id, .sell_count = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeSoundManager::PlayUI(kSellSoundMix);
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  if (context.IsValid()) Close();
  ShowBagRewards(changes);
}

void KeUIItemSellMaterial::Init(Ref<KeMaterialItemData> stack) {
  itemMatData = stack;
  tableItemMatData = Tables().ItemMat()[stack->Id];
  // Set here and not in SetItem as for pieces; both come before OnSetupView reads it.
  itemCount = stack->Count.Value();
}

// Follows the tables in steps: the material row names a fixed reward, that reward lists element
// ids, and each element gives the type, item id and amount of one cell.
void KeUIItemSellMaterial::SetCost() {
  ClearRewards();
  const auto fix = tableItemMatData ? Tables().RewardFix()[tableItemMatData->Rwd] : nullptr;
  if (!fix) return;
  for (int i = 0; i < std::min(rwdValueList.Count(), fix->Rwd.Count()); ++i) {
    const auto element = Tables().RewardElement()[fix->Rwd[i]];
    // A missing element leaves its own cell empty, and the later ones keep their places.
    if (!element) continue;
    rwdTypeList[i] = element->Type;
    rwdItemIDList[i] = element->Par;
    rwdValueList[i] = element->ValMin;
  }
}

void KeUIItemSellMaterial::SetItem() {
  KeAssetManager::Instance().PutAssetChild(trItemIconPos);
  if (const auto icon = KeUIUtils::CreateItemCell<KeUISIconItemMat>(trItemIconPos, KeDefine::ITEM_ICON_MAT)) {
    if (tableItemMatData) icon->SetItemMat(tableItemMatData, 0);
    icon->SetSubInfoActive(false);
    SetActiveIfAny(icon->m_txCount, false);
  }
}

int KeUIItemSellMaterial::Held() const { return itemMatData->Count.Value(); }
int KeUIItemSellMaterial::SellAllText() const { return kTextSellAllMaterial; }

Task<> KeUIItemSellMaterial::SellAsync(int count) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, MaterialSellReq{.item_mat_id = itemMatData->Id, .count = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeSoundManager::PlayUI(kSellSoundMix);
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  if (context.IsValid()) Close();
  ShowBagRewards(changes);
}

void KeUIItemSellMax::SetRwd(const List<RwdType>& types, const List<int>& amounts, const List<int>& itemIds,
                             int count) {
  const int cells = std::min({uiRwdList.Count(), amounts.Count(), types.Count(), itemIds.Count()});
  // Goes over all cells, also those beyond the given rewards, so that none keeps showing old
  // content. The test of i comes first and keeps amounts[i] in range.
  for (int i = 0; i < uiRwdList.Count(); ++i) uiRwdList[i]->SetActive(i < cells && amounts[i] > 0);
  for (int i = 0; i < cells; ++i) {
    // A unit value of 50,000 for 50,000 items makes 2,500,000,000, more than a 32-bit int can
    // hold.
    if (amounts[i] > 0) uiRwdList[i]->SetRwd(types[i], Total(amounts[i], count), itemIds[i]);
  }
}

void KeUIItemSellMax::SetDesc(const std::string& text) { txtDesc->SetText(text); }

void KeUIItemSellMax::OnBtnConfirm() {
  // The action is taken out before it runs, so a second click finds nothing to call and cannot
  // sell twice.
  const auto confirm = std::exchange(onConfirm, nullptr);
  if (confirm) confirm();
  Close();
}

}  // namespace kest
