/*
 * Runs the windows that trade items for others at a table ratio. In the piece window and the
 * material window, observable counts drive the display: a button sets a count, and its subscriber
 * works out the required amount, the maximum and the texts again. The material window also has a
 * selected source, and changing it reloads the compose rule before the counts are redrawn. Its
 * requests go out after a confirmation, through a buy alert for the chosen count or through
 * KeUIItemComposeMax for everything held. Replies are applied to the user data first, so that a
 * redraw reads the new holdings.
 */
#include "items/inventory/item_compose.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "items/icons/icon_item_equip.h"
#include "items/icons/icon_stacks.h"
#include "items/inventory/bag_rewards.h"
#include "items/inventory/item_box.h"
#include "net/api_server.h"
#include "protocol/character_item/inventory.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/purchase/control_count.h"
#include "ui/purchase/cost.h"
#include "ui/utils/balance.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextMixRatio = 2001150;
constexpr int kTextHeldOfNeeded = 2000132;
// Shown when a compose is refused and also handed to StepCount, so running out reads the same in
// both places. The material window does likewise with the next id.
constexpr int kTextNoMorePieces = 2001152;
constexpr int kTextNoMoreMaterial = 2001302;
constexpr int kTextComposeAsk = 2003461;
constexpr int kTextComposedAll = 2003563;
constexpr int kTextComposeAllAsk = 2003564;
constexpr int kTextTitleJewel = 2003820;
constexpr int kTextTitleScroll = 2003821;
constexpr int kTextTitlePotion = 2003822;
// Init cuts the source list to this length; icons of the layout beyond the list are hidden.
constexpr int kSourceSlots = 4;
constexpr char kSoundMix[] = "Sound/UI/Equip_Mix";

// Builds a reward entry locally, for lists that are shown without coming from a server reply.
Ref<RwdItemProto> Reward(RwdType type, int id, std::int64_t count) { return Share(RwdItemProto{type, id, count}); }

// With nothing yet to compose nothing is needed either, and the count stands alone ("2,000", not "2,000/0").
std::string HeldOfNeeded(int held, int needed) {
  // Holding 30 with 50 needed gives a red 30 beside 50; holding 50 or more leaves the count
  // uncoloured.
  const std::string count = ToNumberString(held);
  if (needed <= 0) return count;
  return GetString(kTextHeldOfNeeded, held < needed ? "<color=red>" + count + "</color>" : count,
                   ToNumberString(needed));
}

}  // namespace

KEST_REGISTER(KeUIItemCompose, KeUIWindow) {
  KEST_FIELDS(txtBeforeItemCount, txtAfterItemCount, txtComposeCount, trBeforeItemIconPos, trAfterItemIconPos);
  // A layout may lack this control, which is why each use tests it first.
  KEST_OPTIONAL_FIELDS(scCountControl);
  KEST_HANDLERS(OnClickMinus, OnClickPlus, OnClickMinus10, OnClickPlus10, OnClickCompose, Close);
}
KEST_REGISTER(KeUIItemComposeEquipPiece, KeUIItemCompose) { KEST_FIELDS(txtDesc); }
KEST_REGISTER(KeUIItemMatCompose, KeUIWindow) {
  KEST_FIELDS(m_ItemMatIcon, m_txItemName, m_txItemDesc, txtComposeCount, txtReqItemCount, m_goResourceRoot,
              m_btnCompose, m_ListItemMatIcon, uiCost, m_trSelect, m_ResultItemMatIcon, m_SelectItemMatIcon);
  KEST_OPTIONAL_FIELDS(scCountControl);
  KEST_HANDLERS(OnBtn_Select, OnBtnCompose, OnBtnComposeAll, Close);
}
KEST_REGISTER(KeUIItemComposeMax, KeUIWindow) {
  KEST_FIELDS(txtTitle, txtMessage, txtCostDesc, trSourceItemPos, trResultItemPos, goEquippedSource, goEquippedResult,
              uiCost1, uiCost2, btnConfirmCost);
  KEST_HANDLERS(OnClickConfirm, Close);
}

// Whatever derives from this must have set mixCount and itemCount by now, as the subscribers
// calculate with them.
void KeUIItemCompose::OnSetupView() {
  composeCount.Set(1);
  SubscribeUntilUnload(itemCount, [this](int) { UpdateUI(); });
  SubscribeUntilUnload(composeCount, [this](int) { UpdateUI(); });
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
  KeUIWindow::OnSetupView();
}

