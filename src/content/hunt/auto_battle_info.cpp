/*
 * Shows what the current hunt stage and its boss can drop, on two tabs. Init redraws the window
 * for the tab in iTabIndex, and both tab buttons just change that index and run it again. The
 * stage row supplies a drop id for each tab; ShowDropChances lists the rewards with their chances,
 * and the boss tab adds the fixed rewards of the same drop row.
 */
#include "content/hunt/auto_battle_info.h"

#include <numeric>

#include "assets/asset_manager.h"
#include "core/utils/transform_utils.h"
#include "data/data_manager.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/rewards/reward_preview.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

constexpr int kTextHuntLimit = 9010137;

}  // namespace

void ShowDropChances(int stgDropId, Handle<Node> root) {
  // The old cells go first, so an unknown drop id leaves an empty list and not the previous one.
  KeAssetManager::Instance().PutAssetChild(root);
  const auto drop = KeTableManager::Instance().StgDrop()[stgDropId];
  if (!drop) return;
  // The values in Pro are weights, not percentages: weights of 1 and 3 show as 25 and 75. Starting
  // from 0.f keeps the sum and the division in floating point. A reward without a weight, or a sum
  // of zero, shows 0.
  const float sum = std::accumulate(drop->Pro.begin(), drop->Pro.end(), 0.f);
  for (int i = 0; i < drop->Rwd.Count(); ++i) {
    const float percent = sum > 0 && drop->Pro.HasIndex(i) ? drop->Pro[i] / sum * 100 : 0;
    KeUIUtils::CreateItemCell<KeUIPreRwdCell>(root, KeUIPreRwdCell::kPath)->SetItemCell(drop->Rwd[i], percent);
  }
}

KEST_REGISTER(KeUIAutoBattleInfo, KeUIWindow) {
  KEST_FIELDS(goAutoBattle, goBossBattle, trAutoBattleIcons, trBossBattleIcons, trBossBattleFixed, trBtnTabAuto,
              trBtnTabBoss, txHuntLimit);
  KEST_HANDLERS(OnBtnAuto, OnBtnBoss);
}

void KeUIAutoBattleInfo::Init() {
  // The hunt stops filling at its limit, which she learns before it bites.
  txHuntLimit->SetText(GetString(kTextHuntLimit, KeTableManager::Instance().GameConstant()->AloneHuntMinuteMax / 60));
  // The limit text and the tabs are set before the stage is looked up, so they are right even when
  // the stage has no row.
  goAutoBattle->SetActive(iTabIndex == Tab::Hunt);
  goBossBattle->SetActive(iTabIndex == Tab::Boss);
  UpdateBtnState();
  const auto stage = KeTableManager::Instance().Hunt()[KeDataManager::ClearHuntID()];
  if (!stage) return;
  if (iTabIndex == Tab::Hunt) return ShowDropChances(stage->PreRwd, trAutoBattleIcons);
  ShowDropChances(stage->BossPreRwd, trBossBattleIcons);
  ShowFixedRewards(stage->BossPreRwd);
}

// The ids are followed through three tables: the drop row names fixed rewards, each of these names
// elements, and an element holds the type and parameter of one icon. An id without a row is
// skipped and the rest still show.
void KeUIAutoBattleInfo::ShowFixedRewards(int stgDropId) {
  const KeTableManager& tables = KeTableManager::Instance();
  KeAssetManager::Instance().PutAssetChild(trBossBattleFixed);
  const auto drop = tables.StgDrop()[stgDropId];
  if (!drop) return;
  for (const int fixId : drop->RwdFix) {
    const auto fix = tables.RewardFix()[fixId];
    if (!fix) continue;
    for (const int elementId : fix->Rwd) {
      const auto element = tables.RewardElement()[elementId];
      if (!element) continue;
      KeUIUtils::CreateItemIcon(element->Type, element->Par, -1, trBossBattleFixed, EItemIconOptions::StyleSubInfoRed);
    }
  }
}

void KeUIAutoBattleInfo::UpdateBtnState() {
  // The mark is found by its name, so the node under each tab button must stay called "Check".
  KeTransformUtils::FindDeepChild(trBtnTabAuto, "Check")->SetActive(iTabIndex == Tab::Hunt);
  KeTransformUtils::FindDeepChild(trBtnTabBoss, "Check")->SetActive(iTabIndex == Tab::Boss);
}

void KeUIAutoBattleInfo::OnBtnAuto() {
  // The tab has to change before Init, which reads it to choose the lists.
  iTabIndex = Tab::Hunt;
  Init();
}

void KeUIAutoBattleInfo::OnBtnBoss() {
  iTabIndex = Tab::Boss;
  Init();
}

}  // namespace kest
