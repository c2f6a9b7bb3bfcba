/*
 * Shows the saved decks of one group at a time and lets the player rename, copy, paste, clear,
 * edit or load them. The window holds the mode, the selected group and the copied deck, and its
 * cells read that state when drawn, so a change of state has to be followed by a refresh. Edits go
 * to the server first; the local deck changes only on success, and then the cell is redrawn if the
 * window is still there. Group and deck numbers count from 1, cell indexes from 0.
 */
#include "battle/party/my_deck.h"

#include "battle/party/party_setting.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "net/api_server.h"
#include "protocol/battle_guild/deck.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/parts/name_change.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kDeckEditor[] = "Battle/MyDeck_PartySetting";

constexpr int kTextQuestion = 2000094;
constexpr int kTextNameLength = 2001024;
constexpr int kTextUnnamedGroup = 2002609;
constexpr int kTextUnnamedDeck = 2002610;
constexpr int kTextAskRemove = 2002615;
constexpr int kTextAskOverwrite = 2002617;

KeDeckGroupData& Decks() { return *KeDataManager::Instance().Deck; }
const auto& Constants() { return *KeTableManager::Instance().GameConstant(); }

// An unnamed group is shown by a text built from its number. DeckName does the same for decks.
std::string GroupName(int deckGroupIndex) {
  const std::string name = Decks().GetDeckGroup(deckGroupIndex)->group_name;
  return name.empty() ? GetString(kTextUnnamedGroup, deckGroupIndex) : name;
}

std::string DeckName(const DeckProto& deck) {
  const std::string name = deck.deck_name;
  return name.empty() ? GetString(kTextUnnamedDeck, deck.deck_idx) : name;
}

// Callers pass the name as shown, so for an unnamed deck or group the popup receives the fallback
// label and not an empty string.
void AskName(EInputRule rule, int minLength, int maxLength, std::string name,
             std::function<void(std::string)> onConfirm) {
  KeUIManager::Instance()
      .OpenPopup<KeUINameChange>(KeDefine::UI_NAMECHANGE)
      ->Init(rule, std::move(onConfirm), std::move(name), GetString(kTextNameLength, minLength, maxLength));
}

// Cells are recycled while a request is under way, so these go by the deck's numbers.
void Redraw(int deckIndex) {
  // The deck number is applied to whichever group is selected now. If the player has changed
  // groups meanwhile, the cell of that number is merely drawn again from its own group's data.
  if (const auto window = KeUIManager::Instance().FindByClass<KeUIMyDeck>()) window->UpdateDeck(deckIndex);
}

// A deck that is emptied loses its name too.
Task<bool> DeckUpdateAsync(Handle<KeUIWindow> source, int deckGroupIndex, int deckIndex, List<int> slots) {
  // Empty slots are dropped here, so callers may pass either a padded slot list or a plain member
  // list.
  const List<int> members = PartyMembers(slots);
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      source, DeckUpdateReq{.deck_group_idx = deckGroupIndex, .deck_idx = deckIndex, .char_id_list = members});
  // False leaves the local deck untouched, and SaveAsync then keeps the editor open.
  if (result != KTResult::KTR_SUCCESS) co_return false;

  // GetDeck gives a reference to the stored deck, so writing through it is what updates the local
  // data.
  const Ref<DeckProto> deck = Decks().GetDeck(deckGroupIndex, deckIndex);
  deck->char_id_list = members;
  if (members.empty()) deck->deck_name = "";
  // The data above is updated even if the source window has gone; only the redraw depends on it.
  if (context.IsValid()) Redraw(deckIndex);
  co_return true;
}

Task<> RenameDeckAsync(Handle<KeUIWindow> source, int deckGroupIndex, int deckIndex, std::string name) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      source, DeckNameUpdateReq{.deck_group_idx = deckGroupIndex, .deck_idx = deckIndex, .deck_name = name});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Decks().GetDeck(deckGroupIndex, deckIndex)->deck_name = name;
  if (context.IsValid()) Redraw(deckIndex);
}

}  // namespace

// A party window that saves a deck.
class KeUIMyDeckPartySetting : public KeUIBattlePartySetting {
 public:
  // Right after opening: the window sets itself up once it opens.
  void Init(int group, int deck) {
    deckGroupIndex = group;
    deckIndex = deck;
  }

 private:
  using KeUIBattlePartySetting::Init;

  // A deck belongs to no battle mode, so the base is set up without a party type or defence lists.
  // Its Build then reaches the InitPartySet below, which reads the deck in place of a mode's
  // stored party.
  void OnSetupView() override { Init(PartyType::PARTY_NONE); }

