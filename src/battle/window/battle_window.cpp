/*
 * Runs the window of a battle: it builds a HUD for each slot, puts the record's fighters into the
 * slots, and shows background, turn banner, stage texts and buttons. OnCreate makes the HUDs and
 * then the battle manager, which reads and drives the window from there on. HUDs and fighters sit
 * in parallel lists per side under the same slot index, though the fighter list may be shorter.
 * Fighters, effects and backgrounds are borrowed from the asset manager and handed back when a
 * slot is released or the window closes. The speed option acts on the time scale of the whole
 * game, so closing sets that back to 1.
 */
#include "battle/window/battle_window.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "battle/field/battle_actor.h"
#include "battle/field/field_parts.h"
#include "battle/window/actor_info.h"
#include "battle/window/battle_log.h"
#include "battle/window/battle_popups.h"
#include "core/define/asset_paths.h"
#include "core/options/option_manager.h"
#include "core/utils/number_extensions.h"
#include "core/utils/transform_utils.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/templates/template.h"
#include "protocol/battle_guild/hunt.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

using enum EBattleTeam;

constexpr float kFastTimeScale = 1.5f;

constexpr int kTextTurnBanner = 2000243;
constexpr int kTextFastOn = 2003049;
constexpr int kTextFastOff = 2003050;

// A reference into the option data: assigning to it changes the option at once, and SaveOption has
// to follow.
bool& IsFastBattle() { return KeOptionManager::Instance().GetData().IsFastBattle; }

void SetTextIfAny(Handle<Text> label, std::string_view text) {
  if (label) label->SetText(text);
}

// Those standing higher on the field are further back and drawn first, so no one's feet cover the bar below them.
int DepthOf(const List<Handle<KeUISBattleActorInfo>>& huds, int index) {
  // A HUD hangs on its slot point, so it is the parent's height that tells where the fighter
  // stands.
  const auto height = [&](int slot) { return huds[slot]->GetNode()->RawParent()->LocalPosition().y; };
  int depth = 0;
  for (int slot = 0; slot < huds.Count(); ++slot) {
    // Equal heights fall back to slot order, so no two slots share a depth. Heights 10, 30, 10
    // give depths 1, 0, 2.
    depth += height(slot) > height(index) || (height(slot) == height(index) && slot < index);
  }
  return depth;
}

}  // namespace

KEST_REGISTER(KeUIBattle, KeUIWindow) {
  KEST_FIELDS(m_trAllyInfoRoot, m_trEnemyInfoRoot, m_trAllyAtkAllPos, m_trEnemyAtkAllPos, m_trBGRoot, m_trSkillNameRoot,
              m_trCutInRoot, m_trDamageTextRoot, m_goCurTurn, m_txCurTurn);
  // These may be null after loading, so code that touches them tests first or goes through
  // SetTextIfAny and SetActiveIfAny.
  KEST_OPTIONAL_FIELDS(m_BattleLog, m_txStageName, m_txWinRate, m_txTurn, m_txMaxTurn, m_goSkipButton, m_goFastButton);
  KEST_HANDLERS(OnBtnBattleLog, OnBtnFastBattle, OnBtnAttrInfo, OnBtnBuffInfo, OnBtnBattleSkip);
}
KEST_REGISTER(KeUIModeBattle, KeUIBattle) {}

void KeUIBattle::OnCreate() {
  if (const Handle<Camera> camera = KeUIManager::Instance().GetBattleCamera(BattleLayer())) {
    m_goBattleCamera = camera->GetNode();
  }
  if (m_BattleLog) m_BattleLog->Init();
  // Comes before the manager, so that InitManager receives a window whose slots are in place.
  CreateActorInfo();
  CreateBattleManager();
}

void KeUIBattle::OnStart() {
  SetActiveIfAny(m_goSkipButton, false);
  // With a button, the speed waits for UpdateFastButton, which also shows it. Without one that
  // function returns early, so normal speed is set here.
  m_goFastButton ? m_goFastButton->SetActive(false) : KeDataManager::Instance().SetTimeScale(1);
  OnCloseAsObservable().Subscribe(this, [this] { OnClosed(); });
}

