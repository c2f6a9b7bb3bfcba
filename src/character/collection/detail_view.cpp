/*
 * Shows one character at a time from a roster handed in, with the main character first and the
 * collectibles behind, and lets swipes walk through them in a ring. The Init overloads boil their
 * different inputs down to the same fields, which OnSetupView then gives to the UIChar panel. From
 * there on the panel's selected character is the one record of who is shown: ShownChar reads it,
 * and paging, swipes and tooltips start from that. Each Init ends by clearing the versus data, so
 * InitVSInfo with an opponent has to be called after Init and before setup.
 */
#include "character/collection/detail_view.h"

#include "character/collection/collection_detail_view.h"
#include "character/interaction/swipe_manager.h"
#include "character/panel/character_panel.h"
#include "character/profile/char_status.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "core/utils/transform_utils.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/data_manager.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/tween.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/lobby/home.h"
#include "items/icons/icon_item_equip.h"
#include "items/icons/icon_sub_char.h"
#include "items/tooltips/char_tooltips.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/core/user.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/item_rows.h"
#include "tables/client/table_manager.h"
#include "ui/scroll/page_control.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Main characters have ids below this one, collectibles the rest.
constexpr int kFirstCollectibleId = 1000;
constexpr int kPagesInView = 6;
// One step is taken per frame, so at 60 frames a second the count lasts about 1.7 seconds.
constexpr int kCountSteps = 100;
constexpr float kWinnerScale = 1.1f;
constexpr float kWinnerScaleSeconds = 0.25f;

bool IsMainRecord(const CharProto& record) {
  // An id without a table row is not a main character, so the Init that takes a party files it
  // under the collectibles.
  const auto row = Tables().Character()[record.char_id];
  return row && row->Type == CharType::CT_CHAR_MAIN;
}

Ref<KeCharacterCollectionData> CollectionOf(const List<Ref<CharProto>>& records) {
  // Works on a new collection object, so the local player's own collection is not overwritten with
  // someone else's characters.
  return DataExtensions::Reset(MakeRef<KeCharacterCollectionData>(), records);
}

}  // namespace

KEST_REGISTER(KeUICharacterDetailViewMain, KeUIWindow) {
  KEST_FIELDS(UIChar, m_goUIRemoveBtn, m_goUIShowBtn, m_goVSInfo, pages);
  KEST_OPTIONAL_FIELDS(m_goUIVisible);
  KEST_HANDLERS(OnBtnItemEqu, OnBtnPopupState, OnBtnRemoveUI, OnBtnShowUI, OnBtnAttr, OnBtnJobTooltip, OnBtnCollection,
                OnBtnClose);
}

Handle<KeUICharacterDetailViewMain> KeUICharacterDetailViewMain::Init(const UserProfileDetailRes& res,
                                                                      Ref<KeCharData> start) {
  List<Ref<CharProto>> collectibles;
  // Cleared first because the loop keeps the first main character it meets; one left from an
  // earlier Init would win over the new player's.
  mainChar = nullptr;
  for (const auto& record : res.char_list) {
    if (!record) continue;
    // With ids 3, 1002 and 5, the 3 becomes the main character, 1002 goes to the collectibles, and
    // 5 is dropped because a main one is already set.
    if (record->char_id >= kFirstCollectibleId) {
      collectibles.push_back(record);
    } else if (!mainChar) {
      mainChar = MakeRef<KeCharData>(record);
    }
  }
  charCollection = CollectionOf(collectibles);
  SetEquipment(res.equip_list);
  otherAvatarId = res.avatar_id;
  eduTotal = res.edu_total;
  // Without a given start the window opens on the main character.
  startChar = start ? start : mainChar;
  // Drops an opponent left from an earlier use of the window.
  InitVSInfo(nullptr);
  return this;
}

Handle<KeUICharacterDetailViewMain> KeUICharacterDetailViewMain::Init(Ref<KeCharData> main,
                                                                      Ref<KeCharacterCollectionData> collection,
                                                                      List<Ref<KeEquipItemData>> equipment,
                                                                      Ref<KeCharData> start, int avatarId,
                                                                      int educationTotal) {
  mainChar = std::move(main);
  // An empty collection stands in for a null one; the window then has one page, the main
  // character's.
  charCollection = collection ? std::move(collection) : MakeRef<KeCharacterCollectionData>();
  equipItems = std::move(equipment);
  startChar = start ? start : mainChar;
  otherAvatarId = avatarId;
  eduTotal = educationTotal;
  InitVSInfo(nullptr);
  return this;
}

