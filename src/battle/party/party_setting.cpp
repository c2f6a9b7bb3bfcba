/*
 * Runs the screen on which a party is put together: ally slots, enemy slots and the list of
 * characters to choose from. m_listPartySet is the state that counts, with one character id for
 * each slot and 0 for an empty one; taps, drags, the automatic choice and loaded decks change it
 * and then redraw the slots from it. Init and OnSetupView both lead to Build, which clears the
 * enemies, binds the sorting options and calls Refresh for the party and the list. The party
 * reaches the server only when it is applied. Derived windows replace steps such as InitPartySet
 * or the apply button.
 */
#include "battle/party/party_setting.h"

#include "assets/asset_manager.h"
#include "battle/party/my_deck.h"
#include "character/collection/list_options.h"
#include "core/define/asset_paths.h"
#include "core/options/option_manager.h"
#include "core/sound/sound_manager.h"
#include "core/utils/number_extensions.h"
#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/characters/party_data.h"
#include "data/content/defense_war_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_char_party.h"
#include "items/tooltips/char_tooltips.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/battle_guild/deck.h"
#include "protocol/core/battle.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/style_pack.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/widgets/drag.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextEmptySlots = 2001613;
constexpr int kTextLandWarPartyFixed = 2001834;

// Gives null both for an empty slot, whose character is null, and for a character without an
// entry.
Ref<EntryProto> EntryOf(const List<Ref<EntryProto>>& entries, Ref<KeCharData> character) {
  return character ? FindBy(entries, &EntryProto::char_id, character->CharId) : nullptr;
}

Handle<KeUISIconCharParty> MakeIcon(Handle<Node> parent) { return MakePartyIcon(parent); }

void PlayJoinVoice(int charId) {
  const KeTableManager& tables = KeTableManager::Instance();
  const auto row = tables.PartyVoice().Find([&](const auto& voice) { return voice->CharID == charId; });
  // Each missing piece, be it the voice row, its name, the stat or the show row, simply means that
  // no voice is played.
  if (!row || row->Voice.empty()) return;
  const auto stat = KeDataManager::GetCharStat(charId, KeDataManager::Instance().MainChar->Job);
  if (const auto show = stat ? tables.CharShow()[stat->Show] : nullptr) {
    KeSoundManager::PlayTalkAsync(Format("{0}{1}", show->VoicePathPrefix, row->Voice));
  }
}

}  // namespace

KEST_REGISTER(KeUIBattlePartySetting, KeUIWindow) {
  KEST_FIELDS(m_trAllySlotRoot, m_trCharIconRoot, goNobodyListed, m_txTotalBattlePoint_Ally, txOrderBy,
              txOrderDirection, styleOrderDirection, styleFilterBy, _removableDaughter, _useHover);
  // A layout without an enemy side leaves these two unbound, which is why InitEnemyPartySlot
  // checks the total before using it.
  KEST_OPTIONAL_FIELDS(m_trEnemySlotRoot, m_txTotalBattlePoint_Enemy);
  KEST_HANDLERS(OnBtnApplyPartySetting, OnBtnAutoSetting, OnBtnMyDeck, OnBtnOrderBy, OnBtnOrderDirection, OnBtnFilterBy,
                OnBtnAttrInfo, ResetBossFocus);
}

// The slots show the characters' levels.
void KeUIBattlePartySetting::OnStart() {
  Options = EUIWindowOption::ExclusiveInLayer;
  RefreshOn(KeDataManager::Instance().Events->LevelChanged);
}

Handle<KeUIBattlePartySetting> KeUIBattlePartySetting::Init(PartyType partyType, List<Ref<EntryProto>> defenseAllyList,
                                                            List<Ref<EntryProto>> defensePlanList) {
  m_ePartyType = partyType;
  // Both lists must be in place before Build, which uses them to leave out the fallen and to fill
  // the slots.
  m_listDefenseAllylist = WithoutNulls(defenseAllyList);
  m_listDefensePlanlist = WithoutNulls(defensePlanList);
  Build();
  UpdateAttrStatus();
  return this;
}

void KeUIBattlePartySetting::OnSetupView() { Build(); }

void KeUIBattlePartySetting::Build() {
  DataExtensions::Reset(KeDataManager::Instance().PartyList, false);
  InitEnemyPartySlot();
  SettingFilter();
  // The qualified call keeps a derived window's own Refresh from running as part of Build.
  // InitPartySet inside it is still virtual and does reach the derived version.
  KeUIBattlePartySetting::Refresh();
}