void KeUIBattle::OnClosed() {
  ClearCallouts();
  KeAssetManager::Instance().PutAssetChild(m_trSkillNameRoot);
  ResetAllyActor();
  ResetEnemyActor();
  KeDataManager::Instance().SetTimeScale(1);
}

// A canvas whose camera is off takes no input either.
void KeUIBattle::SetVisibility(bool bVisible) {
  KeUIWindow::SetVisibility(bVisible);
  SetActiveIfAny(m_goBattleCamera, bVisible);
}

// Asks the same camera that SetVisibility switches; the window's own state counts when there is no
// camera.
bool KeUIBattle::GetVisibility() const { return m_goBattleCamera ? m_goBattleCamera->IsActive() : IsActive(); }

void KeUIBattle::CreateActorInfo() {
  for (const auto& [team, root] : {std::pair(Ally, m_trAllyInfoRoot), std::pair(Enemy, m_trEnemyInfoRoot)}) {
    // A side that already has HUDs is left as it is, so a repeated call doesn't double its slots.
    if (!Infos(team).empty()) continue;
    // Looks the points up by name, so their order among the children doesn't matter, but the names
    // must run from "1" to the child count without a gap. Point "1" becomes slot 0.
    for (int number = 1; number <= root->ChildCount(); ++number) AddActorInfo(team, root->Find(std::to_string(number)));
  }
}

void KeUIBattle::AddActorInfo(EBattleTeam team, Handle<Node> slotPoint) {
  const char* path = team == Ally ? "Battle/Battle_Actor_Ally" : "Battle/Battle_Actor_Enemy";
  const Handle<Node> hud = KeAssetManager::Instance().GetInstantAsset(EAssetType::UI, path, slotPoint);
  KeTransformUtils::SetLayerRecursively(hud, BattleLayer());
  hud->SetActive(false);
  Infos(team).push_back(hud->Get<KeUISBattleActorInfo>());
}

void KeUIBattle::LoadAllyActor() {
  ClearSide(Ally);
  LoadSide(Ally);
}

void KeUIBattle::LoadEnemyActor() {
  ClearSide(Enemy);
  LoadSide(Enemy);
}

void KeUIBattle::LoadSide(EBattleTeam team) {
  for (int i = 0; i < Infos(team).Count(); ++i) LoadActor(team, i);
}

namespace {

// Her daughter leads her party; in a raid with partners, their parties come after hers slot by slot.
bool IsFirstMain(const List<Ref<EntryProto>>& entries, int index) {
  // A null entry or a character without a row counts as not main. With an empty slot, a partner
  // and two mains in that order, index 2 gives true and index 3 false.
  const auto isMain = [](const Ref<EntryProto>& entry) {
    const auto row = entry ? KeTableManager::Instance().Character()[entry->char_id] : nullptr;
    return row && row->Type == CharType::CT_CHAR_MAIN;
  };
  const auto first = std::ranges::find_if(entries, isMain);
  return first != entries.end() && first - entries.begin() == index;
}

}  // namespace