Handle<KeUICharacterDetailViewMain> KeUICharacterDetailViewMain::Init(const List<Ref<CharProto>>& charProtos,
                                                                      const List<Ref<EquipProto>>& equipProtos,
                                                                      Ref<KeCharData> start, int avatarId,
                                                                      int educationTotal) {
  mainChar = nullptr;
  List<Ref<CharProto>> collectibles;
  for (const auto& record : charProtos) {
    if (!record) continue;
    // Here the table's character type decides, not the id range that the profile overload goes by.
    if (!IsMainRecord(*record)) {
      collectibles.push_back(record);
    } else if (!mainChar) {
      mainChar = MakeRef<KeCharData>(record);
    }
  }
  charCollection = CollectionOf(collectibles);
  SetEquipment(equipProtos);
  startChar = start ? start : mainChar;
  otherAvatarId = avatarId;
  // A party carries no education total; an earlier player's must not show.
  eduTotal = educationTotal;
  InitVSInfo(nullptr);
  return this;
}

void KeUICharacterDetailViewMain::InitVSInfo(Ref<PvpRankingProto> opponent) {
  userData = std::move(opponent);
  // The flag follows the pointer, which lets SetVSInfo use `userData` without a check, as
  // OnSetupView calls it only when the flag is set.
  bShowVSInfo = userData != nullptr;
}

void KeUICharacterDetailViewMain::SetEquipment(List<Ref<EquipProto>> equipProtos) {
  // Gear from an earlier Init would otherwise stay in the list and turn up on the new player's
  // characters.
  equipItems.clear();
  for (const auto& record : equipProtos) {
    if (record) equipItems.push_back(MakeRef<KeEquipItemData>(record));
  }
}

void KeUICharacterDetailViewMain::OnStart() {
  Options = EUIWindowOption::ExclusiveInAllLayers;
  // Every close, however often the window is asked for while open.
  SubscribeUntilUnload(OnCloseAsObservable(), [this] { m_swipeHandlers.Clear(); });
}

// Built anew on each call, in the order of CompletedItems, which is also the order of pages and
// swipes. Entries without a character are left out here, so callers can read `CharId` without
// checking.
List<Ref<KeCharData>> KeUICharacterDetailViewMain::Collectibles() const {
  List<Ref<KeCharData>> characters;
  if (!charCollection) return characters;
  for (const auto& entry : charCollection->CompletedItems) {
    if (entry && entry->Character) characters.push_back(entry->Character);
  }
  return characters;
}

Ref<KeCharData> KeUICharacterDetailViewMain::ShownChar() const { return UIChar ? UIChar->m_SelectCharInfo : nullptr; }

void KeUICharacterDetailViewMain::OnSetupView() {
  const auto collectibles = Collectibles();
  // The panel needs its gear and characters before Show asks it to display one.
  UIChar->Init(this, 0, equipItems, collectibles);
  Show(startChar, true, ESwipeDirection::None);
  // Subscribes on every setup; the matching clear happens when the window closes.
  SetupSwipe();
  m_goUIRemoveBtn->SetActive(true);
  m_goUIShowBtn->SetActive(false);
  bIsUIHide = false;
  // Comes after Show, because it looks at the panel's current table row to choose between the main
  // and collectible blocks.
  SetUIVisible(true);
  m_goVSInfo->SetActive(bShowVSInfo);
  // One page more than there are collectibles, as page 0 is the main character: 7 collectibles
  // make 8 pages.
  pages->SetNumberOfPages(collectibles.Count() + 1, kPagesInView);
  Refresh();
  if (bShowVSInfo) SetVSInfo();
}

void KeUICharacterDetailViewMain::Refresh() {
  if (!ShownChar()) return;
  // Redraws whoever is shown now, with no swipe direction, so a refresh doesn't send the player
  // back to the starting character.
  UIChar->UpdateChar(ShownChar(), otherAvatarId, true, false, ESwipeDirection::None, false);
  UpdatePage();
}

