/*
 * Keeps the player's collection grids in step with the sort options, the saved favourites and
 * changes of gear. OnSetupView copies the saved options into three reactive properties before
 * Subscribe connects them; after that a button or popup sets a property, and its subscription
 * stores the option and calls RefreshSlots. Gear and material updates raise `isDirty`, which
 * Update turns into one full Refresh. Favourites are edited on DummyFavoriteList in KeDataManager,
 * apart from the saved list in UserSetting, which changes once the server has accepted the new
 * one.
 */
#include "character/collection/collection_main.h"

#include <cmath>

#include "assets/asset_manager.h"
#include "battle/party/my_deck.h"
#include "character/collection/list_options.h"
#include "character/tab/character_tab.h"
#include "core/define/asset_paths.h"
#include "core/options/option_manager.h"
#include "core/states/game_state_manager.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/characters/growth_data.h"
#include "data/data_manager.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "engine/layout/layout.h"
#include "engine/render/display.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/scroll_rect.h"
#include "items/icons/icon_char_collection.h"
#include "net/api_server.h"
#include "protocol/core/character.h"
#include "protocol/core/user_setting.h"
#include "tables/catalogue/character_tables.h"
#include "tables/client/blackboard/game_objects.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/effects/style_pack.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kCardPath[] = "Character/CharCollection_Icon";
constexpr int kTextBattlePoint = 2002113;
constexpr int kTextEduTotal = 2002121;
constexpr int kTextFavoriteCap = 2003663;  // the next id is the caption while editing

}  // namespace

// The grids were laid out against spacing x columns - 1, so that stays.
void FitCollectionCellWidth(Handle<Node> grid) {
  const auto layout = grid->Get<Layout>();
  if (!layout) return;
  LayoutSettings& settings = layout->Edit();
  const int columns = settings.columns;
  // Leaves before the division below, which needs at least one column.
  if (columns < 1) return;
  const float spare = kCanvasSize.x - (settings.padding.left + settings.padding.right) - (settings.gap.x * columns - 1);
  // Rounding moves a cell by at most half a unit, so a full row can miss the free width by up to
  // half a unit per column.
  settings.cellSize.x = std::round(spare / static_cast<float>(columns));
}

namespace {

Handle<KeUISIconCharCollection> MakeCard(Handle<Node> grid) {
  return KeAssetManager::Instance().GetAsset<KeUISIconCharCollection>(EAssetType::UI, kCardPath, grid);
}

// Each card in edit mode shows whether it is in the working list of favourites.
void TellEditMode(const List<Handle<KeUISIconCharCollection>>& slots, bool editing) {
  const List<int>& favorites = KeDataManager::Instance().DummyFavoriteList;
  for (const auto& card : slots) {
    if (!card) continue;
    // A card without data or without a character row counts as not a favourite instead of being
    // dereferenced.
    const bool isFavorite = card->data && card->data->CharacterRef && favorites.Contains(card->data->CharacterRef->Id);
    card->SetFavorite(editing, isFavorite);
  }
}

}  // namespace

KEST_REGISTER(KeUICharCollectionMain, KeUIMain) {
  KEST_FIELDS(m_goDaughter, m_imgDaughter, m_trFavoriteTitle, m_trFavoriteGrid, m_trCompletedGrid, m_trUncompletedGrid,
              m_txFavoriteCap, m_styleFavorite, txOrderBy, txOrderDirection, styleOrderDirection, styleFilterBy,
              m_scroll);
  KEST_HANDLERS(OnBtnDaughter, OnBtnOrderBy, OnBtnOrderDirection, OnBtnFilterBy, OnBtnMyDeck, OnBtnReset, OnBtnRelation,
                OnClickFavorite, OnBtnClose);
}