void KeUIItemCompose::UpdateUI() {
  // With 50 pieces for each result, 230 held and a count of 3, this needs 150 and allows at most
  // 4.
  requiredItemCount = mixCount * ComposeCount();
  // The test keeps a ratio of zero from dividing; the maximum is then zero.
  maxComposeCount = mixCount > 0 ? itemCount.Value() / mixCount : 0;
  txtComposeCount->SetText(std::to_string(ComposeCount()));
  txtBeforeItemCount->SetText(HeldOfNeeded(itemCount.Value(), requiredItemCount));
  // Each compose yields one result, so the result count equals the compose count.
  txtAfterItemCount->SetText(std::to_string(ComposeCount()));
}

// Setting the property is enough to redraw, because UpdateUI is subscribed to it.
void KeUIItemCompose::CheckCount(int step) {
  composeCount.Set(StepCount(ComposeCount(), step, maxComposeCount, kTextNoMorePieces));
}

void KeUIItemCompose::OnClickMinus() {
  if (ComposeCount() > 1) composeCount.Set(ComposeCount() - 1);
}
void KeUIItemCompose::OnClickPlus() {
  if (ComposeCount() < maxComposeCount) composeCount.Set(ComposeCount() + 1);
}
// 25 becomes 15, while 7 and 10 both become 1.
void KeUIItemCompose::OnClickMinus10() { composeCount.Set(ComposeCount() > 10 ? ComposeCount() - 10 : 1); }
// Too few pieces for even one still leave the count at one, which the compose button then refuses.
void KeUIItemCompose::OnClickPlus10() {
  // With a maximum of 23, a count of 8 goes to 18 and then to 23, since 28 would pass it.
  composeCount.Set(std::max(ComposeCount() + 10 < maxComposeCount ? ComposeCount() + 10 : maxComposeCount, 1));
}

// Must run before OnSetupView, which draws from these members. The stack must not be null; a piece
// without a table row is tolerated and leaves the result empty.
void KeUIItemComposeEquipPiece::Init(Ref<KeEquipPieceItemData> stack) {
  m_Stack = stack;
  m_TablePiece = Tables().ItemPieceEquip()[stack->Id];
  m_TableResult = m_TablePiece ? Tables().ItemEquip()[m_TablePiece->MixResult] : nullptr;
  // Held to at least one, so that a zero in the table cannot make composing free of pieces.
  mixCount = m_TablePiece ? std::max(m_TablePiece->MixCount, 1) : 1;
  itemCount.Set(stack->Count.Value());
}

void KeUIItemComposeEquipPiece::OnSetupView() {
  txtDesc->SetText(GetString(kTextMixRatio, mixCount, 1));
  // Hands back what an earlier opening left under the root before a new cell is added.
  KeAssetManager::Instance().PutAssetChild(trBeforeItemIconPos);
  if (const auto icon =
          KeUIUtils::CreateItemCell<KeUISIconItemEquipPiece>(trBeforeItemIconPos, KeDefine::ITEM_ICON_EQUIP_PIECE)) {
    icon->SetItemPieceEqu(m_Stack, false);
    // The icon's own count is hidden too, because txtBeforeItemCount already shows held and
    // needed.
    icon->SetSubInfoActive(false);
    SetActiveIfAny(icon->m_txCount, false);
  }
  KeAssetManager::Instance().PutAssetChild(trAfterItemIconPos);
  if (const auto icon = KeUIUtils::CreateItemCell<KeUISIconItemEquip>(trAfterItemIconPos, KeDefine::ITEM_ICON_EQUIP)) {
    if (m_TableResult) icon->SetItemEquip(m_TableResult);
  }
  KeUIItemCompose::OnSetupView();
}

void KeUIItemComposeEquipPiece::OnClickCompose() {
  // The count never drops below one, so too few pieces must be caught here: 30 held at 50 each
  // still shows a count of 1, needs 50 and is refused.
  if (itemCount.Value() < requiredItemCount || ComposeCount() < 1) {
    return KeUIUtils::DrawLineMsg(GetString(kTextNoMorePieces));
  }
  ComposeAsync(m_Stack->Id, ComposeCount());
}