void KeUICharacterDetailViewMain::Show(Ref<KeCharData> character, bool reset, ESwipeDirection direction) {
  // A null character leaves the panel as it is, so callers may pass on a search that found
  // nothing.
  if (character) UIChar->UpdateChar(character, otherAvatarId, true, reset, direction, bIsUIHide);
}

void KeUICharacterDetailViewMain::UpdatePage() {
  const auto shown = ShownChar();
  // The main character is not in this list and gives -1, which the + 1 below turns into page 0.
  // The third collectible has index 2 and lands on page 3.
  const int index =
      Collectibles().IndexWhere([&](const auto& entry) { return shown && entry->CharId == shown->CharId; });
  pages->SetCurrentPage(index + 1);
  // An open attribute tooltip describes the character just left, so it is closed.
  KeUIManager::Instance().CloseIfOpen<KeUITooltipAttr>();
}

void KeUICharacterDetailViewMain::SetupSwipe() {
  // Without this a second setup would leave two handlers per direction, and one swipe would move
  // two characters on.
  m_swipeHandlers.Clear();
  auto& swipes = KeSwipeManager::Instance();
  swipes.OnSwipeLeft.Subscribe(this, [this](int fingers) { OnSwipe(ESwipeDirection::Left, fingers); })
      .AddTo(m_swipeHandlers);
  swipes.OnSwipeRight.Subscribe(this, [this](int fingers) { OnSwipe(ESwipeDirection::Right, fingers); })
      .AddTo(m_swipeHandlers);
}

void KeUICharacterDetailViewMain::OnSwipe(ESwipeDirection direction, int fingers) {
  // The swipe manager is shared, so swipes arrive here even with a popup on top; they count only
  // with one finger and while this window is the current one.
  if (fingers != 1 || KeUIManager::Instance().CurrentWindow() != Handle<KeUIWindow>(this)) return;
  // With the main character alone there is nobody to step to.
  if (Collectibles().empty()) return;
  Show(direction == ESwipeDirection::Left ? GetNextCharacter() : GetPreviousCharacter(), true, direction);
  UpdatePage();
}

Ref<KeCharData> KeUICharacterDetailViewMain::GetNextCharacter() const {
  const auto characters = Collectibles();
  const auto shown = ShownChar();
  const int index = characters.IndexWhere([&](const auto& entry) { return shown && entry->CharId == shown->CharId; });
  // From the main character the index is -1, so the next is collectible 0; past the last one the
  // ring returns to the main character. Three collectibles go main, 0, 1, 2, main.
  if (index + 1 < characters.Count()) return characters[index + 1];
  return mainChar;
}

Ref<KeCharData> KeUICharacterDetailViewMain::GetPreviousCharacter() const {
  const auto characters = Collectibles();
  const auto shown = ShownChar();
  const int index = characters.IndexWhere([&](const auto& entry) { return shown && entry->CharId == shown->CharId; });
  // A negative index means the main character is shown, and stepping back from there goes to the
  // last collectible.
  if (index < 0) return characters.empty() ? mainChar : characters.back();
  if (index == 0) return mainChar;
  return characters[index - 1];
}

void KeUICharacterDetailViewMain::OnBtnCharSub(Handle<KeUISIconSubChar> icon) {
  // An icon with id 0 has no character behind it.
  if (!icon || icon->CharId() == 0) return;
  const auto found = Collectibles().Find([&](const auto& entry) { return entry->CharId == icon->CharId(); });
  Show(found, false, ESwipeDirection::None);
}

void KeUICharacterDetailViewMain::OnBtnCharMain() {
  // Does nothing if the main character is already shown, which spares a needless redraw.
  if (UIChar->m_TableChar && UIChar->m_TableChar->Type != CharType::CT_CHAR_MAIN)
    Show(mainChar, false, ESwipeDirection::None);
}

