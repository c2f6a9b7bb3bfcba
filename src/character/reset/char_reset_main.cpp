/*
 * Lets the player pick an owned character, preview what a reset gives back, and confirm it for
 * diamonds. The character list is rebuilt from the collection data, filtered and sorted by battle
 * points, then shown in a pool of icon slots that is reused on each refresh. Tapping a slot
 * enables the preview, whose item list leads to a price alert and from there to the reset request.
 * Once the server agrees, the user data is updated first, then the returned items are shown and
 * the window starts afresh.
 */
#include "character/reset/char_reset_main.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "character/collection/list_options.h"
#include "core/define/asset_paths.h"
#include "core/utils/disposable_collector.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/data_manager.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "engine/base/sort.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/button.h"
#include "items/icons/icon_char_party.h"
#include "items/inventory/item_box.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "protocol/core/item.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/text.h"
#include "ui/effects/style_pack.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextPreviewTitle = 2001967;
constexpr int kTextResultTitle = 2001959;
constexpr int kTextConfirm = 2001958;
constexpr int kTextBoxTitle = 2000094;
constexpr int kTextCannotReset = 2001960;

// The value -1 ranks an entry with no character or no parameters below one with 0 points. Points
// of 500, none and 900 give the sort keys -500, 1 and -900, so the order becomes 900, 500, none.
std::int64_t BattlePoint(const Ref<KeCharacterCollectionItemData>& entry) {
  const auto& character = entry->Character;
  return character && character->Parameters ? character->Parameters->battle_point : -1;
}

// The character's pieces lead; the rest keep the server's order.
void PiecesFirst(List<Ref<RwdItemProto>>& items) {
  const auto piece = std::ranges::find_if(items, [](const auto& item) { return item->rwd_type == RwdType::CharPiece; });
  // Rotating moves the piece entry to the front and shifts those before it by one: gold, piece,
  // gem becomes piece, gold, gem. Only the first piece entry moves, and a list without one stays
  // as it is.
  if (piece != items.end()) std::rotate(items.begin(), piece, piece + 1);
}

// The preview's button and the price alert both read the price here, so they show the same number.
int CostDia() { return Tables().GameConstant()->CharResetCostDia; }

}  // namespace

KEST_REGISTER(KeUICharResetMain, KeUIWindow) {
  KEST_FIELDS(m_goTargetIcon, m_btnResetPreview, m_trCharIconRoot, styleFilterBy);
  KEST_HANDLERS(OnBtnResetPreview, OnBtnFilterBy, OnBtnClose);
}

void KeUICharResetMain::OnSetupView() {
  const auto subscriptions = PrepareSubscription(this);
  // Set before the subscriptions below, so returning to the full list does not trigger a refresh
  // of its own.
  FilterBy.Set(ECharacterFilterBy::All);
  FilterBy
      .Subscribe(this,
                 [this](ECharacterFilterBy flags) { styleFilterBy->Apply(flags == ECharacterFilterBy::All ? 0 : 1); })
      .AddTo(*subscriptions);
  // The value held at subscription is skipped because UpdateView builds the list right after;
  // later filter changes rebuild only the slots.
  FilterBy.AsObservable().Skip(1).Subscribe(this, [this](auto) { RefreshSlots(); }).AddTo(*subscriptions);
  UpdateView();
}

// Puts the window in its starting state, with no target shown and the preview button off until a
// slot is tapped. Runs at setup and again after a successful reset.
void KeUICharResetMain::UpdateView() {
  m_goTargetIcon->GetNode()->SetActive(false);
  m_btnResetPreview->SetInteractable(false);
  RefreshSlots();
}

void KeUICharResetMain::RefreshSlots() {
  UpdateList();
  RefreshSlots(m_trCharIconRoot, m_CharList, listSlots);
}

void KeUICharResetMain::UpdateList() {
  // The book's lists are a snapshot: take in whoever arrived since.
  DataExtensions::Reset(Data().CharacterCollection, false);
  auto entries = Data().CharacterCollection->CompletedItems;
  // Highest first; those with no character last.
  StableSortBy(entries, [](const auto& entry) { return -BattlePoint(entry); });
  // The filter runs after the sort, so the entries that pass keep their ranking.
  m_CharList.clear();
  for (const auto& entry : entries) {
    if (DataExtensions::FilterItemBy(entry, FilterBy.Value())) m_CharList.push_back(entry);
  }
}

