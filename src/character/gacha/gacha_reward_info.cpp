#include "character/gacha/gacha_reward_info.h"

#include "core/debug.h"
#include "core/locale/locale.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/list_view.h"
#include "items/icons/icon_reward.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/table_manager.h"
#include "ui/utils/items.h"
#include "ui/window/ui_features.h"

namespace kest {
namespace {

// The rates of every roulette are on one page.
constexpr int kRouletteHelpLink = 6000;

bool IsChinese(GameLanguage language) {
  return language == GameLanguage::ChineseSimplified || language == GameLanguage::ChineseTraditional;
}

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
  for (const int id : reward->Rwd) {
    if (const auto pool = tables.RewardRnd()[id]) AddElements(pool->Rwd);
  }
  for (const int id : reward->RwdFix) {
    if (const auto fix = tables.RewardFix()[id]) AddElements(fix->Rwd);
  }
  SetGrid();
}

void KeUIGachaRewardInfo::InitRouletteRwd(const List<Ref<KeTableRwdRouletteData>>& rwdList) {
  m_goDesc->SetActive(false);
  m_goPercentBtn->SetActive(true);
  IsRoulette = true;
  rwdDataList.clear();
  for (const auto& row : rwdList) AddElements({row->RwdElement});
  SetGrid();
}

void KeUIGachaRewardInfo::AddElements(const List<int>& ids) {
  for (const int id : ids) {
    if (const auto element = KeTableManager::Instance().RewardElement()[id]) rwdDataList.push_back(element);
  }
}

void KeUIGachaRewardInfo::SetGrid() {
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
  return item;
}

void KeUIGachaRewardInfo::OnBtnRewardRatio() {
  const auto& links = KeTableManager::Instance().HelpLink();
  const auto row = links[IsRoulette ? kRouletteHelpLink : links.GetGachaRatioId(GachaType, GachaId)];
  if (!row) return;
  const std::string& url = IsChinese(KeLocale::Current().Language) ? row->Url_zh_t : row->Url_ko;
  if (url.empty()) {
    if (!IsRoulette) KeDebug::LogError("Help Link UIButton is Null : " + GetNode()->Name());
    return;
  }
  KeUIFeatures::ShowWebPage(url);
}

}  // namespace kest
