/*
 * Serves two steps of the defence war in one window, told apart by m_bDefenseDeckSetting. While it
 * is false the player chooses the set for a new run, held in m_CharGroupList with the main
 * character first, and confirming opens the run. While it is true the player arranges the battle
 * party from that set, once DefenseBattleInfoAsync has brought both sides from the server, and
 * confirming starts the fight. One of the two mode inits must follow the opening of the window,
 * since it picks the step and draws the view. The map learns of progress through onRunOpened and
 * onFightStarts.
 */
#include "content/defense/defense_party_setting.h"

#include "battle/modes/defense_battle.h"
#include "battle/modes/mode_steps.h"
#include "battle/unseen_battle.h"
#include "character/collection/list_options.h"
#include "content/defense/defense_main.h"
#include "content/defense/defense_ticket_refill.h"
#include "core/utils/utils.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/characters/party_data.h"
#include "data/content/defense_war_data.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_char_party.h"
#include "net/api_server.h"
#include "protocol/battle_guild/defense_war.h"
#include "protocol/core/battle.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/hunt_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextNextStage = 2000531;
constexpr int kTextChooseSet = 2004055;
constexpr int kTextFullSet = 2004058;
constexpr int kTextNobodyPicked = 2004064;
constexpr int kTextPartlyFilledSet = 2004066;
constexpr int kTextCountOfMax = 2000132;

KeDefenseWarData& War() { return *KeDataManager::Instance().DefenseWar; }

Ref<KeCharData> SubChar(int charId) {
  // The search covers companions only, and DefenseBattleInfoAsync takes an id not found here for
  // the main character's.
  return KeDataManager::Instance().SubChars.Find([charId](const auto& c) { return c->CharId == charId; });
}

}  // namespace

KEST_REGISTER(KeUIDefensePartySetting, KeUIBattlePartySetting) {
  KEST_FIELDS(m_txtTitle, m_goDeckViewGroup, m_goChoiceViewGrp, m_goBossFrame, m_txTicket, m_txRefreshTimer,
              m_txJoinCount);
  KEST_HANDLERS(OnBtnConfirm, OnBtnAddTicket);
}

void KeUIDefensePartySetting::InitCharChoiceMode(Ref<KeTableDefenseWarGrpData> data) {
  m_goBossFrame->SetActive(false);
  m_bDefenseDeckSetting = false;
  m_tableGrpData = std::move(data);
  m_ePartyType = PartyType::PARTY_DEFENSE_WAR;
  // The maximum includes the main character, so 9 means 8 companions. The counts shown to the
  // player leave her out on both sides.
  m_iDefensePickMax = m_tableGrpData->CharPickMax;
  const int mainId = KeDataManager::Instance().MainChar->CharId;
  // She must stay at index 0: AutoChoose keeps only that entry when it refills the set.
  m_CharGroupList = {mainId};
  War().Main_char_id = mainId;

  // The last run's set comes first, the strongest of it while there is room.
  List<Ref<KeCharData>> previous;
  for (const int charId : War().Plan_char_id_list) {
    // Ids that match no companion are dropped, so the main character cannot get in a second time
    // through the old set.
    if (const auto character = SubChar(charId)) previous.push_back(character);
  }
  SortSubChar(previous);
  for (const auto& character : previous) {
    if (m_CharGroupList.Count() >= m_iDefensePickMax) break;
    m_CharGroupList.push_back(character->CharId);
  }
  // The set is filled before this call because IsJoinParty and GetPartyCharInfo answer from it in
  // this mode.
  KeUIBattlePartySetting::Init(PartyType::PARTY_DEFENSE_WAR);
  InitView();
}

void KeUIDefensePartySetting::InitDeckSettingMode(bool isBoss) {
  // Stays false until the run's characters have arrived and been listed, and OnBtnConfirm ignores
  // presses until then.
  m_bLoadCompleted = false;
  m_goBossFrame->SetActive(isBoss);
  m_ePartyType = PartyType::PARTY_DEFENSE_WAR;
  m_bDefenseDeckSetting = true;
  InitView();
  DefenseBattleInfoAsync();
}