void KeUICharCollectionMain::OnSetupView() {
  // Comes before the slots are filled, so that SetFavoriteSlots starts from the saved list and not
  // from choices left over from an earlier edit.
  SetEditMode(false);
  for (const auto& grid : {m_trFavoriteGrid, m_trCompletedGrid, m_trUncompletedGrid}) FitCollectionCellWidth(grid);
  // Old subscriptions go before the properties are set. On a second setup they would otherwise
  // react to the Set calls below by storing options and redrawing, and Subscribe would add a
  // second set beside them.
  subscriptions.Clear();

  const KeOptionData& options = KeOptionManager::Instance().GetData();
  OrderBy.Set(options.CharacterCollectionOrderBy);
  OrderDirection.Set(options.CharacterCollectionOrderDirection);
  FilterBy.Set(options.CharacterCollectionFilterBy);

  SetMainChar();
  DataExtensions::Reset(Data().CharacterCollection, false);
  RefreshSlots();
  Subscribe();
  // Until this is set OnEnable does not refresh, as the properties and the collection are not
  // ready before this point.
  isInit = true;
}

// A property gets two subscriptions. The first takes the current value at once and so draws the
// caption or style; the second skips that first value, so opening the window does not store the
// options again and redraw the grids three more times.
void KeUICharCollectionMain::Subscribe() {
  // The explicit reference return matters: with a plain lambda the option would be written into a
  // copy and lost.
  const auto options = []() -> KeOptionData& { return KeOptionManager::Instance().GetData(); };
  // The enum's number is itself the text id of its caption.
  subscriptions.Add(
      OrderBy.Subscribe(this, [this](ECharacterOrderBy key) { txOrderBy->SetText(GetString(int(key))); }));
  subscriptions.Add(OrderBy.AsObservable().Skip(1).Subscribe(this, [this, options](ECharacterOrderBy key) {
    options().CharacterCollectionOrderBy = key;
    RefreshSlots();
  }));
  subscriptions.Add(OrderDirection.Subscribe(this, [this](ECharacterOrderDirection direction) {
    styleOrderDirection->Apply(direction == ECharacterOrderDirection::Ascending ? 0 : 1);
    txOrderDirection->SetText(GetString(static_cast<int>(direction)));
  }));
  subscriptions.Add(OrderDirection.AsObservable().Skip(1).Subscribe(this, [this, options](auto direction) {
    options().CharacterCollectionOrderDirection = direction;
    RefreshSlots();
  }));
  // Style 0 stands for no filter at all, style 1 for any narrower choice.
  subscriptions.Add(FilterBy.Subscribe(
      this, [this](ECharacterFilterBy flags) { styleFilterBy->Apply(flags == ECharacterFilterBy::All ? 0 : 1); }));
  subscriptions.Add(FilterBy.AsObservable().Skip(1).Subscribe(this, [this, options](ECharacterFilterBy flags) {
    options().CharacterCollectionFilterBy = flags;
    RefreshSlots();
  }));
  // New marks and battle points follow the gear and materials; the book redraws once, a frame later.
  const auto markDirty = [this] { isDirty = true; };
  // The value received on subscribing is skipped, so that opening the window does not count as a
  // change.
  subscriptions.Add(Data().Equip->UpdatedAt.AsObservable().Skip(1).Subscribe(this, markDirty));
  subscriptions.Add(Data().Material->UpdatedAt.AsObservable().Skip(1).Subscribe(this, markDirty));
}

void KeUICharCollectionMain::Update() {
  if (!isDirty) return;
  // Lowered before the redraw, so a change reported during Refresh is kept for the next frame.
  // Several changes between two frames cost one redraw.
  isDirty = false;
  Refresh();
}

void KeUICharCollectionMain::OnEnable() {
  KeUIMain::OnEnable();
  if (isInit) Refresh();
}