// Brings one slot in line with the record: an empty entry releases the slot, any other gets a
// fighter, a name and fresh HUD numbers. The battle manager must have its BattleInfo by then.
void KeUIBattle::LoadActor(EBattleTeam team, int index) {
  const List<Ref<EntryProto>>& entries = EntriesOf(*m_BattleManager->BattleInfo(), team);
  const Ref<EntryProto> entry = entries.HasIndex(index) ? entries[index] : nullptr;
  const Handle<KeUISBattleActorInfo> hud = Infos(team)[index];
  List<Handle<KeBattleActor>>& actors = Actors(team);
  // Grows the fighter list just far enough for a slot that the record covers. For a slot past the
  // record it stays short, which is why ReleaseActor checks the index again.
  if (entries.HasIndex(index) && !actors.HasIndex(index)) actors.resize(index + 1);
  if (IsEmptyEntry(entry)) {
    ReleaseActor(team, index);
    return hud->Clear();
  }

  // A fighter already standing here isn't compared with the entry. When the line-up changes, clear
  // the side first, as LoadAllyActor and LoadEnemyActor do.
  if (!actors[index]) actors[index] = CreateActor(entry->char_id, entry->avatar_id, entry->job, hud->ActorRoot());
  const Handle<KeBattleActor> actor = actors[index];
  hud->SetVisibility(bool(actor));
  // CreateActor gives null when the character has no show data or its asset can't be had. The slot
  // stays null, and the next LoadActor tries again.
  if (!actor) return hud->Clear();
  actor->InitActor(entry->char_id, entry->avatar_id, entry->job, team, DepthOf(Infos(team), index));
  // A daughter goes by the name that her player gave her; a record kept before names came with it knows only hers.
  if (!entry->name.empty()) {
    actor->CallBy(KeUIUtils::PlayerText(entry->name));
  } else if (team == Ally && AlliesAreHers() && IsFirstMain(entries, index)) {
    actor->CallBy(KeUIUtils::PlayerText(KeDataManager::Instance().User->DaughterName.Value()));
  }
  hud->InitInfo(actor, WholePart(entry->life), WholePart(entry->mana), WholePart(entry->life_play), entry->actor_type);
}

Handle<KeBattleActor> KeUIBattle::CreateActor(int iCharId, int iAvatarId, int iJobId, Handle<Node> trRoot) const {
  const Ref<KeTableCharShowData> show = KeDataManager::GetCharShow(iCharId, iJobId, iAvatarId);
  const auto actor = show ? Spawn<KeBattleActor>(EAssetType::Battle, show->Sd, trRoot) : nullptr;
  if (actor) actor->SetVisibility(false);
  return actor;
}

void KeUIBattle::AppearActor(EBattleTeam team, int index) {
  const Handle<KeBattleActor> actor = m_BattleManager->GetBattleActor(team, index);
  if (!actor) return;
  actor->SetAppear();
  Spawn(EAssetType::Effect, team == Ally ? "Fx/Btl_Summon_Ally_01_Test" : "Fx/Btl_Summon_Enemy_01_Test",
        Infos(team)[index]->FxRoot());
}

// Empties the HUD before the fighter goes, because a buff icon may have hung its effect on the
// fighter's own nodes. The slot itself stays in the list as null, so the indices of the others
// hold; ClearSide drops the list afterwards.
void KeUIBattle::ReleaseActor(EBattleTeam team, int index) {
  const Handle<KeUISBattleActorInfo> hud = Infos(team)[index];
  hud->RemoveAllFx();
  hud->RemoveAllBuff();
  hud->SetVisibility(false);
  if (!Actors(team).HasIndex(index)) return;
  // Takes the handle out of the slot first, so the list no longer points at a fighter that is back
  // in the pool.
  if (const Handle<KeBattleActor> actor = std::exchange(Actors(team)[index], nullptr)) {
    actor->ResetActor();
    actor->PutAsset();
  }
}

void KeUIBattle::ClearSide(EBattleTeam team) {
  for (int i = 0; i < Infos(team).Count(); ++i) ReleaseActor(team, i);
  Actors(team).clear();
}

void KeUIBattle::ResetAllyActor() { ResetSide(Ally); }

void KeUIBattle::ResetEnemyActor() { ResetSide(Enemy); }

void KeUIBattle::ResetSide(EBattleTeam team) {
  ClearSide(team);
  for (const Handle<KeUISBattleActorInfo> hud : Infos(team)) hud->Clear();
}

void KeUIBattle::ClearCallouts() {
  KeAssetManager::Instance().PutAssetChild(m_trCutInRoot);
  KeAssetManager::Instance().PutAssetChild(m_trDamageTextRoot);
}