void KeUIDefensePartySetting::OnEnable() {
  KeUIBattlePartySetting::OnEnable();
  StartRoutine(DefenseRefreshTimer(m_txRefreshTimer));
}

void KeUIDefensePartySetting::OnSetupView() {
  // The init that follows the open builds the rest.
  InitEnemyPartySlot();
  SubscribeUntilUnload(KeDataManager::Instance().User->DefenseWarCount,
                       [this](int count) { ShowDefenseTickets(m_txTicket, count); });
}

void KeUIDefensePartySetting::InitView() {
  for (const Handle<Node> part : m_goDeckViewGroup) part->SetActive(m_bDefenseDeckSetting);
  m_goChoiceViewGrp->SetActive(!m_bDefenseDeckSetting);
  m_txtTitle->SetText(GetString(m_bDefenseDeckSetting ? kTextNextStage : kTextChooseSet));
  // Left out when arranging the party, since the maximum is set by InitCharChoiceMode alone.
  if (!m_bDefenseDeckSetting) ShowJoinCount();
}

void KeUIDefensePartySetting::ShowJoinCount() {
  // Five in the set with a maximum of 9 is shown as 4 of 8.
  m_txJoinCount->SetText(GetString(kTextCountOfMax, m_CharGroupList.Count() - 1, m_iDefensePickMax - 1));
}

bool KeUIDefensePartySetting::IsJoinParty(int charId) const {
  return m_bDefenseDeckSetting ? KeUIBattlePartySetting::IsJoinParty(charId) : m_CharGroupList.Contains(charId);
}

// While the set is chosen, the slots show its first members.
Ref<KeCharData> KeUIDefensePartySetting::GetPartyCharInfo(int slotIndex) const {
  if (m_bDefenseDeckSetting) return KeUIBattlePartySetting::GetPartyCharInfo(slotIndex);
  List<int> shown = m_CharGroupList;
  // The copy is padded with zeros so that each slot index can be read, while the set itself keeps
  // its true length. A set larger than the party is not cut.
  shown.resize(std::max<std::size_t>(shown.size(), kPartySlots));
  return CharacterInSlot(shown, slotIndex);
}

void KeUIDefensePartySetting::RefreshSlots() {
  if (!m_bDefenseDeckSetting) return RefreshSetSlots();
  const auto& data = KeDataManager::Instance();
  DataExtensions::FilterAndSort(data.PartyList);
  List<Ref<KeCharData>> characters;
  for (const auto& item : data.PartyList->FilteredCompletedItems) {
    // Only the characters chosen for this run may fight in it, so the rest of the collection is
    // left out.
    if (War().Plan_char_id_list.Contains(item->Character->CharId)) characters.push_back(item->Character);
  }
  const auto icons = ShowListIcons(characters.Count());
  for (int i = 0; i < icons.Count(); ++i) {
    const int charId = characters[i]->CharId;
    icons[i]->SetDefenseInfo(FindBy(m_listDefenseAllylist, &EntryProto::char_id, charId),
                             FindBy(m_listDefensePlanlist, &EntryProto::char_id, charId));
    icons[i]->SetIconCollection(characters[i], OrderBy.Value(), true, true, true);
    icons[i]->UpdateState(IsJoinParty(charId));
  }
  // The planned characters come with the server's answer, so an empty list means that a fight
  // cannot be confirmed yet.
  m_bLoadCompleted = !m_listDefensePlanlist.empty();
}

// The list marks the set, which is not a party yet.
void KeUIDefensePartySetting::RefreshSetSlots() {
  KeUIBattlePartySetting::RefreshSlots();
  for (const auto icon : listSlots) {
    if (icon->IsActive()) icon->UpdateSetState(IsJoinParty(icon->data->CharId));
  }
}