void KeUIBattlePartySetting::Refresh() {
  _dragDrop.Init();
  // The order matters: the slots are drawn from the party read here, and the list marks who is in
  // it.
  InitPartySet();
  InitAllyPartySlot();
  RefreshSlots();
}

void KeUIBattlePartySetting::OnDisable() {
  KeUIWindow::OnDisable();
  // The next opening starts without a chosen enemy attribute.
  m_ISelectAttr = 0;
  // Without bindings SettingFilter has not run, so this window has no options to save.
  if (!filterBindings.IsEmpty()) KeOptionManager::Instance().SaveOption();
}

int KeUIBattlePartySetting::LeaderId() const {
  const KeDataManager& data = KeDataManager::Instance();
  return IsDefenseWar() ? data.DefenseWar->Main_char_id : data.MainChar->CharId;
}

// A mode that she has not set a party for yet starts with her strongest, as the automatic button would choose them.
void KeUIBattlePartySetting::InitPartySet() {
  const List<int> stored = KeDataManager::Instance().Party->Get(m_ePartyType);
  // Only a null list means that no party was set. A stored but empty one goes on to
  // SetListPartyIDs, which puts the leader in.
  SetListPartyIDs(stored.IsNull() ? AutoParty() : stored);
}

void KeUIBattlePartySetting::SetListPartyIDs(const List<int>& ids) {
  // A character whose defence entry has no life left is taken out and those after it move up: {3,
  // 8, 5} with 8 fallen becomes {3, 5}, followed by zeros.
  m_listPartySet = ids.Where([this](int charId) {
    const auto entry = FindBy(m_listDefenseAllylist, &EntryProto::char_id, charId);
    return !entry || entry->life_play > 0;
  });
  // Only a list without entries gets the leader; one made of zeros stays as it is.
  if (m_listPartySet.empty()) m_listPartySet.push_back(LeaderId());
  // Other methods index this list by slot without checking its size, so it must have at least
  // kPartySlots entries.
  if (m_listPartySet.Count() < kPartySlots) m_listPartySet.resize(kPartySlots);
}

void KeUIBattlePartySetting::InitAllyPartySlot() {
  // The slots are made once, together with their drag subscription, so running this again does not
  // make a drag count twice.
  if (m_uiAllyPartyInfos.empty()) {
    m_uiAllyPartyInfos = MakeAllySlots(m_trAllySlotRoot);
    for (const auto slot : m_uiAllyPartyInfos) {
      slot->GetNode()->GetOrAdd<KeUISDragDropEvent>()->OnDragAsObservable().Subscribe(
          this, [this](const KeDragEventData& event) { _dragDrop.OnDragState(event); });
    }
  }
  UpdateAllyPartySlot();
}

void KeUIBattlePartySetting::UpdateAllyPartySlot() {
  for (int index = 0; index < m_uiAllyPartyInfos.Count(); ++index) SetPartyInfo(index);
  UpdatePartyBattlePoint();
}

void KeUIBattlePartySetting::SetPartyInfo(int index) {
  const Handle<KeUISBattlePartyInfo> slot = m_uiAllyPartyInfos[index];
  // A locked slot shows the level it asks for and nothing of the party.
  if (IsLockSlot(index)) return slot->SetLock(KeDataRules::ReqLvPartySet(index));

  const Ref<KeCharData> character = GetPartyCharInfo(index);
  if (IsDefenseDeck()) {
    slot->SetDefenseInfo(EntryOf(m_listDefenseAllylist, character), EntryOf(m_listDefensePlanlist, character));
  }
  slot->SetAllyChar(character, Guarded([this](Handle<KeUISIconCharParty> icon) { OnBtnSlotCharIcon(icon); }),
                    OrderBy.Value(), index, true, IsDefenseDeck());
}

void KeUIBattlePartySetting::UpdatePartyBattlePoint() {
  m_fSumBp = 0;
  for (int index = 0; index < kPartySlots; ++index) {
    const Ref<KeCharData> character = GetPartyCharInfo(index);
    if (!character) continue;
    const Ref<EntryProto> entry = IsDefenseDeck() ? EntryOf(m_listDefenseAllylist, character) : nullptr;
    // In a defence deck the entry's battle point counts in place of the character's own. With 900
    // in the entry and 1200 on the character, 900 is added.
    m_fSumBp += entry ? entry->battle_point : character->Parameters->battle_point;
  }
  m_txTotalBattlePoint_Ally->SetText(ToNumberString(m_fSumBp));
}