// Sound, data changes and gain messages do not depend on the window still being open; closing it
// does.
Task<> KeUIItemComposeEquipPiece::ComposeAsync(int pieceId, int count) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EquipPieceComposeReq{.equip_piece_id = pieceId, .compose_count = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeSoundManager::PlayUI(kSoundMix);
  KeUserDataChangeset::New(res->change_list)->Apply()->DrawPlusDeltaMessages(true);
  if (context.IsValid()) Close();
}

Handle<KeUIItemMatCompose> KeUIItemMatCompose::Init(Ref<KeTableItemMatData> row) {
  selectedSource = row;
  sourceList = Tables().ItemMat().GetItemMatList(row->Type);
  // Sorted before the cut, so the four lowest ids are the ones kept.
  std::ranges::sort(sourceList, [](const auto& a, const auto& b) { return a->Id < b->Id; });
  if (sourceList.Count() > kSourceSlots) sourceList.resize(kSourceSlots);
  itemMatComposeData = Tables().ItemMatCompose()[row->Id];
  // A material beyond the first four of its kind is shown in place of the last, so that it is what is composed.
  int index = sourceList.IndexWhere([&](const auto& each) { return each->Id == row->Id; });
  // For ids 1 to 6 and a row with id 6, the cut leaves 1, 2, 3, 4; the last is replaced to give 1,
  // 2, 3, 6, and index 3 is selected.
  if (index < 0 && !sourceList.empty()) {
    sourceList.back() = row;
    index = sourceList.Count() - 1;
  }
  // With no sources at all the index is still 0, and selectedSource stays the row passed in.
  selectedSourceIndex.Set(std::max(index, 0));
  composeCount.Set(1);
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
  return this;
}

void KeUIItemMatCompose::OnSetupView() {
  SubscribeUntilUnload(selectedSourceIndex, [this](int) { UpdateSourceInfo(); });
  SubscribeUntilUnload(composeCount, [this](int) { UpdateComposeInfo(); });
  // Draws everything once, whether or not the subscriptions have fired.
  InitSourceInfo();
}

// InitSourceInfo comes first and reads the new holdings down to the compose counts, so the window
// is up to date even when the count was already one.
void KeUIItemMatCompose::Refresh() {
  InitSourceInfo();
  composeCount.Set(1);
}

// Read from the user data at each call and not cached, so applied changes show at once.
int KeUIItemMatCompose::OwnedCount() const {
  return selectedSource ? Data().Material->GetCount(selectedSource->Id) : 0;
}

void KeUIItemMatCompose::InitSourceInfo() {
  for (int i = 0; i < m_ListItemMatIcon.Count(); ++i) {
    // The slot is two levels above the icon, and hiding it removes the frame along with the icon.
    const Handle<Node> slot = m_ListItemMatIcon[i]->GetNode()->Parent()->Parent();
    slot->SetActive(i < sourceList.Count());
    if (i >= sourceList.Count()) continue;
    // A material the player does not hold may have no entry, so its table row is drawn with a
    // count of zero.
    if (const auto held = Data().Material->Get(sourceList[i]->Id)) {
      m_ListItemMatIcon[i]->SetItemMat(held);
    } else {
      m_ListItemMatIcon[i]->SetItemMat(sourceList[i], 0);
    }
    m_ListItemMatIcon[i]->SetOnClick(Guarded([this, i] { OnBtn_Select(i); }));
  }
  UpdateSourceInfo();
}

void KeUIItemMatCompose::UpdateSourceInfo() {
  const int selected = selectedSourceIndex.Value();
  for (int i = 0; i < m_ListItemMatIcon.Count(); ++i) m_ListItemMatIcon[i]->SetSelect(i == selected);
  // An index outside the list keeps the previous source, which lets a row without any list still
  // be shown.
  if (selected < sourceList.Count()) selectedSource = sourceList[selected];
  if (!selectedSource) return;
  itemMatComposeData = Tables().ItemMatCompose()[selectedSource->Id];
  m_ItemMatIcon->SetItemMat(selectedSource, OwnedCount());
  m_txItemName->SetText(GetString(selectedSource->Name));
  m_txItemDesc->SetText(GetString(selectedSource->Desc));
  // A source without a rule, or with a ratio below one, can be looked at but not composed. This
  // also protects the divisions by ItemCnt further on.
  const bool canCompose = itemMatComposeData && itemMatComposeData->ItemCnt > 0;
  m_goResourceRoot->SetActive(canCompose);
  for (const auto& button : m_btnCompose) button->SetInteractable(canCompose);
  for (int i = 0; i < m_trSelect.Count(); ++i) {
    if (const auto highlight = m_trSelect[i]->Find("Highlight")) highlight->SetActive(i == selected);
    if (const auto arrow = m_trSelect[i]->Find("Arrow")) arrow->SetActive(i == selected && canCompose);
  }
  // Called directly, because a new source changes ratio and price even when the count stays the
  // same.
  UpdateComposeInfo();
}

