/*
 * Fills the small windows that open over a battle: the fighters with their buffs, the texts for
 * one fighter's buffs, the attribute hint and a countdown. KeUIBuffStateInfo reads the HUDs and
 * buff records of its BattleManager and makes one cell per fighter; a click on a cell's icon
 * passes that cell's buff ids on to KeUIBuffStateDetail. Cells and icons come from the asset
 * manager, so each fill first hands back the children of its root. The two buff windows draw in
 * OnSetupView from what Init stored, so Init has to run before it.
 */
#include "battle/window/battle_popups.h"

#include "assets/asset_manager.h"
#include "battle/battle_manager.h"
#include "battle/field/battle_actor.h"
#include "battle/window/actor_info.h"
#include "battle/window/buff_icon.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_sub_char.h"
#include "tables/catalogue/skill_rows.h"
#include "ui/window/ui_features.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextAdvantage = 2003045;
constexpr int kTextAdvantageEffect = 2003046;
constexpr int kTextSecondsLeft = 2000592;

KeAssetManager& Assets() { return KeAssetManager::Instance(); }

}  // namespace

KEST_REGISTER(KeUIBuffStateInfo, KeUIWindow) { KEST_FIELDS(m_trAllyRoot, m_trEnemyRoot); }
KEST_REGISTER(KeUIBuffStateInfoCell, KeAssetUI) {
  KEST_FIELDS(m_trIconRoot, m_trBuffRoot);
  KEST_HANDLERS(OnBtnSelect);
}
KEST_REGISTER(KeUIBuffStateDetail, KeUIWindow) { KEST_FIELDS(m_trBuffDetialRoot); }
KEST_REGISTER(KeUIBuffStateDetailCell, KeAssetUI) { KEST_FIELDS(m_trBuffRoot, m_txName, m_txDesc); }
KEST_REGISTER(KeUISBattleTooltipAttr, KeUIWindow) { KEST_FIELDS(m_txDesc); }
KEST_REGISTER(KeUIBattleWait, KeUIWindow) { KEST_FIELDS(m_txTimeMsg); }

// Stores and draws nothing. UpdateInfoByTurn does the drawing and dereferences BattleManager.
void KeUIBuffStateInfo::Init(Handle<KeBattleManager> battleManager, int battleTurn) {
  BattleManager = battleManager;
  BattleTurn = battleTurn;
}

void KeUIBuffStateInfo::UpdateInfoByTurn(int battleTurn) {
  BattleTurn = battleTurn;
  FillSide(EBattleTeam::Ally);
  FillSide(EBattleTeam::Enemy);
}

// Walks the HUDs rather than the buff records, so a fighter without buffs still gets a cell, and a
// slot without a fighter gets none. HUD and record are matched by ActorType, not by their place in
// the lists.
void KeUIBuffStateInfo::FillSide(EBattleTeam team) const {
  const bool isAlly = team == EBattleTeam::Ally;
  const Handle<Node> root = isAlly ? m_trAllyRoot : m_trEnemyRoot;
  const char* path = isAlly ? "Battle/BuffStateInfoCell_Ally" : "Battle/BuffStateInfoCell_Enemy";
  const List<BattleBuffInfo> buffs =
      isAlly ? BattleManager->GetCurrentBuffAlly(BattleTurn) : BattleManager->GetCurrentBuffEnemy(BattleTurn);

  // UpdateInfoByTurn may run many times while the window is open; without this each turn would add
  // a second set of cells.
  Assets().PutAssetChild(root);
  for (const Handle<KeUISBattleActorInfo> hud : isAlly ? BattleManager->UIAllyInfo() : BattleManager->UIEnemyInfo()) {
    const Handle<KeBattleActor> actor = hud->BattleActor();
    if (!actor) continue;
    const auto cell = Assets().GetAsset<KeUIBuffStateInfoCell>(EAssetType::UI, path, root);
    cell->Init(actor->CharId(), actor->AvatarId(), actor->Job(), actor->isDead());
    cell->SetBuffList(
        buffs.Find([&](const BattleBuffInfo& info) { return info.ActorType == hud->ActorType(); }).BuffKeeps);
  }
}