void KeUIBattlePartySetting::RefreshSlots() {
  const KeDataManager& data = KeDataManager::Instance();
  // FilteredCompletedItems is read below, so the filter and the order have to be applied first.
  DataExtensions::FilterAndSort(data.PartyList);
  List<Ref<KeCharData>> characters;
  // Where the main character can be taken out of the party, she has to be in the list too, or
  // there would be no icon to tap to bring her back.
  if (_removableDaughter) characters.push_back(data.MainChar);
  for (const auto& item : data.PartyList->FilteredCompletedItems) characters.push_back(item->Character);

  const auto icons = ShowListIcons(characters.Count());
  for (int index = 0; index < icons.Count(); ++index) {
    icons[index]->SetIconCollection(characters[index], OrderBy.Value(), true, true);
    icons[index]->UpdateState(IsJoinParty(characters[index]->CharId));
  }
}

List<Handle<KeUISIconCharParty>> KeUIBattlePartySetting::ShowListIcons(int count) {
  // Icons are only ever added, never destroyed. With 12 made and 9 needed, the last 3 are hidden
  // and the first 9 returned.
  while (listSlots.Count() < count) {
    const Handle<KeUISIconCharParty> icon = MakeIcon(m_trCharIconRoot);
    icon->GetNode()->SetName(Format("Listed{0}", listSlots.Count()));
    // The handler captures the icon and not a character, so a reused icon acts for whomever it
    // shows when tapped.
    icon->SetOnClick(Guarded([this, icon] { OnBtnSubCharIcon(icon); }));
    listSlots.push_back(icon);
  }
  for (int index = 0; index < listSlots.Count(); ++index) listSlots[index]->SetActive(index < count);
  goNobodyListed->SetActive(count == 0);
  return {listSlots.begin(), listSlots.begin() + count};
}

void KeUIBattlePartySetting::SettingFilter() {
  // Build can run more than once, and without this each run would add another set of subscribers.
  filterBindings.Clear();
  const KeOptionData& options = KeOptionManager::Instance().GetData();
  const auto bind = [this](auto& property, auto stored, auto show) {
    property.Set(stored);
    filterBindings.Add(property.Subscribe(this, show));
    // A subscriber is first called with the current value, which draws the label above. Skip(1)
    // leaves that call out here. Otherwise binding OrderBy would run OnListOptionChanged, which
    // writes all three properties back to the options before the other two have been loaded from
    // them.
    filterBindings.Add(property.AsObservable().Skip(1).Subscribe(this, [this] { OnListOptionChanged(); }));
  };
  bind(OrderBy, options.CharacterCollectionOrderBy,
       [this](ECharacterOrderBy key) { txOrderBy->SetText(GetString(static_cast<int>(key))); });
  bind(OrderDirection, options.CharacterCollectionOrderDirection, [this](ECharacterOrderDirection direction) {
    styleOrderDirection->Apply(direction == ECharacterOrderDirection::Ascending ? 1 : 0);
    txOrderDirection->SetText(GetString(static_cast<int>(direction)));
  });
  bind(FilterBy, options.CharacterCollectionFilterBy,
       [this](ECharacterFilterBy flags) { styleFilterBy->Apply(flags == ECharacterFilterBy::All ? 0 : 1); });
}

void KeUIBattlePartySetting::OnListOptionChanged() {
  // All three are written, whichever has changed. Saving them waits for OnDisable.
  KeOptionData& options = KeOptionManager::Instance().GetData();
  options.CharacterCollectionOrderBy = OrderBy.Value();
  options.CharacterCollectionOrderDirection = OrderDirection.Value();
  options.CharacterCollectionFilterBy = FilterBy.Value();
  // The slots are redrawn too, since their icons are given the sorting key as well.
  UpdateAllyPartySlot();
  RefreshSlots();
}

void KeUIBattlePartySetting::OnBtnOrderBy() {
  // The popup only has to set the property; the subscriptions from SettingFilter then store it and
  // redraw. The filter popup works the same way.
  KeUIManager::Instance()
      .OpenPopup<KeUICharSortingOption>(KeDefine::UI_CHAR_SORTING_OPTION, this)
      ->Init(OrderBy.Value(), Guarded([this](ECharacterOrderBy key) { OrderBy.Set(key); }));
}

void KeUIBattlePartySetting::OnBtnOrderDirection() {
  using enum ECharacterOrderDirection;
  OrderDirection.Set(OrderDirection.Value() == Ascending ? Descending : Ascending);
}