void KeUIItemMatCompose::UpdateComposeInfo() {
  if (!itemMatComposeData || itemMatComposeData->ItemCnt < 1) return;
  const auto& rule = *itemMatComposeData;
  // Holding 17 at 5 each allows 3. A count of 2 then needs 10, and at a price of 200 each it costs
  // 400.
  maxComposeCount = OwnedCount() / rule.ItemCnt;
  const int required = rule.ItemCnt * ComposeCount();
  // The layout's own colour must be remembered before the first tint; read later, it could be the
  // shortfall colour and could not be restored.
  if (!reqItemCountColor) reqItemCountColor = txtReqItemCount->GetColor();
  txtReqItemCount->SetColor(OwnedCount() < required ? kShortfallColor : *reqItemCountColor);
  txtReqItemCount->SetText(HeldOfNeeded(OwnedCount(), required));
  m_SelectItemMatIcon->SetItemMat(selectedSource, required);
  if (const auto result = Tables().ItemMat()[rule.Rwd]) m_ResultItemMatIcon->SetItemMat(result, ComposeCount());
  txtComposeCount->SetText(ToNumberString(ComposeCount()));
  // Widened before multiplying, so a large price times a large count does not overflow an int.
  uiCost->SetCost(rule.CostType, std::int64_t{rule.ReqCnt} * ComposeCount(), 0, true);
}

void KeUIItemMatCompose::CheckCount(int step) {
  composeCount.Set(StepCount(ComposeCount(), step, maxComposeCount, kTextNoMoreMaterial));
}

void KeUIItemMatCompose::OnBtn_Select(int index) {
  // Clicking the selected source again keeps the count the player has set.
  if (index == selectedSourceIndex.Value() || index >= sourceList.Count()) return;
  selectedSourceIndex.Set(index);
  // The old count may exceed what the new source allows, so it starts again from one.
  composeCount.Set(1);
}

// Measures against the current holdings, not the stored maximum. A true result also means that the
// rule exists and its ratio is positive, which both compose buttons rely on when they dereference
// it and divide.
bool KeUIItemMatCompose::HasEnough() const {
  return itemMatComposeData && itemMatComposeData->ItemCnt > 0 &&
         OwnedCount() >= itemMatComposeData->ItemCnt * ComposeCount();
}

void KeUIItemMatCompose::OnBtnCompose() {
  if (!HasEnough()) return KeUIUtils::DrawLineMsg(GetString(kTextNoMoreMaterial));
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetText(GetString(kTextComposeAsk));
  alert->SetCost(itemMatComposeData->CostType, std::int64_t{itemMatComposeData->ReqCnt} * ComposeCount());
  // Id and count are fixed when the question is asked, so what is confirmed matches the price
  // shown. The empty list tells ComposeAsync that this was not a compose of everything.
  alert->SetOnConfirm(
      Guarded([this, id = selectedSource->Id, count = ComposeCount()] { ComposeAsync(id, count, {}); }));
}

void KeUIItemMatCompose::OnBtnComposeAll() {
  if (!HasEnough()) return KeUIUtils::DrawLineMsg(GetString(kTextNoMoreMaterial));
  const auto& rule = *itemMatComposeData;
  const int owned = OwnedCount();
  // Holding 17 at 5 each makes 3 results and leaves 2, listed as a second result. Holding 15
  // leaves 0, which the lists skip.
  const int times = owned / rule.ItemCnt;
  const List<Ref<RwdItemProto>> sources{Reward(RwdType::Material, selectedSource->Id, owned)};
  const List<Ref<RwdItemProto>> results{Reward(RwdType::Material, rule.Rwd, times),
                                        Reward(RwdType::Material, selectedSource->Id, owned % rule.ItemCnt)};
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIItemComposeMax>(KeDefine::UI_ITEM_COMPOSE_MAX, this);
  if (!popup) return;
  // Data and cost have to be in place before the popup's OnSetupView runs, since it draws from
  // them.
  popup->SetData(sources, results);
  popup->SetCost(rule.CostType, std::int64_t{times} * rule.ReqCnt);
  popup->SetOnConfirm(Guarded([this, id = selectedSource->Id, times, results] { ComposeAsync(id, times, results); }));
}