void KeUICharCollectionMain::OnDisable() {
  KeUIMain::OnDisable();
  // Back to one fixed position, so the next opening doesn't start where the player last scrolled
  // to.
  if (m_scroll) m_scroll->SetNormalizedPosition({0, 1});
  // A tutorial's "InitFilter" cleared the player's filter to show every character; she gets it back here.
  if (KeTutorialManager::Instance().IsPlaying() && BMethodObject::FilterBackUp != ECharacterFilterBy::All) {
    KeOptionManager::Instance().GetData().CharacterCollectionFilterBy = BMethodObject::FilterBackUp;
  }
  // Saved after the filter has been put back, so the tutorial's filter does not end up in the
  // stored options.
  KeOptionManager::Instance().SaveOption();
}

// Favourites being edited stay so: a change of gear or a summon must not throw the player's choice away.
void KeUICharCollectionMain::Refresh() {
  SetMainChar();
  // Rebuilds the entries from the character data. A change of order or filter leaves the entries
  // as they are, which is why the subscriptions call RefreshSlots alone.
  DataExtensions::Reset(Data().CharacterCollection, false);
  RefreshSlots();
}

void KeUICharCollectionMain::RefreshSlots() {
  const auto& collection = Data().CharacterCollection;
  // Has to come first: the favourites and both grids read the filtered lists that this call
  // produces.
  DataExtensions::FilterAndSort(collection);
  SetFavoriteSlots();
  FillGrid(m_trCompletedGrid, completedSlots, collection->FilteredCompletedItems);
  FillGrid(m_trUncompletedGrid, uncompletedSlots, collection->FilteredUncompletedItems);
  // Cards made or refilled above know nothing of an edit in progress, so they are told again while
  // one is on.
  if (!isFavoriteEditMode) return;
  TellEditMode(favoriteSlots, true);
  TellEditMode(completedSlots, true);
  TellEditMode(uncompletedSlots, true);
}

void KeUICharCollectionMain::FillGrid(Handle<Node> grid, List<Handle<KeUISIconCharCollection>>& slots,
                                      const List<Ref<KeCharacterCollectionItemData>>& entries) {
  const int orderBy = static_cast<int>(OrderBy.Value());
  for (int index = 0; index < entries.Count(); ++index) {
    // The index rises by one at a time, so adding one card is enough for `slots[index]` to exist.
    // The list grows to the longest one shown and does not shrink.
    if (slots.Count() < index + 1) slots.push_back(MakeCard(grid));
    slots[index]->SetIconCollection(entries[index], orderBy, false);
    slots[index]->SetActive(true);
  }
  // Spare cards wait for the next rebuild.
  for (int index = entries.Count(); index < slots.Count(); ++index) slots[index]->SetActive(false);
}

void KeUICharCollectionMain::SetFavoriteSlots() {
  for (const auto& card : favoriteSlots) {
    // Unlike the two grids, this row is torn down and rebuilt each time; the list is cleared next
    // so that it keeps no handles to destroyed cards.
    if (card) card->GetNode()->Destroy();
  }
  favoriteSlots.clear();
  // The working list is the saved one, unless the player is editing it.
  KeDataManager& data = KeDataManager::Instance();
  if (!isFavoriteEditMode) data.DummyFavoriteList = data.UserSetting->CharFavoriteList;
  const List<int>& favorites = isFavoriteEditMode ? data.DummyFavoriteList : data.UserSetting->CharFavoriteList;

  // Taken from the list of favourites and not from the cards made below, so the title can stay
  // visible over an empty row when the filter hides every favourite.
  const bool any = !favorites.empty();
  m_trFavoriteTitle->SetActive(any);
  m_trFavoriteGrid->SetActive(any);
  if (!any) return;
  const int orderBy = static_cast<int>(OrderBy.Value());
  // Walks the filtered characters and not the favourites, so the row follows the current order and
  // filter. With favourites 3 and 9 and a filter that lets 9 through but not 3, one card is made,
  // for 9.
  for (const auto& entry : data.CharacterCollection->FilteredCompletedItems) {
    if (!favorites.Contains(entry->CharacterRef->Id)) continue;
    const auto card = MakeCard(m_trFavoriteGrid);
    favoriteSlots.push_back(card);
    card->SetIconCollectionFavorite(entry, orderBy);
    card->SetActive(true);
  }
}