void KeUIBattlePartySetting::OnBtnFilterBy() {
  KeUIManager::Instance()
      .OpenPopup<KeUICharFilterOption>(KeDefine::UI_CHAR_FILTER_OPTION, this)
      ->Init(FilterBy.Value(), Guarded([this](ECharacterFilterBy flags) { FilterBy.Set(flags); }));
}

void KeUIBattlePartySetting::OnBtnSubCharIcon(Handle<KeUISIconCharParty> icon) {
  // In the defence war, outside its deck setting, a tap on the list goes to UpdateDefenseChar and
  // leaves the party to it.
  if (IsDefenseWar() && !m_bDefenseDeckSetting) {
    UpdateDefenseChar(icon);
  } else if (icon->m_bDefenseEnd) {
    // A character marked this way can neither join nor leave.
    return;
  } else if (const int charId = icon->data->CharId; IsJoinParty(charId)) {
    Leave(charId);
  } else {
    Join(charId);
  }
  UpdateAttrStatus();
}

void KeUIBattlePartySetting::OnBtnSlotCharIcon(Handle<KeUISIconCharParty> icon) {
  Leave(icon->data->CharId);
  UpdateAttrStatus();
}

void KeUIBattlePartySetting::Join(int charId) {
  for (int index = 0; index < m_uiAllyPartyInfos.Count(); ++index) {
    // The first slot that is both empty and unlocked is taken: with {7, 0, 0} and slot 1 locked,
    // the newcomer goes to slot 2. When none is left, nothing changes and no voice is played.
    if (m_listPartySet[index] > 0 || IsLockSlot(index)) continue;
    m_listPartySet[index] = charId;
    UpdateAllyPartySlot();
    RefreshSlots();
    return PlayJoinVoice(charId);
  }
}

void KeUIBattlePartySetting::Leave(int charId) {
  const int index = m_listPartySet.IndexOf(charId);
  if (index < 0 || (KeUtils::IsMainChar(charId) && !_removableDaughter)) return;
  // The slot is only emptied, so the others keep their places, unlike in SetListPartyIDs where
  // they move up.
  m_listPartySet[index] = 0;
  UpdateAllyPartySlot();
  RefreshSlots();
}

void KeUIBattlePartySetting::SortSubChar(List<Ref<KeCharData>>& list) const {
  // SortBattlePoint compares in three ways; testing for less than 0 makes it the strict order that
  // the sort needs, with equals giving false.
  std::ranges::sort(list, [](const auto& x, const auto& y) { return KeUIUtils::SortBattlePoint(x, y) < 0; });
}

List<Ref<KeCharData>> KeUIBattlePartySetting::AutoCandidates() const {
  const KeDataManager& data = KeDataManager::Instance();
  if (!IsDefenseDeck()) return data.SubChars;
  // For a defence deck, a character qualifies with an entry in the plan, life left in it, and a
  // place in the war's own plan list.
  return data.SubChars.Where([&](const Ref<KeCharData>& character) {
    const Ref<EntryProto> plan = EntryOf(m_listDefensePlanlist, character);
    return plan && plan->life_play > 0 && data.DefenseWar->Plan_char_id_list.Contains(character->CharId);
  });
}

List<int> KeUIBattlePartySetting::AutoParty() const {
  // LeaderId goes by IsDefenseWar but this goes by IsDefenseDeck, so outside a defence deck the
  // main character leads even where LeaderId would name another.
  return StrongestParty(IsDefenseDeck() ? LeaderId() : KeDataManager::Instance().MainChar->CharId, AutoCandidates());
}

void KeUIBattlePartySetting::OnBtnAutoSetting() {
  // When AutoChoose returns true, the choice has been dealt with and the common path is skipped.
  if (AutoChoose()) return;
  SetListPartyIDs(AutoParty());
  InitAllyPartySlot();
  RefreshSlots();
  UpdateAttrStatus();
}

void KeUIBattlePartySetting::OnBtnMyDeck() {
  KeUIManager::Instance()
      .OpenBody<KeUIMyDeck>(KeDefine::UI_BATTLE_MYDECK, this)
      ->Init(KeUIMyDeck::UIMode::Load, Guarded([this](Ref<DeckProto> deck) { OnDeckLoad(deck); }));
}

void KeUIBattlePartySetting::OnDeckLoad(Ref<DeckProto> deck) {
  // The deck replaces the party on screen only; it is not stored until it is applied. Going
  // through SetListPartyIDs leaves out the fallen and pads the list.
  SetListPartyIDs(deck->char_id_list);
  InitAllyPartySlot();
  RefreshSlots();
}