Handle<Node> KeUIBattle::Spawn(EAssetType type, std::string_view path, Handle<Node> parent) const {
  const Handle<Node> instance = path.empty() ? nullptr : KeAssetManager::Instance().GetAsset(type, path, parent);
  // Pooled nodes may come from a battle on another layer; the whole tree has to move to this one
  // for this window's camera.
  if (instance) KeTransformUtils::SetLayerRecursively(instance, BattleLayer());
  return instance;
}

Handle<KeUIBattle> KeUIBattle::InstantiateAlone(std::string_view path, Handle<Node> parent) {
  const Handle<Node> node = Instantiate(path, parent);
  return node ? node->Get<KeUIBattle>(LookupKey<KeUIBattle>()) : nullptr;
}

// Hands the old background back before asking for the new one. An empty or unknown path leaves
// m_Background null, and SetCutIn then does nothing.
void KeUIBattle::SetBackground(std::string_view stBg) {
  if (m_Background) KeAssetManager::Instance().PutBack(EAssetType::Battle, m_Background->GetNode());
  m_Background = Spawn<KeBattleBackground>(EAssetType::Battle, stBg, m_trBGRoot);
}

void KeUIBattle::SetCutIn(float fCutInDuration) {
  if (m_Background) m_Background->SetCutIn(fCutInDuration);
}

void KeUIBattle::UpdateStageInfo() {
  const KeDataManager& data = KeDataManager::Instance();
  const auto stage = data.User ? KeTableManager::Instance().Hunt()[KeDataManager::ClearHuntID()] : nullptr;
  // Id 0 leaves the stage name as it stands, while the turn limit is still written.
  ShowStage(stage ? stage->Name : 0);
  if (const auto statistics = data.MainBattleRes ? data.MainBattleRes->hunt_statistics : nullptr) {
    SetTextIfAny(m_txWinRate, ToNumberString(statistics->win_rate));
  }
}

void KeUIBattle::ShowStage(int nameId) {
  if (nameId != 0) SetTextIfAny(m_txStageName, GetString(nameId));
  SetTextIfAny(m_txMaxTurn, std::to_string(m_BattleManager->BattleInfo()->max_turn));
}

void KeUIBattle::SetTurnNum(int iTurn) { SetTextIfAny(m_txTurn, std::to_string(iTurn)); }

void KeUIBattle::SetCurTurnInfo(bool bVisible, int iTurn) {
  // Kept even when the banner is not to be shown, since OnBtnBuffInfo works out its turn from it.
  currentTurn = iTurn;
  // Stops the timer of the banner before. With banners at 0 and 0.6 seconds, the old timer would
  // hide the second at 1.0; this way it stays until 1.6.
  hideCurTurn.Dispose();
  // Off and on again, so that its entrance plays.
  m_goCurTurn->SetActive(false);
  if (!bVisible) return;
  m_goCurTurn->SetActive(true);
  m_txCurTurn->SetText(GetString(kTextTurnBanner, iTurn));
  SetTextIfAny(m_txTurn, std::to_string(iTurn));
  hideCurTurn = CallAfter(this, kTurnBannerSeconds, [this] { m_goCurTurn->SetActive(false); });
}

// Brings the speed button up too, whatever bVisible says, and applies the speed without a message.
void KeUIBattle::SetBtnBattleSkip(bool bVisible) {
  SetActiveIfAny(m_goSkipButton, bVisible);
  UpdateFastButton(false);
}

void KeUIBattle::OnBtnBattleSkip() {
  if (m_BattleManager->CurrentState() == EBattleState::BattleEnd) return;
  // Set before the state changes, so that whatever runs on entering BattleEnd can already see that
  // the battle was skipped.
  m_BattleManager->m_bSkipBattle = true;
  m_BattleManager->ChangeState(EBattleState::BattleEnd);
}