void KeUIBuffStateInfoCell::Init(int iCharId, int iAvatarId, int iJob, bool bDead) {
  Assets().PutAssetChild(m_trIconRoot);
  const auto icon = Assets().GetAsset<KeUISIconSubChar>(EAssetType::UI, KeDefine::ICON_CHARSUB, m_trIconRoot);
  icon->SetIconSubChar(iCharId, iAvatarId, iJob);
  icon->SetDeadIconActive(bDead);
  icon->SetOnClick(Guarded([this] { OnBtnSelect(); }));
}

// Keeps the ids as well as drawing them, because OnBtnSelect later passes the same list to the
// detail window.
void KeUIBuffStateInfoCell::SetBuffList(List<int> buffList) {
  BuffList = std::move(buffList);
  Assets().PutAssetChild(m_trBuffRoot);
  for (const int buffId : BuffList) KeUISBuffIcon::Create(buffId, m_trBuffRoot);
  // An empty row would look like a box that failed to load.
  m_trBuffRoot->SetActive(!BuffList.empty());
  if (const Handle<Node> none = GetNode()->Find("NoBuffs")) none->SetActive(BuffList.empty());
}

void KeUIBuffStateInfoCell::OnBtnSelect() {
  if (BuffList.empty()) return;
  if (const auto detail = KeUIManager::Instance().OpenNotice<KeUIBuffStateDetail>(KeDefine::UI_BATTLE_BUFFDETAIL)) {
    detail->Init(BuffList);
  }
}

void KeUIBuffStateDetail::OnSetupView() {
  Assets().PutAssetChild(m_trBuffDetialRoot);
  for (const int buffId : BuffList) {
    Assets()
        .GetAsset<KeUIBuffStateDetailCell>(EAssetType::UI, "Battle/BuffStateInfoDetailCell", m_trBuffDetialRoot)
        ->Init(buffId);
  }
}

void KeUIBuffStateDetailCell::Init(int iBuffId) {
  Assets().PutAssetChild(m_trBuffRoot);
  // The icon has already looked the row up, so name and description come from it and match the
  // picture.
  const KeTableBuffData& buff = *KeUISBuffIcon::Create(iBuffId, m_trBuffRoot)->TableBuffData();
  m_txName->SetText(GetString(buff.Name));
  m_txDesc->SetText(GetString(buff.Desc));
}

void KeUISBattleTooltipAttr::OnSetupView() {
  m_txDesc->SetText(
      Format("{0} : <color=#FC5E74>{1}</color>", GetString(kTextAdvantage), GetString(kTextAdvantageEffect)));
}

void KeUIBattleWait::SetWaitTime(float fTime) {
  if (KeUIFeatures::IsTutorialPlaying()) KeUIFeatures::SetTutorialVisibility(false);
  // A second call must end the countdown before it. Set to 10 seconds and again to 10 after 4, the
  // old routine would otherwise close the window at 10 rather than 14.
  StopAllRoutines();
  StartRoutine(Wait(fTime));
}

// Measures against a fixed end time, so late wake-ups don't add up. If each delay takes one
// second, a wait of 2.5 gives 2.5, 1.5, 0.5 and then 0, which stays for one more delay before the
// window closes. Zero or less closes it at once.
Routine KeUIBattleWait::Wait(float seconds) {
  const double endTime = Clock::RealTime() + seconds;
  for (double remaining = seconds; remaining > 0;) {
    remaining = std::max(endTime - Clock::RealTime(), 0.0);
    m_txTimeMsg->SetText(GetString(kTextSecondsLeft, ToNumberString(remaining)));
    co_await Delay(1);
  }
  Close();
}

}  // namespace kest