  void InitPartySet() override {
    originalCharIDList = Decks().GetDeck(deckGroupIndex, deckIndex)->char_id_list;
    // Saved decks hold members only, so the list is padded with zeros to one entry for each slot.
    originalCharIDList.resize(kPartySlots);
    // An empty deck must be passed as an empty list, because SetListPartyIDs adds the leader only
    // to a list without entries. A list of zeros would count as filled and leave the party without
    // a leader.
    SetListPartyIDs(PartyMembers(originalCharIDList).empty() ? List<int>() : originalCharIDList);
  }

  void OnBtnApplyPartySetting() override { SaveAsync(); }

  Task<> SaveAsync() {
    // Both sides are compared without their empty slots, as that is how a deck is saved. An
    // unchanged deck closes without a request. For an empty deck the leader filled in at the start
    // already counts as a change, so confirming saves it.
    const bool isChanged = PartyMembers(m_listPartySet) != PartyMembers(originalCharIDList);
    if (!isChanged || co_await DeckUpdateAsync(this, deckGroupIndex, deckIndex, m_listPartySet)) Close();
  }

  int deckGroupIndex = 1;
  int deckIndex = 1;
  List<int> originalCharIDList;
};

// A row of the group list. Cells are reused, so Init must set everything that depends on the
// group, the highlight included. A tap only tells the window, whose refresh then moves the
// highlight.
class KeUISMyDeckGroupCell : public Component {
  KEST_COMPONENT;

 public:
  void Init(Handle<KeUIMyDeck> window, int group) {
    uiMyDeck = window;
    deckGroupIndex = group;
    txtName->SetText(GroupName(group));
    goSelected->SetActive(group == window->SelectedDeckGroupIndex);
  }

 private:
  void OnClickGroup() { uiMyDeck->UpdateDeckList(deckGroupIndex); }

  Handle<Node> goSelected;
  Handle<Text> txtName;
  Handle<KeUIMyDeck> uiMyDeck;
  int deckGroupIndex = 0;
};

// A row of the deck list, with its members, total power and buttons. Init runs on every draw and
// has to replace all that the cell showed for the deck before. Which buttons appear follows from
// the window's mode and from whether this deck is the copied one.
class KeUISMyDeckCell : public Component {
  KEST_COMPONENT;

 public:
  void Init(Handle<KeUIMyDeck> window, int group, int deck) {
    uiMyDeck = window;
    DeckGroupIndex = group;
    DeckIndex = deck;
    data = Decks().GetDeck(group, deck);
    txtDeckName->SetText(DeckName(*data));
    ShowMembers();
    UpdateButtonState();
  }

 private:
  void ShowMembers() {
    // The slot icons are made once for a cell and refilled for each deck it shows later.
    if (goSlotList.empty()) goSlotList = MakeAllySlots(trAllySlotRoot);
    std::int64_t totalBattlePoint = 0;
    for (int index = 0; index < kPartySlots; ++index) {
      const Ref<KeCharData> character = CharacterInSlot(data->char_id_list, index);
      // This comes before the lock check, so a member counts toward the total even when its slot
      // is drawn as locked.
      if (character) totalBattlePoint += character->Parameters->battle_point;
      if (IsLockSlot(index)) {
        goSlotList[index]->SetLock(KeDataRules::ReqLvPartySet(index));
      } else {
        goSlotList[index]->SetAllyChar(character, nullptr, ECharacterOrderBy::BattlePoint, index, true);
      }
    }
    txtTotalPower->SetText(ToNumberString(totalBattlePoint));
  }

  void UpdateButtonState() {
    using enum KeUIMyDeck::UIMode;
    const auto mode = uiMyDeck->Mode();
    const auto& copied = uiMyDeck->CopiedDeckInfo;
    // Both numbers are compared, since deck 2 exists in more than one group.
    const bool isCopied = mode == Copy && copied.deckGroupIndex == DeckGroupIndex && copied.deckIndex == DeckIndex;
    const List<int> members = PartyMembers(data->char_id_list);
    const auto offer = [](Handle<Button> button, bool isShown, bool isUsable) {
      button->SetActive(isShown);
      button->SetInteractable(isUsable);
    };
    // In Copy mode the copied deck keeps Remove, Copy and Setting in view but unusable, while the
    // other decks show Paste instead. In Edit mode an empty deck can be set up but neither removed
    // nor copied.
    offer(btnRemove, mode == Edit || isCopied, mode == Edit && !members.empty());
    offer(btnCopy, mode == Edit || isCopied, mode == Edit && !members.empty());
    offer(btnSetting, mode == Edit || isCopied, mode == Edit);
    // Pasting {4, 9} over {4, 9} would change nothing, so the button is unusable there.
    offer(btnPaste, mode == Copy && !isCopied, members != copied.charIDList);
    offer(btnLoad, mode == Load, !members.empty());
    offer(btnEditName, mode != Load, true);
  }