void KeUIBattlePartySetting::ConfirmParty(std::function<void()> action) {
  // A mode whose enemies never arrived has not built its party.
  if (m_listPartySet.empty()) return;
  if (!KeDataManager::Instance().IsEmptyPartySet(m_listPartySet)) return action();
  // The window may close while the question is open, so the action is guarded.
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextEmptySlots), EMessageBox::Ok_Cancel,
                            Guarded(std::move(action)));
}

void KeUIBattlePartySetting::OnBtnApplyPartySetting() {
  ConfirmParty([this] { PartyPosAsync(); });
}

Task<> KeUIBattlePartySetting::PartyPosAsync() {
  // A party that is already stored needs no request, and the window closes just as it does after a
  // save.
  if (KeDataManager::Instance().IsExistPartySet(m_ePartyType, m_listPartySet)) co_return UpdatePartyPos(nullptr);

  // The server gets the members without the empty slots.
  const auto party = Share(PartyProto{.party_type = m_ePartyType, .char_id_list = PartyMembers(m_listPartySet)});
  // Errors are shown here, since the standard line message would replace the land war's.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, PartyUpdateReq{.party_info = party},
                                                                            /*skipFallbackErrorPopup=*/true);
  if (result == KTResult::KTR_SUCCESS) {
    // The party is kept though the window has closed meanwhile.
    if (!context.IsValid()) co_return KeDataManager::Instance().Party->Update(party);
    UpdatePartyPos(party);
  } else if (result == KTResult::KTR_LAND_WAR_BAD_BATTLE_COUNT) {
    KeUIUtils::DrawLineMsg(GetString(kTextLandWarPartyFixed));
  } else {
    KeServerErrorCode::ErrorCode(result);
  }
}

void KeUIBattlePartySetting::UpdatePartyPos(Ref<PartyProto> party) {
  KeDataManager::Instance().Party->Update(party);
  InitAllyPartySlot();
  Close();
}

void KeUIBattlePartySetting::InitEnemyPartySlot() {
  // The member is emptied before the first slot is given back, so it never holds a slot that has
  // been returned.
  for (const auto slot : std::exchange(m_uiEnemyPartyInfos, {})) slot->PutAsset();
  if (m_txTotalBattlePoint_Enemy) m_txTotalBattlePoint_Enemy->SetText("");
}

Handle<KeUISBattlePartyInfo> KeUIBattlePartySetting::AddEnemySlot() {
  m_uiEnemyPartyInfos.push_back(KeAssetManager::Instance().GetAsset<KeUISBattlePartyInfo>(
      EAssetType::UI, KeDefine::ICON_PARTY_SETTING_ENEMY, m_trEnemySlotRoot));
  return m_uiEnemyPartyInfos.back();
}

KeUISBattlePartyInfo::IconAction KeUIBattlePartySetting::EnemyAction() {
  return Guarded([this](Handle<KeUISIconCharParty> icon) { SelectBossIcon(icon); });
}

// Needs both optional enemy fields to be bound, as it uses them without a check.
void KeUIBattlePartySetting::ShowEnemies(const List<Ref<EntryProto>>& enemies, bool isLedByBoss) {
  InitEnemyPartySlot();
  std::int64_t total = 0;
  for (const auto& enemy : WithoutNulls(enemies)) {
    // The index is read before AddEnemySlot makes the list longer, so the first enemy gets 0 and
    // is the one that can be shown as boss.
    const int index = m_uiEnemyPartyInfos.Count();
    AddEnemySlot()->SetEnemyChar(enemy, EnemyAction(), index, isLedByBoss && index == 0, IsDefenseWar());
    total += enemy->battle_point;
  }
  m_txTotalBattlePoint_Enemy->SetText(ToNumberString(total));
}

void KeUIBattlePartySetting::SelectBossIcon(Handle<KeUISIconCharParty> uiIcon) {
  // This also takes the focus away from the slot chosen before.
  for (const auto slot : m_uiEnemyPartyInfos) slot->SetFocusBG(slot->GetEnemyIconIndex() == uiIcon->iconIndex);
  m_ISelectAttr = uiIcon->GetCharacterAttr();
  UpdateAttrStatus();
  // Not from the icon's enemy records: a pooled one keeps those of the modes it served before.
  if (!uiIcon->m_TableChar) return;
  KeUIManager::Instance()
      .OpenPopup<KeUISTooltip_SklList>(KeUISTooltip_SklList::kPath)
      ->Init(uiIcon->GetNode()->Parent(), EnemyBattleSet(), uiIcon->m_TableChar->Id);
}