void KeUIDefensePartySetting::UpdateDefenseChar(Handle<KeUISIconCharParty> charIcon) {
  const int charId = charIcon->data->CharId;
  // Remove tells whether the character was in the set, so one tap takes out and the next puts in.
  // When the set is full, a tap on someone new changes nothing.
  if (m_CharGroupList.Remove(charId)) {
    charIcon->UpdateSetState(false);
  } else if (m_CharGroupList.Count() - 1 < m_iDefensePickMax - 1) {
    m_CharGroupList.push_back(charId);
    charIcon->UpdateSetState(true);
  }
  ShowJoinCount();
  UpdateAllyPartySlot();
}

// While the set is chosen, the automatic button fills it with the strongest companions.
bool KeUIDefensePartySetting::AutoChoose() {
  // False means that nothing was chosen here: the party step does not use this set, and without
  // the main character in it there is none to fill.
  if (m_bDefenseDeckSetting || m_CharGroupList.empty()) return false;
  List<Ref<KeCharData>> candidates = KeDataManager::Instance().SubChars;
  SortSubChar(candidates);
  // Earlier picks are thrown away rather than added to; only the main character remains before the
  // strongest are put in.
  m_CharGroupList.resize(1);
  for (const auto& character : candidates) {
    if (m_CharGroupList.Count() >= m_iDefensePickMax) break;
    m_CharGroupList.push_back(character->CharId);
  }
  ShowJoinCount();
  UpdateAllyPartySlot();
  RefreshSlots();
  return true;
}

int KeUIDefensePartySetting::EnemyBattleSet() const { return m_iBtlSetId; }

void KeUIDefensePartySetting::UpdateEnemyPartySlot() { ShowEnemies(m_listEnemyInfo, false); }

void KeUIDefensePartySetting::OnBtnConfirm() {
  if (m_bDefenseDeckSetting) {
    // DefenseStart clears this flag too, so a second press while its request is out does nothing.
    if (!m_bLoadCompleted) return;
    const auto enter = [this] {
      KeDataManager::Instance().Party->UpdatePartyInfo(PartyType::PARTY_DEFENSE_WAR, m_listPartySet);
      DefenseStart(m_listPartySet);
    };
    // Only the living members of the set could fill an empty slot.
    const bool isAnyoneLeft = m_listDefensePlanlist
                                  .Where([this](const auto& entry) {
                                    return entry->life_play > 0 && !m_listPartySet.Contains(entry->char_id);
                                  })
                                  .Count() > 0;
    // With a living member left outside, the press goes through ConfirmParty; with none left, the
    // fight starts at once.
    return isAnyoneLeft ? ConfirmParty(enter) : enter();
  }
  const int picked = m_CharGroupList.Count() - 1;
  if (picked <= 0) return KeUIUtils::DrawLineMsg(GetString(kTextNobodyPicked));
  // Room that none of her companions is left to fill is no room.
  const bool hasRoom = picked < m_iDefensePickMax - 1 && picked < KeDataManager::Instance().SubChars.Count();
  // With a maximum of 9, someone who has only 5 companions and picks all 5 gets the text for a
  // full set, though 3 places are free.
  const int text = hasRoom ? kTextPartlyFilledSet : kTextFullSet;
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(text), EMessageBox::Ok_Cancel,
                            Guarded([this] { DefenseOpen(); }));
}

void KeUIDefensePartySetting::OnBtnAddTicket() { KeUISDefenseTicketRefill::Show(this); }

void KeUIDefensePartySetting::DefenseOpen() {
  // Checked only after the player has agreed; without a ticket the refill opens instead and the
  // chosen set stays as it is.
  if (KeDataManager::Instance().User->DefenseWarCount.Value() > 0) {
    DefenseBattleOpenAsync();
  } else {
    KeUISDefenseTicketRefill::Show(this);
  }
}