  void AskToStore(int question, List<int> members) const {
    KeUIUtils::DrawMessageBox(GetString(kTextQuestion), GetString(question), EMessageBox::Ok_Cancel,
                              [window = uiMyDeck, group = DeckGroupIndex, deck = DeckIndex, members] {
                                DeckUpdateAsync(window, group, deck, members);
                              });
  }

  void OnClickBtnEditName() {
    AskName(EInputRule::DeckName, Constants().DeckNameLenMin, Constants().DeckNameLenMax, DeckName(*data),
            [window = uiMyDeck, group = DeckGroupIndex, deck = DeckIndex](std::string name) {
              RenameDeckAsync(window, group, deck, name);
            });
  }

  void OnClickDeckPaste() {
    // The members are copied before the question is shown, so a later change of the copied deck
    // does not alter what is pasted. Only a filled target asks first. Copy mode stays on
    // afterwards, so the same deck can be pasted again elsewhere.
    const List<int> members = uiMyDeck->CopiedDeckInfo.charIDList;
    if (!PartyMembers(data->char_id_list).empty()) return AskToStore(kTextAskOverwrite, members);
    DeckUpdateAsync(uiMyDeck, DeckGroupIndex, DeckIndex, members);
  }

  void OnClickDeckSetting() {
    KeUIManager::Instance().OpenBody<KeUIMyDeckPartySetting>(kDeckEditor)->Init(DeckGroupIndex, DeckIndex);
  }

  // Removing a deck means storing an empty member list, which also clears its name in
  // DeckUpdateAsync.
  void OnClickDeckRemove() { AskToStore(kTextAskRemove, {}); }
  void OnClickDeckCopy() { uiMyDeck->SetCopiedDeck(DeckGroupIndex, DeckIndex); }
  void OnClickDeckLoad() { uiMyDeck->LoadDeck(data); }

  Handle<Text> txtDeckName;
  Handle<Text> txtTotalPower;
  Handle<Node> trAllySlotRoot;
  Handle<Button> btnRemove;
  Handle<Button> btnCopy;
  Handle<Button> btnPaste;
  Handle<Button> btnSetting;
  Handle<Button> btnLoad;
  Handle<Button> btnEditName;
  int DeckGroupIndex = 0;
  int DeckIndex = 0;
  Ref<DeckProto> data;
  Handle<KeUIMyDeck> uiMyDeck;
  List<Handle<KeUISBattlePartyInfo>> goSlotList;
};

KEST_REGISTER(KeUIMyDeckPartySetting, KeUIBattlePartySetting) {}
KEST_REGISTER(KeUISMyDeckGroupCell, Component) {
  KEST_FIELDS(goSelected, txtName);
  KEST_HANDLERS(OnClickGroup);
}
KEST_REGISTER(KeUISMyDeckCell, Component) {
  KEST_FIELDS(txtDeckName, txtTotalPower, trAllySlotRoot, btnRemove, btnCopy, btnPaste, btnSetting, btnLoad,
              btnEditName);
  KEST_HANDLERS(OnClickBtnEditName, OnClickDeckRemove, OnClickDeckCopy, OnClickDeckPaste, OnClickDeckSetting,
                OnClickDeckLoad);
}
KEST_REGISTER(KeUIMyDeck, KeUIWindow) {
  KEST_FIELDS(scvDeckGroupList, scvDeckList, btnEditName, btnConfirm, btnCancel, btnSort);
  KEST_HANDLERS(OnClickConfirm, OnClickCancel, OnClickSort, OnClickBtnEditName);
}

// Sets members only and draws nothing, so it has to run before OnSetupView fills the lists.
// Leaving out the callback clears the one from an earlier opening.
Handle<KeUIMyDeck> KeUIMyDeck::Init(UIMode mode, std::function<void(Ref<DeckProto>)> onLoad) {
  uiMode = mode;
  SelectedDeckGroupIndex = 1;
  CopiedDeckInfo = {};
  sortingMode = SortingMode::Ascending;
  onDeckLoad = std::move(onLoad);
  return this;
}

void KeUIMyDeck::OnStart() { Options = EUIWindowOption::ExclusiveInLayer; }

// The lists are filled once, for the mode that the window opens in.
void KeUIMyDeck::OnSetupView() {
  InitBtnSort();
  InitDeckGroupList();
  FillDeckList();
  ShowModeButtons();
}

// Going back to the defaults lets the next opening do without Init, and lets go of whatever the
// last callback captured.
void KeUIMyDeck::OnUnload() { Init(UIMode::Edit); }

void KeUIMyDeck::InitBtnSort() {
  const Handle<Node> face = btnSort->GetNode()->Find("Face");
  // The enum value is the text id: Ascending is 2002131, and Descending follows as 2002132.
  face->Find("Text")->Get<Text>()->SetText(GetString(static_cast<int>(sortingMode)));
  face->Find("Ascend")->SetActive(sortingMode == SortingMode::Ascending);
  face->Find("Descend")->SetActive(sortingMode == SortingMode::Descending);
}