void KeUICharacterDetailViewMain::OnBtnItemEqu(std::string slotName) {
  const auto shown = ShownChar();
  // The slot's node name does double duty: it finds the slot in the panel and, read as an enum,
  // says which gear fits it. A name that is no slot type leaves the exchange list empty.
  const auto kind = ParseEnum<EquipSlotType>(slotName);
  const auto named = [&](const auto& candidate) { return candidate && candidate->Name() == slotName; };
  auto slot = UIChar->m_goEquipSlotLeft.Find(named);
  if (!slot) slot = UIChar->m_goEquipSlotRight.Find(named);
  if (!slot || !shown) return;
  List<Ref<KeEquipItemData>> exchange;
  List<Ref<KeEquipItemData>> worn;
  const auto character = Tables().Character()[shown->CharId];
  for (const auto& item : equipItems) {
    // Gear of the shown character is collected for the tooltip whatever slot it belongs to.
    if (item->CharId == shown->CharId) worn.push_back(item);
    // A `CharId` of 1 or more means someone is wearing the piece, so only unworn gear is offered
    // in exchange.
    if (item->CharId >= 1 || !kind) continue;
    const auto row = Tables().ItemEquip()[item->Id];
    const auto type = row ? Tables().ItemEquipType()[row->Type] : nullptr;
    // A piece has to suit both the pressed slot and the character's job.
    if (type && KeUIUtils::IsEquipSlot(type, *kind) && KeUIUtils::IsEquipJob(character, type)) exchange.push_back(item);
  }
  const auto icon = slot->GetInChildren<KeUISIconItemEquip>();
  // A slot without an icon component opens no tooltip.
  if (!icon) return;
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltip_ItemEquip>(
      KeDefine::UI_TOOLTIP_ITEM_EQUIP, KeUIManager::Instance().WindowOf<KeUICharacterDetailViewMain>());
  if (!tooltip) return;
  tooltip->SetCharId(shown->CharId);
  tooltip->SetTooltip(ETooltipType::Friend, icon->m_Equip, worn);
  tooltip->SetListInvenEqu(exchange);
}

void KeUICharacterDetailViewMain::OnBtnPopupState() {
  const auto status = KeUIManager::Instance().OpenPopup<KeUICharStatus>(KeDefine::UI_CHAR_STATUS, this);
  if (status) status->Init(ShownChar(), otherAvatarId, false);
}

void KeUICharacterDetailViewMain::OnBtnAttr(std::string anchorPath) {
  // The path comes from the pressed button; if it leads nowhere, the tooltip is placed by the
  // window itself.
  const auto anchor = GetNode()->Find(anchorPath);
  const auto shown = ShownChar();
  const auto row = shown ? Tables().Character()[shown->CharId] : nullptr;
  if (!row) return;
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltipAttr>(KeDefine::UI_TOOLTIP_ATTR);
  if (tooltip) tooltip->Init(Tables().Attr()[row->Attr], anchor ? anchor : GetNode());
}

void KeUICharacterDetailViewMain::OnBtnJobTooltip(std::string anchorPath) {
  const auto anchor = GetNode()->Find(anchorPath);
  const auto shown = ShownChar();
  const auto row = shown ? Tables().Character()[shown->CharId] : nullptr;
  // With nobody shown, or no table row for the character, no tooltip opens.
  if (!row) return;
  const auto tooltip = KeUIManager::Instance().OpenPopup<KeUITooltipJob>(KeDefine::UI_TOOLTIP_JOB);
  if (tooltip) tooltip->Init(Tables().JobType()[row->JobType], anchor ? anchor : GetNode());
}

// The collection takes this window's place under its parent.
void KeUICharacterDetailViewMain::OnBtnCollection() {
  // Read before Close, while this window still has its place in the chain, so the collection can
  // be opened from the same parent.
  const KeUIWindowRef parent = PrevWindow();
  Close();
  const auto view = KeUIManager::Instance().OpenBody<KeUICharCollectionDetailViewMain>(
      KeDefine::UI_CHAR_COLLECTION_DETAIL_VIEW_MAIN, parent);
  if (view) view->Init(mainChar, eduTotal, charCollection, equipItems, userData, otherAvatarId);
}

