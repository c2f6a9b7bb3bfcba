/*
 * Shows the trial tower as a scrolled list of floors beside a ranking tab, and plays a chain of
 * effects after a win. OnTrialTowerBattleEnd sets FX_1 and refreshes; the rebuilt list plays the
 * cleared floor's clip, whose end moves the status to FX_2 and starts the scroll, and the next
 * floor's fog clip then sets NONE. The status lives in the window, and cells reach it through
 * OpenTower. TrialTowerMetaID must already count the new win when the battle end is reported,
 * since the effects find their floors by it.
 */
#include "content/trial_tower/trial_tower_main.h"

#include "assets/asset_manager.h"
#include "content/trial_tower/trial_tower_party_setting.h"
#include "content/trial_tower/trial_tower_ranking.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "data/data_manager.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "home/lobby/quest.h"
#include "home/rewards/reward_preview.h"
#include "items/icons/icon_sub_char.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/display.h"
#include "ui/utils/images.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

// Floors above the next one that the list shows, fogged.
constexpr int kFloorsAhead = 2;
constexpr float kEffectPause = 0.5f;
constexpr float kScrollSeconds = 1;
constexpr char kClipClear[] = "UI_Tower_Clear";
constexpr char kClipUnlock[] = "Ui_Tower_Unlock";

// Looked up at each use, and null when no such window is found, so callbacks that end later must
// check it.
Handle<KeUITrialTowerMain> OpenTower() { return KeUIManager::Instance().FindByClass<KeUITrialTowerMain>(); }

}  // namespace

// One floor: its picture and enemies until it is cleared, and its fog until it is the next.
class KeUISTrialTowerItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableTrialTowerData> data, int index, TowerStatus eStatus) {
    const int m = KeDataManager::Instance().TrialTowerMetaID;
    m_metaID = data->Id;
    // With m = 5, indexes 0 to 4 are cleared, 5 is next and 6 up are fogged. While an effect is
    // due, 5 stays fogged too, and at FX_1 the clear mark of the floor with Id 5 is held back for
    // PlayClear.
    const bool lock = index > m || (eStatus != TowerStatus::NONE && index == m);
    const bool cleared = index < m;
    // A pooled cell may have played its clips.
    m_animUnlock->Sample(kClipUnlock, 0);
    m_animClear->Sample(kClipClear, 1);
    m_goLock->SetActive(lock);
    m_goClear->SetActive(cleared && !(eStatus == TowerStatus::FX_1 && m_metaID == m));
    m_goButton->SetActive(!cleared && !lock);
    m_goSlotBG->SetActive(!cleared);

    auto& assets = KeAssetManager::Instance();
    assets.PutAssetChild(m_trEnemySlotRoot);
    m_txName->SetText(GetString(data->Name));
    KeUIUtils::SetImage(data->SlotBG, m_imgBG);
    // `data` is handed over here, so the lines below read the member.
    m_tableTrialTowerData = std::move(data);
    if (cleared) return;
    const auto& tables = KeTableManager::Instance();
    const auto lineUp = tables.BtlSet()[m_tableTrialTowerData->BtlSet];
    if (!lineUp) return;
    for (const int charId : lineUp->Char) {
      const auto icon = assets.GetAsset<KeUISIconSubChar>(EAssetType::UI, "Common/Com_Icon_CharSub", m_trEnemySlotRoot);
      // Each icon goes to the front, so a line-up of 1, 2, 3 stands as 3, 2, 1.
      icon->GetNode()->SetAsFirstSibling();
      const auto character = tables.Character()[charId];
      icon->SetIconSubChar(charId, 0, character ? character->JobType : 0);
    }
  }

  int MetaId() const { return m_metaID; }

  void PlayClear() {
    m_goClear->SetActive(true);
    KeSoundManager::PlayUI("Sound/UI/TrialTower_Clear");
    StartRoutine(KeUIUtils::CoPlayAnimation(m_animClear, kClipClear, [] {
      if (const auto tower = OpenTower()) {
        tower->UpdateStatus(TowerStatus::FX_2);
        tower->FinishClearFX();
      }
    }));
  }

  void PlayUnLock() {
    KeSoundManager::PlayUI("Sound/UI/TrialTower_RemoveFog");
    StartRoutine(KeUIUtils::CoPlayAnimation(m_animUnlock, kClipUnlock, [this] {
      // Back to NONE, so that a later Refresh does not rebuild the list and replay the effects.
      if (const auto tower = OpenTower()) tower->UpdateStatus(TowerStatus::NONE);
      m_goLock->SetActive(false);
      m_goButton->SetActive(true);
    }));
  }

 private:
  void OnBtnChallenge() {
    KeUIManager::Instance()
        .OpenBody<KeUITrialTowerPartySetting>(KeUITrialTowerPartySetting::kPath, OpenTower())
        ->Init(m_metaID);
  }

  void OnBtnReward() {
    const auto rewards = KeTableManager::Instance().RewardGroup()[m_tableTrialTowerData->RwdGrp];
    if (!rewards) return;
    const auto preview = KeUIManager::Instance().OpenPopup<KeUIRewardPreview>(KeDefine::UI_REWARD_PREVIEW, OpenTower());
    preview->InitRwd(rewards, true);
    preview->SetDescText("");
  }

  Handle<Text> m_txName;
  Handle<Image> m_imgBG;
  Handle<Node> m_trEnemySlotRoot;
  Handle<Animator> m_animUnlock;
  Handle<Animator> m_animClear;
  Handle<Node> m_goLock;
  Handle<Node> m_goClear;
  Handle<Node> m_goButton;
  Handle<Node> m_goSlotBG;
  Ref<KeTableTrialTowerData> m_tableTrialTowerData;
  int m_metaID = 0;
};