void KeUICharCollectionMain::SetMainChar() {
  KeDataManager& data = KeDataManager::Instance();
  const Ref<KeCharData> main = data.MainChar;
  // Before the player's own character is known the card is left untouched.
  if (!main) return;
  if (const auto show = KeDataManager::GetCharShow(main->CharId, main->Job, data.User->AvatarId.Value())) {
    KeUIUtils::SetTableIconImage(show->CharList, m_imgDaughter);
    m_imgDaughter->SetNativeSize();
  }
  const Handle<Node> profile = m_goDaughter->Find("Profile");
  profile->Find("Name")->Get<Text>()->SetText(KeUIUtils::PlayerText(data.User->DaughterName.Value()));
  const std::int64_t battlePoint = main->Parameters ? main->Parameters->battle_point : 0;
  profile->Find("BattlePoint")->Get<Text>()->SetText(GetString(kTextBattlePoint, ToNumberString(battlePoint)));
  const int eduTotal = data.EduPoint ? data.EduPoint->Total() : 0;
  profile->Find("LovePoint")->Get<Text>()->SetText(GetString(kTextEduTotal, ToNumberString(eduTotal)));
  // One mark serves two causes: new gear for her, or something new in her education.
  m_goDaughter->Find("New")->SetActive(KeUIUtils::IsNewEquipCharIcon(main) || KeUIUtils::IsNewEdu());
  if (main->TableChar)
    KeUIUtils::SetJobTypeIcon(static_cast<JobType>(main->TableChar->JobType), m_goDaughter->Find("Job")->Get<Image>());
}

void KeUICharCollectionMain::SetFavoriteButton() {
  m_styleFavorite->Apply(isFavoriteEditMode ? 1 : 0);
  // 2003663 is the normal caption, and editing adds 1, giving 2003664.
  m_txFavoriteCap->SetText(GetString(kTextFavoriteCap + (isFavoriteEditMode ? 1 : 0)));
}

// Changes the flag and the button but no cards, since it also runs at setup before any exist.
// Callers tell the cards themselves, as LeaveEditMode does.
void KeUICharCollectionMain::SetEditMode(bool editing) {
  isFavoriteEditMode = editing;
  SetFavoriteButton();
}

void KeUICharCollectionMain::ChangeFavorite(int charID) {
  if (!isFavoriteEditMode) return;
  // The working list changes first because TellEditMode reads it to mark the cards. No favourite
  // card is added or removed here; the row is next rebuilt by RefreshSlots.
  KeDataManager::Instance().SetDummyFavoriteList(charID);
  TellEditMode(favoriteSlots, true);
  TellEditMode(completedSlots, true);
}

void KeUICharCollectionMain::CancelFavoriteMode() { LeaveEditMode(); }

// Drops the edit without saving. The working list may still hold the abandoned choices, which do
// no harm: it is copied afresh from the saved list when editing starts again or the favourites are
// redrawn outside it.
void KeUICharCollectionMain::LeaveEditMode() {
  SetEditMode(false);
  TellEditMode(favoriteSlots, false);
  TellEditMode(completedSlots, false);
  TellEditMode(uncompletedSlots, false);
}

// One button does both jobs: the first press starts editing, the second ends it and sends the
// list.
void KeUICharCollectionMain::OnClickFavorite() {
  KeDataManager& data = KeDataManager::Instance();
  if (!isFavoriteEditMode) {
    // Starting from a fresh copy keeps choices from a cancelled edit out of this one.
    data.DummyFavoriteList = data.UserSetting->CharFavoriteList;
    SetEditMode(true);
    TellEditMode(favoriteSlots, true);
    TellEditMode(completedSlots, true);
    TellEditMode(uncompletedSlots, true);
    return;
  }
  // Editing ends at once, so a press on a card during the request no longer changes the list; the
  // cards' marks are taken off when the save succeeds.
  SetEditMode(false);
  SaveFavoritesAsync(data.DummyFavoriteList);
}