Task<> KeUIDefensePartySetting::DefenseBattleOpenAsync() {
  // The group and the set are copied before the wait, so what is recorded afterwards is what was
  // sent, even if the choice has changed since.
  const int grpId = m_tableGrpData->Id;
  const List<int> set = m_CharGroupList;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, DefenseWarOpenReq{.grp_id = grpId, .plan_char_id_list = set});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The run has begun and its ticket is spent, whether or not this window is still open.
  auto& data = KeDataManager::Instance();
  // A new run begins with an empty party, as the old one may name characters outside the new set.
  data.Party->UpdatePartyInfo(PartyType::PARTY_DEFENSE_WAR, {});
  KeUserDataChangeset::New(res->item_change_list)->Apply();
  War().Update(res->defense_war_change_list, false);
  // The set is recorded for the party step, which lists only these characters, and as the proposal
  // for the next run.
  War().UpdateCharList(set);
  if (context.IsValid()) Close();
  if (onRunOpened) onRunOpened(grpId);
}

Task<> KeUIDefensePartySetting::DefenseBattleInfoAsync() {
  // Step counts the stages won, so at Step 3 the enemies of stage 4 are asked for.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, DefenseWarBattleInfoReq{.grp_id = War().Last_open_grp_id, .step = War().Step + 1});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;

  auto& data = KeDataManager::Instance();
  const auto allies = WithoutNulls(res->ally_list);
  List<int> party;
  for (const auto& ally : allies) party.push_back(ally->char_id);
  // The allies the server names replace the stored party before the slots are set up below.
  data.Party->UpdatePartyInfo(PartyType::PARTY_DEFENSE_WAR, party);
  for (const auto& entry : WithoutNulls(res->plan_char_list)) {
    // Whoever in the plan is not a companion is the main character, and her job, battle points and
    // avatar are taken as the run holds them.
    if (SubChar(entry->char_id)) continue;
    War().Main_char_id = entry->char_id;
    War().Main_char_job = entry->job;
    War().Main_char_battle_point = entry->battle_point;
    War().Main_char_avatar_id = entry->avatar_id;
  }
  KeUIBattlePartySetting::Init(PartyType::PARTY_DEFENSE_WAR, allies, res->plan_char_list);
  m_listEnemyInfo = WithoutNulls(res->enemy_list);
  UpdateEnemyPartySlot();
  // Compares against m_listEnemyInfo, so it has to come after the enemies are stored.
  FindBtlSet();
}

// The enemy tooltip names the line-up, which the stage's candidates tell by its characters.
void KeUIDefensePartySetting::FindBtlSet() {
  const auto& tables = KeTableManager::Instance();
  const int step = War().Step + 1;
  const auto stage = tables.DefenseWarStage().Find(
      [&](const auto& row) { return row->DefenseWarGrp == War().Last_open_grp_id && row->Step == step; });
  // Reset first, so that a stage without a matching line-up does not keep the id of an earlier
  // one.
  m_iBtlSetId = 0;
  if (!stage) return;
  List<int> enemies;
  for (const auto& enemy : m_listEnemyInfo) enemies.push_back(enemy->char_id);
  for (const int id : stage->BtlSet) {
    const auto set = tables.BtlSet()[id];
    // The order counts: enemies 3, 5, 7 do not match a set listed as 5, 3, 7. If several
    // candidates match, the last one is taken.
    if (set && std::ranges::equal(set->Char, enemies)) m_iBtlSetId = id;
  }
}

Task<> KeUIDefensePartySetting::DefenseStart(List<int> slots) {
  m_bLoadCompleted = false;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, DefenseWarBattleStartReq{.grp_id = War().Grp_id,
                                     .step = War().Step + 1,
                                     .char_id_list = slots.Where([](int charId) { return charId > 0; })});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Applied even when the window has closed: the server has moved the run on.
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  War().Update(res->defense_war_change_list, res->is_all_dead);
  // Kept before the window is checked, so a fight whose window has closed is on record too.
  KeUnseenBattle::Keep(res->battle_start, changes);
  // With the window gone no battle opens from here, so the end action is run now instead of after
  // a fight.
  if (!context.IsValid()) co_return RunOnEnd();
  // Called before the battle opens, so the map can hide its stage effect first.
  if (onFightStarts) onFightStarts();
  const auto battle = OpenModeBattle<KeUIDefenseBattle>(this, KeUIDefenseBattle::kPath, res->battle_start);
  if (battle) battle->SetDefenseBattleResult(res, changes);
}

}  // namespace kest
