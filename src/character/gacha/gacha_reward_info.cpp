/*
 * Flattens reward tables into a list of elements with a chance for each, and shows that list in a
 * scrolling grid. Both entry points empty and refill the same two lists and then call SetGrid,
 * which sets the grid up on first use and rewinds it afterwards. The grid calls back for a cell by
 * index, so the lists have to be complete before SetGrid runs. The ratio button touches no data:
 * it flips a flag and refreshes the cells.
 */
#include "character/gacha/gacha_reward_info.h"

#include <numeric>

#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/list_view.h"
#include "items/icons/icon_reward.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

// The share of entry `index` among all the weights; 0 when they add up to nothing.
double ShareOf(const List<int>& weights, int index) {
  // Summing from 0.0 keeps the total in double, so large int weights cannot overflow it. Negative
  // weights count as 0: {6, -2, 4} totals 10, and entry 0 gets 0.6.
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0,
                                       [](double sum, int weight) { return sum + std::max(weight, 0); });
  return total > 0 && weights.HasIndex(index) ? std::max(weights[index], 0) / total : 0;
}

// Up to two decimals, without trailing zeros: "60%", "11.67%", "0.5%".
std::string RateText(double chance) { return Format("{0:0.##}%", chance * 100); }

}  // namespace

KEST_REGISTER(KeUIGachaRewardInfo, KeUIWindow) {
  KEST_FIELDS(m_goDesc, m_goPercentBtn, gridView);
  KEST_HANDLERS(OnBtnRewardRatio, Close);
}

void KeUIGachaRewardInfo::InitRwd(Ref<KeTableRwdGrpData> reward, kest::GachaType gachaType, int gachaId) {
  m_goDesc->SetActive(true);
  m_goPercentBtn->SetActive(true);
  IsRoulette = false;
  GachaType = gachaType;
  GachaId = gachaId;
  const KeTableSet& tables = KeTableManager::Instance();
  rwdDataList.clear();
  rwdChances.clear();
  showRates = false;
  for (int i = 0; i < reward->Rwd.Count(); ++i) AddPool(reward->Rwd[i], ShareOf(reward->Pro, i));
  // Fixed rewards are certain, so they go in at chance 1, which RateText writes as "100%".
  for (const int id : reward->RwdFix) {
    if (const auto fix = tables.RewardFix()[id]) AddElements(fix->Rwd, 1);
  }
  SetGrid();
}

void KeUIGachaRewardInfo::InitRouletteRwd(const List<Ref<KeTableRwdRouletteData>>& rwdList) {
  m_goDesc->SetActive(false);
  m_goPercentBtn->SetActive(true);
  IsRoulette = true;
  rwdDataList.clear();
  rwdChances.clear();
  showRates = false;
  List<int> weights;
  for (const auto& row : rwdList) weights.push_back(row->Pro);
  // A roulette has one level of weights, so the share is the final chance: {1, 3} gives 0.25 and
  // 0.75.
  for (int i = 0; i < rwdList.Count(); ++i) AddElements({rwdList[i]->RwdElement}, ShareOf(weights, i));
  SetGrid();
}

void KeUIGachaRewardInfo::AddPool(int poolId, double chance) {
  const auto pool = KeTableManager::Instance().RewardRnd()[poolId];
  if (!pool) return;
  // The chance of reaching the pool times the share inside it: a pool drawn at 0.7 with weights
  // {1, 3} gives its first element 0.7 * 0.25 = 0.175, shown as "17.5%".
  for (int i = 0; i < pool->Rwd.Count(); ++i) AddElements({pool->Rwd[i]}, chance * ShareOf(pool->Pro, i));
}

void KeUIGachaRewardInfo::AddElements(const List<int>& ids, double chance) {
  for (const int id : ids) {
    const auto element = KeTableManager::Instance().RewardElement()[id];
    // Skipping before either push keeps rwdDataList and rwdChances the same length, so one index
    // serves both. The remaining chances are not scaled up to make good the gap.
    if (!element) continue;
    rwdDataList.push_back(element);
    rwdChances.push_back(chance);
  }
}

void KeUIGachaRewardInfo::SetGrid() {
  // The callback is handed over once per window; later calls change just the count, position and
  // contents.
  if (!bInit) {
    gridView->Init(rwdDataList.Count(), [this](int index) { return OnGetItemByRowColumn(index); });
    bInit = true;
    return;
  }
  // A popup used before shows the new gacha from its first reward.
  gridView->SetCount(rwdDataList.Count());
  gridView->MoveTo(0);
  gridView->RefreshItems();
}

Handle<Node> KeUIGachaRewardInfo::OnGetItemByRowColumn(int itemIndex) {
  if (!rwdDataList.HasIndex(itemIndex)) return nullptr;
  const auto& element = rwdDataList[itemIndex];
  const Handle<Node> item = gridView->NewItem();
  const auto icon = item->Get<KeUISIconReward>();
  const Handle<Node> shown =
      icon->SetRewardIcon(element->Type, element->Par, element->ValMin, EItemIconOptions::StyleSubInfoRed);
  KeUIUtils::SetIconActiveOptions(shown, element->Type, EIconActiveOptions::ShowName | EIconActiveOptions::ShowCount);
  if (const Handle<Node> rate = item->Find("Rate")) {
    // Over the icon, which was just put in.
    rate->SetAsLastSibling();
    rate->SetActive(showRates);
    if (const auto text = rate->Get<Text>(); text && rwdChances.HasIndex(itemIndex)) {
      text->SetText(RateText(rwdChances[itemIndex]));
    }
  }
  return item;
}

// The chances come from the same tables that the server draws by, so they are shown here rather than on a page.
void KeUIGachaRewardInfo::OnBtnRewardRatio() {
  showRates = !showRates;
  gridView->RefreshItems();
}

}  // namespace kest