// Slots are made only when there are more entries than before and are never destroyed here. With
// 12 slots and 8 entries, the first 8 are filled again and the last 4 hidden.
void KeUICharResetMain::RefreshSlots(Handle<Node> root, const List<Ref<KeCharacterCollectionItemData>>& entries,
                                     List<Handle<Node>>& slots) {
  for (int i = 0; i < entries.Count(); ++i) {
    if (i >= slots.Count()) {
      const auto made = KeAssetManager::Instance().GetAsset(EAssetType::UI, KeDefine::ICON_PARTYCHARSUB, root);
      // Stopping here leaves no surplus slot showing, since a new slot is made only when every
      // existing one is in use.
      if (!made) return;
      made->SetName(Format("Hero{0}", i + 1));
      slots.push_back(made);
    }
    const auto icon = slots[i]->Get<KeUISIconCharParty>();
    icon->SetIconCollection(entries[i]->Character, OrderBy.Value(), true, true, false);
    // The handler holds the icon and not a character, so one slot can serve different characters
    // over time.
    icon->SetOnClick(Guarded([this, icon] { OnBtnSubCharIcon(icon); }));
    icon->UpdateState(false);
    slots[i]->SetActive(true);
  }
  for (int i = entries.Count(); i < slots.Count(); ++i) slots[i]->SetActive(false);
}

void KeUICharResetMain::OnBtnSubCharIcon(Handle<KeUIIcon> icon) {
  // The old mark is removed before the new one is set, so tapping the selected icon again leaves
  // it marked.
  if (curSelectedChar) curSelectedChar->UpdateState(false);
  curSelectedChar = icon.As<KeUISIconCharParty>();
  if (!curSelectedChar) return;
  curSelectedChar->UpdateState(true);
  m_btnResetPreview->SetInteractable(true);
  m_goTargetIcon->SetIconCollection(curSelectedChar->data, OrderBy.Value(), true, true, false);
  m_goTargetIcon->GetNode()->SetActive(true);
}

// Returns 0 when nothing is selected; both requests stop on that value before anything is sent.
int KeUICharResetMain::SelectedCharId() const {
  return curSelectedChar && curSelectedChar->data ? curSelectedChar->data->CharId : 0;
}

void KeUICharResetMain::OnBtnFilterBy() {
  const auto filter = KeUIManager::Instance().OpenPopup<KeUICharFilterOption>(KeDefine::UI_CHAR_FILTER_OPTION, this);
  // The popup only sets FilterBy; the subscriptions made at setup then change the button style and
  // the list.
  if (filter) filter->Init(FilterBy.Value(), Guarded([this](ECharacterFilterBy flags) { FilterBy.Set(flags); }));
}

void KeUICharResetMain::OnBtnResetPreview() { CharSubResetPreviewAsync(); }

// Asks the server what a reset would return. A refusal ends in a message box; otherwise the items
// open in a list whose button leads on to OnBtnResetReq.
Task<> KeUICharResetMain::CharSubResetPreviewAsync() {
  const int charId = SelectedCharId();
  if (charId == 0) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, CharSubResetPreviewReq{charId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  if (!res->can_reset) {
    KeUIUtils::DrawMessageBox(GetString(kTextBoxTitle), GetString(kTextCannotReset), EMessageBox::Ok);
    co_return;
  }
  auto items = res->item_list;
  PiecesFirst(items);
  const auto list = KeUIManager::Instance().OpenPopup<KeUIItemList>(KeDefine::UI_ITEM_LIST);
  if (!list) co_return;
  list->Init(GetString(kTextPreviewTitle), items, false);
  list->SetResetBtn(Guarded([this] { OnBtnResetReq(); }), CostDia());
}

// The second confirmation, with the price. The reset request goes out only from this alert's
// confirm callback.
void KeUICharResetMain::OnBtnResetReq() {
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetText(GetString(kTextConfirm), "", "");
  alert->SetCost(CostType::DiaFreeFirst, CostDia(), 0);
  alert->SetOnConfirm(Guarded([this] { SendReset(); }));
}

void KeUICharResetMain::SendReset() { CharSubResetAsync(); }

Task<> KeUICharResetMain::CharSubResetAsync() {
  const int charId = SelectedCharId();
  if (charId == 0) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, CharSubResetReq{charId});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Data().UpdateChar(res->sub_char_info);
  // The first list is empty because the answer brings no other equipment records, only the items
  // taken off the character.
  Data().Equip->Update(List<Ref<EquipProto>>{}, res->unequip_item_list);
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  // The items shown come from the applied changeset, not from the earlier preview, so the list
  // reflects what the server actually changed.
  auto items = changes->GenerateRwdItems(false);
  PiecesFirst(items);
  // The result uses the same list window as the preview, so the preview is closed before the
  // result opens.
  KeUIManager::Instance().CloseIfOpen<KeUIItemList>();
  if (const auto list = KeUIManager::Instance().OpenPopup<KeUIItemList>(KeDefine::UI_ITEM_LIST))
    list->Init(GetString(kTextResultTitle), items, false);
  // The data update and the result list do not depend on this window; only its own redraw needs
  // the context to be valid.
  if (context.IsValid()) UpdateView();
}

}  // namespace kest