KEST_REGISTER(KeUISTrialTowerItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_imgBG, m_trEnemySlotRoot, m_animUnlock, m_animClear, m_goLock, m_goClear, m_goButton,
              m_goSlotBG);
  KEST_HANDLERS(OnBtnChallenge, OnBtnReward);
}

KEST_REGISTER(KeUITrialTowerMain, KeUIWindow) {
  KEST_FIELDS(m_goTower, m_goRank, m_tgTower, m_tgRank, m_uiRanking, m_ScTrialTowerListView);
  KEST_HANDLERS(OnBtnTabTower, OnBtnTabRanking);
}

void KeUITrialTowerMain::OnStart() { KeUIQuest::UpdateOnClose(*this); }

void KeUITrialTowerMain::OnSetupView() {
  if (m_tgTower->IsOn()) return OnBtnTabTower();
  m_tgTower->SetIsOn(true);
}

// Opening the tab always drops an effect still due, so that none plays twice.
void KeUITrialTowerMain::OnBtnTabTower() {
  // A call while the toggle is off must neither rebuild the list nor drop an effect.
  if (!m_tgTower->IsOn()) return;
  eStatus = TowerStatus::NONE;
  m_goTower->SetActive(true);
  m_goRank->SetActive(false);
  UpdateList();
}

void KeUITrialTowerMain::OnBtnTabRanking() {
  if (!m_tgRank->IsOn()) return;
  m_goTower->SetActive(false);
  m_goRank->SetActive(true);
  m_uiRanking->Init();
}

void KeUITrialTowerMain::Refresh() {
  // After a loss the status is NONE and no floor has changed, so nothing is rebuilt.
  if (eStatus != TowerStatus::NONE) UpdateList();
}

// The list runs from the highest floor shown down to the first, so that its start is the top of the tower: every
// cleared floor, the next one and two above it. While an effect is due it starts a floor lower, as it stood before
// the win, and the effect brings it up.
void KeUITrialTowerMain::UpdateList() {
  const auto& floors = KeTableManager::Instance().TrialTower();
  // Held to the floors that exist: with 5 cleared, 8 are shown, but only 6 if the table has 6.
  const int shown = std::min(KeDataManager::Instance().TrialTowerMetaID + 1 + kFloorsAhead, floors.Count());
  mTrialTowerDataList.clear();
  for (int i = 0; i < shown; ++i) mTrialTowerDataList.push_back(floors.Get(i));

  const TowerStatus status = eStatus;
  m_ScTrialTowerListView->ClearCells();
  // `shown` and `status` are copied, so a cell bound during the scroll keeps the look of this
  // rebuild although eStatus has moved on. With 8 shown, item 0 is index 7 and item 7 is index 0.
  m_ScTrialTowerListView->SetItems(shown, [this, shown, status](int item, Handle<Node> cell) {
    const int index = shown - 1 - item;
    if (const auto floor = cell->Get<KeUISTrialTowerItem>()) floor->Init(mTrialTowerDataList[index], index, status);
  });
  // Starting from item 1 takes at least two items. After the win that makes 5 cleared, item 1 is
  // index 6, the top floor shown before it.
  const bool pending = eStatus != TowerStatus::NONE && shown > 1;
  if (pending) m_ScTrialTowerListView->RefillCells(true, 1);
  if (pending) StartRoutine(PlayClearFX());
}

// Only cells from the start index up to, but not including, the end index are searched; a floor
// with no cell there is passed over silently.
template <class Action>
void KeUITrialTowerMain::ForFloor(int floorId, Action action) const {
  for (int i = m_ScTrialTowerListView->StartIndex(); i < m_ScTrialTowerListView->EndIndex(); ++i) {
    const Handle<Node> cell = m_ScTrialTowerListView->CellOf(i);
    const auto floor = cell ? cell->Get<KeUISTrialTowerItem>() : nullptr;
    if (floor && floor->MetaId() == floorId) return action(*floor);
  }
}

Routine KeUITrialTowerMain::PlayClearFX() {
  co_await Delay(kEffectPause);
  ForFloor(KeDataManager::Instance().TrialTowerMetaID, [](KeUISTrialTowerItem& floor) { floor.PlayClear(); });
}

void KeUITrialTowerMain::FinishClearFX() { StartRoutine(ScrollToNewFloor()); }

Routine KeUITrialTowerMain::ScrollToNewFloor() {
  co_await Delay(kEffectPause);
  const Handle<Node> top = m_ScTrialTowerListView->CellOf(m_ScTrialTowerListView->StartIndex());
  // One floor's height over kScrollSeconds brings up the one item held back: a height of 200 gives
  // 200 a second for 1 second. Without a height the scroll is skipped and the fog still lifts.
  const float pitch = top ? top->Size().y : 0;
  if (pitch > 0) {
    m_ScTrialTowerListView->ScrollToCell(0, pitch / kScrollSeconds);
    co_await Delay(kScrollSeconds);
  }
  // The next floor has index m, and its Id is taken to be m + 1.
  ForFloor(KeDataManager::Instance().TrialTowerMetaID + 1, [](KeUISTrialTowerItem& floor) { floor.PlayUnLock(); });
}

void OnTrialTowerBattleEnd(bool isWin) {
  const auto tower = OpenTower();
  if (!tower) return;
  // Must come before Refresh, which does nothing at NONE.
  tower->UpdateStatus(isWin ? TowerStatus::FX_1 : TowerStatus::NONE);
  tower->Refresh();
}

}  // namespace kest