// The expected list is passed by value, as it must outlive the wait for the reply.
Task<> KeUIItemMatCompose::ComposeAsync(int materialId, int count, List<Ref<RwdItemProto>> expected) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, MaterialComposeReq{.item_mat_id = materialId, .count = count});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  if (context.IsValid()) Refresh();
  // After composing everything, the list worked out beforehand is shown, leftovers included; a
  // single compose announces the gains from the reply instead.
  if (expected.empty()) {
    changes->DrawPlusDeltaMessages(true);
  } else if (const auto list = KeUIManager::Instance().OpenPopup<KeUIItemList>(KeDefine::UI_ITEM_LIST)) {
    list->Init(GetString(kTextComposedAll), expected, false);
  }
}

void KeUIItemComposeMax::SetData(List<Ref<RwdItemProto>> sources, List<Ref<RwdItemProto>> results) {
  sourceItemList = std::move(sources);
  resultItemList = std::move(results);
  // Without a first source there is nothing to take a title from, so the present one stays. Kinds
  // not named below keep it too.
  if (sourceItemList.empty() || !sourceItemList[0]) return;
  const auto& first = *sourceItemList[0];
  if (first.rwd_type == RwdType::Jewel) return txtTitle->SetText(GetString(kTextTitleJewel));
  const auto row = first.rwd_type == RwdType::Material ? Tables().ItemMat()[first.meta_id] : nullptr;
  if (row && row->Type == ItemMatType::GROW_POTION) txtTitle->SetText(GetString(kTextTitlePotion));
  if (row && row->Type == ItemMatType::SKILL_SCROLL) txtTitle->SetText(GetString(kTextTitleScroll));
}

void KeUIItemComposeMax::SetCost(CostType type, std::int64_t value) {
  costType = type;
  costValue = value;
}

void KeUIItemComposeMax::OnSetupView() {
  txtMessage->SetText(strMessage.empty() ? GetString(kTextComposeAllAsk) : strMessage);
  // Diamonds come in two balances, so both cost fields are shown; for another currency the second
  // field alone is used.
  const bool isDiamond = costType == CostType::DiaPaidOnly || costType == CostType::DiaFreeFirst;
  uiCost1->SetActive(isDiamond);
  txtCostDesc->SetActive(isDiamond);
  if (isDiamond) {
    uiCost1->SetAsset(CostType::DiaFreeFirst, 0, false);
    uiCost2->SetAsset(CostType::DiaPaidOnly, 0, false);
  } else {
    uiCost2->SetAsset(costType);
  }
  btnConfirmCost->SetCost(costType, costValue, 0, false);
  ShowIcons(sourceItemList, trSourceItemPos, goEquippedSource);
  ShowIcons(resultItemList, trResultItemPos, goEquippedResult);
}

// Gives back the old icons but spares the mark, which belongs to the window.
void KeUIItemComposeMax::ShowIcons(const List<Ref<RwdItemProto>>& items, Handle<Node> root, Handle<Node> mark) {
  for (const auto& child : root->Children()) {
    if (child != mark) KeAssetManager::Instance().PutBack(EAssetType::UI, child);
  }
  for (const auto& item : items) {
    if (item && item->count > 0) {
      KeUIUtils::CreateItemIcon(item->rwd_type, item->meta_id, item->count, root, EItemIconOptions::StyleSubInfoGray);
    }
  }
  root->SetLocalPosition({0, 0});
  mark->SetActive(isEquipped);
}

void KeUIItemComposeMax::OnClickConfirm() {
  // If the player cannot pay, the popup stays open and the action is kept.
  if (!KeUIUtils::ReqCheckUserData(costType, 0, costValue, true)) return;
  // Taken out before closing, so that the action survives whatever closing does to the popup and
  // cannot run twice.
  const auto confirm = std::exchange(onConfirm, nullptr);
  Close();
  if (confirm) confirm();
}

// Every opener sets these anew.
void KeUIItemComposeMax::OnUnload() {
  KeUIWindow::OnUnload();
  // An empty message brings back the default question. KeUIItemMatCompose sets neither value, so a
  // reused popup would otherwise show it the previous opener's text and mark.
  strMessage.clear();
  isEquipped = false;
}

}  // namespace kest