void KeUIBattle::OnBtnBattleLog() {
  if (m_BattleLog) m_BattleLog->SetVisibility(!m_BattleLog->GetVisibility());
}

void KeUIBattle::OnBtnFastBattle() {
  const KeTableManager& tables = KeTableManager::Instance();
  const Ref<KeUserData> user = KeDataManager::Instance().User;
  const auto unlock = tables.ContentsOpen()[EContentsOpen::DoubleSpeed];
  // The cleared hunt must lie beyond the unlock stage: with Stage 20, a ClearHuntId of 20 still
  // gets the message and 21 may switch. No player counts as 0, and without an unlock row nothing
  // is locked.
  if (unlock && unlock->Stage >= (user ? user->ClearHuntId.Value() : 0)) {
    const auto stage = tables.Hunt()[unlock->Stage];
    return KeUIUtils::DrawLineMsg(GetString(unlock->Message, stage ? GetString(stage->Name) : ""));
  }
  IsFastBattle() = !IsFastBattle();
  KeOptionManager::Instance().SaveOption();
  UpdateFastButton(true);
}

// Redraws both backgrounds from the option rather than toggling them, so it may be called at any
// time. isButton tells a press, which gets a message, from a refresh, which doesn't.
void KeUIBattle::UpdateFastButton(bool isButton) {
  if (!m_goFastButton) return;
  m_goFastButton->SetActive(true);
  SetActiveIfAny(m_goFastButton->Find("BgActive"), IsFastBattle());
  SetActiveIfAny(m_goFastButton->Find("Bg"), !IsFastBattle());
  ApplyFastBattle();
  if (isButton) KeUIUtils::DrawLineMsg(GetString(IsFastBattle() ? kTextFastOn : kTextFastOff));
}

// A battle's end may close its window, after which the rest of the game must not run fast.
void KeUIBattle::ApplyFastBattle() const {
  if (!IsFreeInPool()) KeDataManager::Instance().SetTimeScale(IsFastBattle() ? kFastTimeScale : 1);
}

void KeUIBattle::OnBtnAttrInfo() {
  if (m_BattleManager->CurrentState() != EBattleState::InBattle) return;
  KeUIManager::Instance().OpenNotice<KeUISBattleTooltipAttr>(KeDefine::UI_BATTLE_ATTR_INFO);
}

void KeUIBattle::OnBtnBuffInfo() {
  if (m_BattleManager->CurrentState() != EBattleState::InBattle) return;
  buffPopup = KeUIManager::Instance().OpenNotice<KeUIBuffStateInfo>(KeDefine::UI_BATTLE_BUFFINFO);
  // The popup gets the turn before the one on the banner: during turn 3 it asks for the buffs of
  // 2. RedrawBuffPopup moves it on later.
  if (buffPopup) buffPopup->Init(m_BattleManager, currentTurn - 1);
}

// The hunt goes on behind the other battles: the popup, pooled, may since show another battle's.
void KeUIBattle::RedrawBuffPopup(int turn) const {
  if (buffPopup && buffPopup->IsOpened() && buffPopup->BattleManager == m_BattleManager)
    buffPopup->UpdateInfoByTurn(turn);
}

void KeUIModeBattle::OnStart() {
  KeUIBattle::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
  KeUIManager::Instance().HideFooterTabsWhileOpen(this);
  // OnStart sets the window up, while the subscription repeats OnBattleOpened at each opening, so
  // anything that must start afresh belongs there.
  OnOpenAsObservable().Subscribe(this, [this] { OnBattleOpened(); });
}

void KeUIModeBattle::OnBattleOpened() {
  if (m_BattleLog) {
    m_BattleLog->ClearLog();
    m_BattleLog->SetVisibility(true);
  }
  // Writes the label alone; currentTurn keeps its value until SetCurTurnInfo is called.
  SetTurnNum(1);
  m_BattleManager->ChangeState(EBattleState::Load);
  UpdateFastButton(false);
}

}  // namespace kest