void KeUICharacterDetailViewMain::OnBtnRemoveUI() {
  // Show passes this flag to the panel, so swiping to another character keeps the interface
  // hidden.
  bIsUIHide = true;
  m_goUIRemoveBtn->SetActive(false);
  m_goUIShowBtn->SetActive(true);
  SetUIVisible(false);
}

void KeUICharacterDetailViewMain::OnBtnShowUI() {
  bIsUIHide = false;
  m_goUIRemoveBtn->SetActive(true);
  m_goUIShowBtn->SetActive(false);
  SetUIVisible(true);
}

void KeUICharacterDetailViewMain::SetUIVisible(bool visible) {
  // Just the block for the shown kind of character is switched, so showing the interface again
  // doesn't bring up the other kind's block. Without a table row it is treated as a collectible.
  const bool isMain = UIChar->m_TableChar && UIChar->m_TableChar->Type == CharType::CT_CHAR_MAIN;
  SetActiveIfAny(isMain ? UIChar->m_goCharMain : UIChar->m_goCharSub, visible);
  SetActiveIfAny(UIChar->m_trCharSD, visible);
  for (const auto& part : m_goUIVisible) SetActiveIfAny(part, visible);
}

void KeUICharacterDetailViewMain::SetVSInfo() {
  // The local side is the strength of the player's PvP party, whichever character the window
  // shows.
  const std::int64_t mine = KeDataManager::Instance().GetPartyBattlePoint(PartyType::PARTY_PVP);
  const auto myName = KeTransformUtils::FindDeepChild(m_goVSInfo, "My/Nickname");
  const auto theirName = KeTransformUtils::FindDeepChild(m_goVSInfo, "User/Nickname");
  if (myName) myName->Get<Text>()->SetText(KeUIUtils::PlayerText(KeDataManager::Instance().User->Name.Value()));
  if (theirName) theirName->Get<Text>()->SetText(KeUIUtils::PlayerText(userData->user_name));
  const auto myPower = KeTransformUtils::FindDeepChild(m_goVSInfo, "My/Power/Value");
  const auto theirPower = KeTransformUtils::FindDeepChild(m_goVSInfo, "User/Power/Value");
  // The names may be missing from the layout, but the count writes to both numbers, so it does not
  // start without the pair.
  if (!myPower || !theirPower) return;
  // The comparison is strict: on equal points it is false, and the opponent's number is the one
  // enlarged.
  StartRoutine(CoNumCount(myPower->Get<Text>(), theirPower->Get<Text>(), mine, userData->battle_point,
                          userData->battle_point < mine));
}

Routine KeUICharacterDetailViewMain::CoNumCount(Handle<Text> mine, Handle<Text> theirs, std::int64_t myTarget,
                                                std::int64_t theirTarget, bool myPvpBpWin) {
  // Whole-number division drops the remainder: 12345 gives steps of 123 and reaches 12300 after
  // 100 frames. A target below 100 gives a step of 0 and stays at 0 until the end.
  const std::int64_t myStep = myTarget / kCountSteps;
  const std::int64_t theirStep = theirTarget / kCountSteps;
  float myValue = 0;
  float theirValue = 0;
  for (int step = 0; step < kCountSteps; ++step) {
    myValue += static_cast<float>(myStep);
    theirValue += static_cast<float>(theirStep);
    // The running sums are floats, so the minimum keeps rounding from carrying the shown number
    // past its target.
    mine->SetText(ToNumberString(static_cast<std::int64_t>(std::min(myValue, static_cast<float>(myTarget)))));
    theirs->SetText(ToNumberString(static_cast<std::int64_t>(std::min(theirValue, static_cast<float>(theirTarget)))));
    co_await NextFrame();
  }
  // Sets the exact totals from the integers, making up for the dropped remainder, 45 in the case
  // of 12345, and for float rounding on large values.
  mine->SetText(ToNumberString(myTarget));
  theirs->SetText(ToNumberString(theirTarget));
  const Handle<Text> winner = myPvpBpWin ? mine : theirs;
  // Started after the final numbers are in place; the routine ends without waiting for the scaling
  // to finish.
  Tweens::Scale(winner->GetNode(), {kWinnerScale, kWinnerScale}, kWinnerScaleSeconds).SetEase(Ease::InOutCubic);
}

}  // namespace kest