void KeUIBattlePartySetting::ResetBossFocus() {
  // Only the focus goes; the chosen attribute stays, and with it the marks on the allies.
  for (const auto slot : m_uiEnemyPartyInfos) slot->SetFocusBG(false);
}

void KeUIBattlePartySetting::UpdateAttrStatus() {
  for (const auto slot : m_uiAllyPartyInfos) slot->SetStrongAttr(m_ISelectAttr);
  for (const auto icon : listSlots) icon->SetStrongAttr(m_ISelectAttr);
}

void KeUIBattlePartySetting::OnBtnAttrInfo() { KeUIManager::Instance().OpenNotice(KeDefine::UI_BATTLE_ATTR_INFO); }

void KeUIBattlePartySetting::PartyDragDropController::OnDragState(const KeDragEventData& event) {
  const int source = SlotOf(event.dragGO);
  // Drags that did not start on an ally slot are ignored.
  if (source < 0) return;
  if (event.state == KeDragState::Begin) return Begin(source);
  // The id is 0 when the drag began on an empty slot or has already been settled.
  if (_dragCharId == 0) return;

  if (event.state == KeDragState::Hover) {
    // The exchange remembers the object now hovered and compares it with the last one, so a
    // preview is drawn only when the pointer reaches another object.
    if (!_owner._useHover || std::exchange(_prevHoverGO, event.hoveredGO) == event.hoveredGO) return;
    // With an id of 0 the preview leaves the target slot empty, as the dragged character is still
    // on the drag icon.
    if (const int target = SlotOf(event.hoveredGO); target >= 0) ShowSwap(source, target, 0);
    return;
  }
  // A drag that ends without an accepted drop falls back into its own slot.
  const int target = event.state == KeDragState::Drop ? SlotOf(event.dropGO) : source;
  // Its own slot is accepted even if locked, so the character can go back there. Setting the id to
  // 0 ends the drag. A drop outside the slots or on another locked one does nothing and keeps the
  // id, so a later end event can still put the character back.
  if (target >= 0 && (target == source || !IsLockSlot(target))) ShowSwap(source, target, std::exchange(_dragCharId, 0));
}

int KeUIBattlePartySetting::PartyDragDropController::SlotOf(Handle<Node> object) const {
  return _owner.m_uiAllyPartyInfos.IndexWhere([&](const auto& slot) { return slot->GetNode() == object; });
}

void KeUIBattlePartySetting::PartyDragDropController::Begin(int source) {
  const Ref<KeCharData> character = _owner.GetPartyCharInfo(source);
  if (!character) return;
  // Counting the source as already hovered avoids a preview before the pointer has left it.
  _prevHoverGO = _owner.m_uiAllyPartyInfos[source]->GetNode();
  _prevHoverGO->Get<KeUISDragDropEvent>()->SetDragItem(DragIcon(character));
  // The character is lifted out before the copy is taken, so the copy has the source slot empty.
  // ShowSwap relies on that.
  _dragCharId = std::exchange(_owner.m_listPartySet[source], 0);
  _copyPartyIDs = _owner.m_listPartySet;
  _owner.UpdateAllyPartySlot();
}

Handle<Node> KeUIBattlePartySetting::PartyDragDropController::DragIcon(Ref<KeCharData> character) {
  // The window makes one drag icon and refills it for each drag.
  if (!_dragIcon) {
    _dragIcon = MakeIcon(_owner.GetNode());
    _dragIcon->GetNode()->SetName("DragIcon");
  }
  _dragIcon->SetIconCollection(character, _owner.OrderBy.Value(), false, true);
  _dragIcon->ShowAwakenLv(false);
  return _dragIcon->GetNode();
}

void KeUIBattlePartySetting::PartyDragDropController::ShowSwap(int source, int target, int targetId) {
  List<int>& party = _owner.m_listPartySet;
  // Each call starts from the copy made in Begin, so earlier previews do not add up. Dragging 1
  // from slot 0 of {1, 2, 3} makes the copy {0, 2, 3}; hovering over slot 2 shows {3, 2, 0}, and
  // dropping there gives {3, 2, 1}. With source and target equal, the result is the party as it
  // was.
  party = _copyPartyIDs;
  party[source] = party[target];
  party[target] = targetId;
  _owner.UpdateAllyPartySlot();
}

}  // namespace kest