// The list is taken by value because the work goes on after the caller has returned, and a redraw
// in the meantime may overwrite the working list. The same copy is sent and then stored.
Task<> KeUICharCollectionMain::SaveFavoritesAsync(List<int> favorites) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, UserSettingUpdateReq{.char_sub_favorite_list_save = true, .char_sub_favorite_list = favorites});
  // A refused or failed request leaves the saved favourites as they were.
  if (result != KTResult::KTR_SUCCESS) co_return;

  // What the server keeps is the list that was sent.
  KeDataManager& data = KeDataManager::Instance();
  data.UserSetting->UpdateFavoriteList(favorites);
  data.DummyFavoriteList.clear();
  // The shared data above is brought up to date in either case; what follows touches this window's
  // own cards and needs it still to be there.
  if (!context.IsValid()) co_return;
  RefreshSlots();
  LeaveEditMode();
}

void KeUICharCollectionMain::OnBtnDaughter() {
  // Opening another screen gives up an unsaved edit, as the other buttons that lead away or change
  // the order do.
  LeaveEditMode();
  const auto tab = KeUIManager::Instance().OpenBody<KeUICharacter>(KeDefine::UI_CHARACTER_MAIN, this);
  if (tab) tab->Init(Data().MainChar, Data().User->AvatarId.Value(), {});
}

void KeUICharCollectionMain::OnBtnOrderBy() {
  LeaveEditMode();
  // The popup's answer just sets the property; storing the option and redrawing are left to the
  // subscriptions made in Subscribe.
  KeUIManager::Instance()
      .OpenPopup<KeUICharSortingOption>(KeDefine::UI_CHAR_SORTING_OPTION, this)
      ->Init(OrderBy.Value(), Guarded([this](ECharacterOrderBy key) { OrderBy.Set(key); }));
}

void KeUICharCollectionMain::OnBtnOrderDirection() {
  LeaveEditMode();
  const bool ascending = OrderDirection.Value() == ECharacterOrderDirection::Ascending;
  // A value other than Ascending turns into Ascending, so two presses come back to the same order.
  OrderDirection.Set(ascending ? ECharacterOrderDirection::Descending : ECharacterOrderDirection::Ascending);
}

void KeUICharCollectionMain::OnBtnFilterBy() {
  LeaveEditMode();
  KeUIManager::Instance()
      .OpenPopup<KeUICharFilterOption>(KeDefine::UI_CHAR_FILTER_OPTION, this)
      ->Init(FilterBy.Value(), Guarded([this](ECharacterFilterBy flags) { FilterBy.Set(flags); }));
}

void KeUICharCollectionMain::OnBtnMyDeck() {
  LeaveEditMode();
  KeUIManager::Instance().OpenBody<KeUIMyDeck>(KeDefine::UI_BATTLE_MYDECK, this)->Init(KeUIMyDeck::UIMode::Edit);
}

void KeUICharCollectionMain::OnBtnReset() {
  LeaveEditMode();
  // The screen is opened only if this check passes; the relation button below works the same way.
  if (KeUIUtils::RequireScreen(KeDefine::UI_CHAR_RESET_MAIN))
    KeUIManager::Instance().OpenBody(KeDefine::UI_CHAR_RESET_MAIN);
}

void KeUICharCollectionMain::OnBtnRelation() {
  LeaveEditMode();
  if (KeUIUtils::RequireScreen(KeDefine::UI_CHAR_RELATION_MAIN))
    KeUIManager::Instance().OpenBody(KeDefine::UI_CHAR_RELATION_MAIN);
}

void KeUICharCollectionMain::OnBtnClose() {
  LeaveEditMode();
  // Leaving the book is a change of game state and not a plain Close.
  KeGameStateManager::Instance().ChangeState(EGameState::Home);
}

}  // namespace kest