void KeUIMyDeck::InitDeckGroupList() {
  // The lower bound of 0 turns a negative count from the table into an empty list. Cell 0 is group
  // 1.
  scvDeckGroupList->SetItems(std::max(Constants().DeckGroupCnt, 0), [this](int index, Handle<Node> cell) {
    cell->Get<KeUISMyDeckGroupCell>()->Init(this, index + 1);
  });
}

void KeUIMyDeck::UpdateDeckList(int deckGroupIndex) {
  // The selection has to change first, as the group cells compare their number with it and the
  // deck cells read their group from it.
  SelectedDeckGroupIndex = deckGroupIndex;
  scvDeckGroupList->RefreshCells();
  FillDeckList();
}

void KeUIMyDeck::FillDeckList() {
  const int count = std::max(Constants().DeckCnt, 0);
  scvDeckList->SetItems(count, [this, count](int index, Handle<Node> cell) {
    // With 10 decks in descending order, cell 0 shows deck 10 and cell 9 shows deck 1.
    const int deckIndex = sortingMode == SortingMode::Ascending ? index + 1 : count - index;
    cell->Get<KeUISMyDeckCell>()->Init(this, SelectedDeckGroupIndex, deckIndex);
  });
}

void KeUIMyDeck::UpdateDeck(int deckIndex) {
  // This is the inverse of the mapping in FillDeckList, and the two must change together. With 10
  // decks descending, deck 3 sits at index 7, and 10 - 7 gives 3 again.
  const int index = sortingMode == SortingMode::Ascending ? deckIndex - 1 : scvDeckList->TotalCount() - deckIndex;
  // A deck without a cell at present needs no redraw, as it reads the stored data when it is next
  // drawn.
  if (const Handle<Node> cell = scvDeckList->CellOf(index)) scvDeckList->OnUpdateItem(index, cell);
}

void KeUIMyDeck::SetMode(UIMode mode) {
  uiMode = mode;
  UpdateButtonState();
}

void KeUIMyDeck::UpdateButtonState() {
  // uiMode must already hold the new mode, since both the window's buttons and the redrawn cells
  // read it.
  ShowModeButtons();
  scvDeckList->RefreshCells();
}

void KeUIMyDeck::ShowModeButtons() {
  btnConfirm->SetActive(uiMode != UIMode::Copy);
  btnCancel->SetActive(uiMode == UIMode::Copy);
  btnEditName->SetActive(uiMode != UIMode::Load);
}

void KeUIMyDeck::SetCopiedDeck(int deckGroupIndex, int deckIndex) {
  if (deckGroupIndex <= 0 || deckIndex <= 0) return;
  // The members are a snapshot, so editing the source deck afterwards does not change what gets
  // pasted.
  CopiedDeckInfo = {deckGroupIndex, deckIndex, PartyMembers(Decks().GetDeck(deckGroupIndex, deckIndex)->char_id_list)};
  // An empty deck leaves nothing to paste, so the window returns to Edit.
  SetMode(CopiedDeckInfo.charIDList.empty() ? UIMode::Edit : UIMode::Copy);
}

void KeUIMyDeck::LoadDeck(Ref<DeckProto> deck) {
  // The callback is taken out of the member before it runs, so it can run only once for each Init.
  if (const auto onLoad = std::exchange(onDeckLoad, nullptr)) onLoad(deck);
  Close();
}

void KeUIMyDeck::OnClickCancel() {
  CopiedDeckInfo = {};
  SetMode(UIMode::Edit);
}

void KeUIMyDeck::OnClickSort() {
  sortingMode = sortingMode == SortingMode::Ascending ? SortingMode::Descending : SortingMode::Ascending;
  InitBtnSort();
  UpdateDeckList(SelectedDeckGroupIndex);
}

void KeUIMyDeck::OnClickBtnEditName() {
  // The group is fixed here, so the new name goes to the group whose name was offered, whichever
  // is selected when the answer comes.
  const int group = SelectedDeckGroupIndex;
  AskName(EInputRule::DeckGroupName, Constants().DeckGroupNameLenMin, Constants().DeckGroupNameLenMax, GroupName(group),
          Guarded([this, group](std::string name) { RenameGroupAsync(group, std::move(name)); }));
}

Task<> KeUIMyDeck::RenameGroupAsync(int deckGroupIndex, std::string name) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, DeckGroupNameUpdateReq{.deck_group_idx = deckGroupIndex, .group_name = name});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Decks().GetDeckGroup(deckGroupIndex)->group_name = name;
  // The name is stored even if the window has closed; only the redraw needs it.
  if (context.IsValid()) scvDeckGroupList->RefreshCells();
}

}  // namespace kest
