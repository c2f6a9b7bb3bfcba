/*
 * Runs the battle pass window with its reward cells, the popup that sells the premium pass and the
 * one that exchanges assets for pass points. UpdateUI finds the season in progress, joins it to
 * the player's record and fills the cells; between seasons it waits for the next one. A claim goes
 * from a cell through its action to GetRewardAsync, and the server's answer updates the shared
 * pass data. The popups get their season through Init. Requests copy the season id before they
 * wait, as passData may change meanwhile.
 */
#include "shop/pass/battle_pass.h"

#include <algorithm>
#include <cmath>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_events.h"
#include "data/shop/shop_data.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/base/saturating.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "home/bars/money_info.h"
#include "home/lobby/home.h"
#include "home/rewards/get_reward.h"
#include "items/icons/icon.h"
#include "items/icons/icon_counters.h"
#include "net/api_server.h"
#include "protocol/shop_event/pass.h"
#include "shared_rules/pass_carry.h"
#include "shop/paid/shop_pay_main.h"
#include "shop/paid/shop_purchase.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/purchase/control_count.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIAchieveMissionMain;

namespace {

constexpr char kMissionPath[] = "AchieveMission/AchieveMission_Main";
constexpr char kExchangePath[] = "Shop/PopUp_Shop_BattlePoint_Exchange";
constexpr int kTextPassCannotPay = 2000677;
constexpr int kTextAffordable = 2000406;
constexpr int kTextPassShort = 2001438;
constexpr int kTextEndsIn = 2004135;
constexpr int kTextNotYet = 2004155;
constexpr int kTextEnough = 2004156;
constexpr int kTextCarriesOn = 2004157;
constexpr int kTextNoLongerSold = 2004158;
constexpr int kTextAlreadyPremium = 2004160;
constexpr float kIconScale = 0.9f;
constexpr float kFirstLineY = -36;

// A time that cannot be parsed becomes the default DateTime instead of an error.
DateTime TimeOf(const std::string& text) { return DateTime::Parse(text).value_or(DateTime{}); }

// Group, then its fixed rows, then their elements; chances are not shown.
List<Ref<KeTableRwdElementData>> ElementsOf(int groupId) {
  List<Ref<KeTableRwdElementData>> elements;
  const auto group = Tables().RewardGroup()[groupId];
  if (!group) return elements;
  for (const int fixId : group->RwdFix) {
    const auto fix = Tables().RewardFix()[fixId];
    if (!fix) continue;
    for (const int elementId : fix->Rwd) {
      if (const auto element = Tables().RewardElement()[elementId]) elements.push_back(element);
    }
  }
  return elements;
}

Handle<Node> CreateIcon(const KeTableRwdElementData& element, Handle<Node> root, EItemIconOptions options) {
  return KeUIUtils::CreateItemIcon(element.Type, element.Par, static_cast<std::int64_t>(element.ValMin), root, options);
}

// A claimed step from the server may be anything.
bool IsNext(int step, int claimed) { return step == static_cast<std::int64_t>(claimed) + 1; }

// Equal steps keep their order in the file.
void SortBySteps(List<Ref<KeTablePassStepData>>& steps) {
  // An insertion sort: a row moves forward only past a strictly greater step, so the steps 2, 1a,
  // 1b become 1a, 1b, 2.
  for (std::size_t i = 1; i < steps.size(); ++i) {
    for (std::size_t j = i; j > 0 && steps[j]->Step < steps[j - 1]->Step; --j) std::swap(steps[j], steps[j - 1]);
  }
}

}  // namespace

KEST_REGISTER(KeUISShopItemBattlePass, KeAssetUI) {
  KEST_FIELDS(txBattlePoint, goBg, goCompleteBg, goPointComplete, goFreeRwdBg, goPremiumRwdBg, goFreeRwdClear,
              goPremiumRwdClear, goRwdHighlight, goFreeRwdNew, goPremiumRwdNew, m_trFreeRwdRoot, m_trPremiumRwdRoot,
              rtLines);
  KEST_HANDLERS(OnClickFreeReward, OnClickPremiumReward);
}

// Without a record nothing is reached, not even a step that needs 0 points.
bool KeUISShopItemBattlePass::Reached() const { return userData && userData->pass_point >= stepData->ReqPoint; }

void KeUISShopItemBattlePass::SetPassItem(Ref<KeTablePassData> pass, Ref<KeTablePassStepData> step,
                                          Ref<PassProto> user) {
  passData = pass;
  stepData = step;
  userData = user;
  const int freeStep = user ? user->free_step : 0;
  const int premiumStep = user ? user->premium_step : 0;
  const bool premium = user && user->is_premium;

  txBattlePoint->SetText(std::to_string(step->ReqPoint));
  goPointComplete->SetActive(Reached());
  goCompleteBg->SetActive(Reached());
  goBg->SetActive(!Reached());
  // Steps are claimed strictly one after the other. With 250 points, a free_step of 2 and a step 3
  // that needs 200, step 3 can be claimed; step 4 cannot, even if it needs only 220, until step 3
  // is in the record.
  enableGetFreeReward = Reached() && IsNext(step->Step, freeStep);
  enableGetPremiumReward = premium && Reached() && IsNext(step->Step, premiumStep);
  goRwdHighlight->SetActive(enableGetFreeReward || enableGetPremiumReward);
  // The order from here to SetRwd matters: the backgrounds read the state of the clear marks, and
  // SetRwd reads both the clear marks and the claim flags.
  goFreeRwdClear->SetActive(user && freeStep >= step->Step);
  goPremiumRwdClear->SetActive(user && premiumStep >= step->Step);
  goFreeRwdBg->SetActive(!goFreeRwdClear->IsActive());
  goPremiumRwdBg->SetActive(!goPremiumRwdClear->IsActive());
  goFreeRwdNew->SetActive(enableGetFreeReward);
  goPremiumRwdNew->SetActive(enableGetPremiumReward);
  SetRwd();

  // The first step's connector starts at the cell's middle.
  const bool isFirst = step->Step == 1;
  // A cell can be filled again for another step, so the lines are also set back to full scale and
  // to 0 when the step is not the first.
  for (const Handle<Node> line : rtLines->Children()) {
    line->SetScale({isFirst ? 0.5f : 1.0f, line->Scale().y});
    line->SetAnchoredPosition({line->AnchoredPosition().x, isFirst ? kFirstLineY : 0.0f});
  }
}

void KeUISShopItemBattlePass::SetRwd() {
  SetFixRwd(m_trFreeRwdRoot, stepData->FreeRwd, false);
  SetFixRwd(m_trPremiumRwdRoot, stepData->PremiumRwd, true);
}

void KeUISShopItemBattlePass::SetFixRwd(Handle<Node> trRoot, int iRwdGrpId, bool isPremiumRwd) {
  // The root may still hold the icons of an earlier fill.
  KeAssetManager::Instance().PutAssetChild(trRoot);
  const bool premium = userData && userData->is_premium;
  const bool claimed = isPremiumRwd ? goPremiumRwdClear->IsActive() : goFreeRwdClear->IsActive();
  const bool claimable = isPremiumRwd ? enableGetPremiumReward : enableGetFreeReward;
  for (const auto& element : ElementsOf(iRwdGrpId)) {
    const Handle<Node> icon = CreateIcon(*element, trRoot, EItemIconOptions::HideSubInfo);
    if (!icon) continue;
    icon->SetScale({kIconScale, kIconScale});
    const auto view = icon->Get<KeUIIcon>();
    if (!view) continue;
    // Without the premium pass every premium icon is locked, claimed or not. Otherwise an icon is
    // open when it is claimed or next in line: with 3 steps claimed and 5 reached, steps 1 to 4
    // are open and step 5 is locked.
    if (isPremiumRwd && !premium) {
      view->SetLock(true, true);
    } else {
      view->SetLock(!claimed && !claimable, false);
    }
  }
}

void KeUISShopItemBattlePass::OnClickFreeReward() {
  // The record is asked again at the click, instead of the flags from the last fill.
  if (!userData || !Reached() || !IsNext(stepData->Step, userData->free_step)) return;
  // A click claims on one track; the 0 stands for the track that is left alone.
  if (onGetRewardAction) onGetRewardAction(stepData->Step, 0, GetNode());
}

void KeUISShopItemBattlePass::OnClickPremiumReward() {
  if (!userData || !userData->is_premium || !Reached() || !IsNext(stepData->Step, userData->premium_step)) return;
  if (onGetRewardAction) onGetRewardAction(0, stepData->Step, GetNode());
}

KEST_REGISTER(KeUISShopBattlePass, KeUIWindow) {
  KEST_FIELDS(scvItem, trEmpty, txBattlePoint, goRemainTime, txRemainTime, goBuy, goExchange, goDimExchange,
              goFinalReward, m_MoneyInfo);
  KEST_HANDLERS(OnClickBuy, OnClickMission, OnClickExchange, OnClickDisableExchange, Close);
}

void KeUISShopBattlePass::OnStart() {
  KeUIWindow::OnStart();
  // This event brings a purchase into the open window, since the buy popup itself only closes.
  RefreshOn(Data().Events->PassChanged);
}

void KeUISShopBattlePass::OnSetupView() {
  m_MoneyInfo->HideAllView();
  m_MoneyInfo->goDiaTotalInfo->SetActive(true);
  UpdateUI();
}

void KeUISShopBattlePass::UpdateUI() {
  passData = Tables().Pass().Find(
      [](const auto& row) { return KeTime::GetIsInProgress(TimeOf(row->StartAt), TimeOf(row->EndAt)); });
  if (!passData) {
    trEmpty->SetActive(true);
    scvItem->GetNode()->SetActive(false);
    goRemainTime->SetActive(false);
    goFinalReward->SetActive(false);
    txBattlePoint->SetText("0");
    // The open pass moves on by itself when the next season begins.
    const DateTime now = KeTime::NowOnServerTimeZone();
    // Find goes by table order, so the seasons have to be listed by their start for this to be the
    // nearest one.
    const auto next = Tables().Pass().Find([&](const auto& row) { return TimeOf(row->StartAt) > now; });
    // UpdateUI runs at each refresh and also from the end of the routines that it starts, so the
    // old one is stopped before another begins.
    StopAllRoutines();
    if (next) StartRoutine(WaitForNextSeason(TimeOf(next->StartAt)));
    return;
  }
  goRemainTime->SetActive(true);
  // Null for a player without a record in this season: the points show as 0 and premium counts as
  // not held.
  userData = Data().ShopPass->Get(passData->Id);
  txBattlePoint->SetText(std::to_string(userData ? userData->pass_point : 0));
  listItem = Tables().PassStep().FindAll([&](const auto& row) { return row->Group == passData->Group; });
  SortBySteps(listItem);

  trEmpty->SetActive(listItem.empty());
  scvItem->GetNode()->SetActive(!listItem.empty());
  if (!listItem.empty()) {
    goFinalReward->SetActive(true);
    // The last step is not in the scroll view but in goFinalReward: of 50 steps, 49 become cells
    // and SetFinalRwd shows the 50th. This rests on the sorting above, as back() has to be the
    // highest step.
    scvItem->SetItems(listItem.Count() - 1,
                      Guarded([this](int index, Handle<Node> cell) { OnUpdateItem(index, cell); }));
    StopAllRoutines();
    StartRoutine(UpdateRemainTime());
    SetFinalRwd();
  }

  const bool premium = userData && userData->is_premium;
  goBuy->SetActive(!premium);
  // One of three buttons shows: buying without premium, the exchange with premium once
  // PointBuyStartAt is reached, and its dimmed form with premium before that.
  const bool canExchange =
      premium && KeTime::GetIsInProgress(TimeOf(passData->PointBuyStartAt), TimeOf(passData->EndAt));
  goExchange->SetActive(canExchange);
  goDimExchange->SetActive(premium && !canExchange);
}

void KeUISShopBattlePass::OnUpdateItem(int index, Handle<Node> cell) {
  const auto item = cell ? cell->Get<KeUISShopItemBattlePass>() : nullptr;
  if (!item || index >= listItem.Count()) return;
  item->SetPassItem(passData, listItem[index], userData);
  item->SetGetRewardAction(
      Guarded([this](int free, int premium, Handle<Node> from) { GetReward(free, premium, from); }));
}

void KeUISShopBattlePass::SetFinalRwd() {
  const auto item = goFinalReward->GetInChildren<KeUISShopItemBattlePass>();
  if (!item || listItem.empty()) return;
  item->SetPassItem(passData, listItem.back(), userData);
  item->SetGetRewardAction(
      Guarded([this](int free, int premium, Handle<Node> from) { GetReward(free, premium, from); }));
}

void KeUISShopBattlePass::GetReward(int freeStep, int premiumStep, Handle<Node>) {
  GetRewardAsync(freeStep, premiumStep);
}

// What was claimed is applied and shown even when the window has closed meanwhile.
Task<> KeUISShopBattlePass::GetRewardAsync(int freeStep, int premiumStep) {
  // Kept before the wait, during which the season may end and UpdateUI may set passData to the
  // next one or to null. The answer has to be booked on the season that was asked for.
  const int seasonId = passData->Id;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, PassRewardReq{.meta_id = seasonId, .free_step = freeStep, .premium_step = premiumStep});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  // The claimed steps are taken from the answer, not from the request.
  const auto record = Data().ShopPass->UpdateStep(seasonId, res->free_step, res->premium_step);
  KeUIManager& ui = KeUIManager::Instance();
  if (context.IsValid()) {
    // The cells are filled from userData, so it is replaced before they are refreshed. The final
    // reward lies outside the scroll view and needs its own call.
    userData = record;
    scvItem->RefreshCells();
    SetFinalRwd();
  }
  ui.OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST)
      ->Init(changes->GenerateRwdItems(true), EIconActiveOptions::None);
}

// On the clock that the seasons are found by, so that the next one is there when this one ends.
Routine KeUISShopBattlePass::UpdateRemainTime() {
  const DateTime end = TimeOf(passData->EndAt);
  while (true) {
    const DateTime now = KeTime::NowOnServerTimeZone();
    if (end < now) co_return UpdateUI();
    txRemainTime->SetText(GetString(kTextEndsIn) + " " + KeUIUtils::ConvertRemainDateTime(end - now));
    txRemainTime->GetNode()->Parent()->SetActive(true);
    co_await Delay(1.0);
  }
}

Routine KeUISShopBattlePass::WaitForNextSeason(DateTime startAt) {
  while (KeTime::NowOnServerTimeZone() < startAt) co_await Delay(1.0);
  // The season is looked up afresh instead of being handed over, so its start takes the same path
  // as opening the window.
  UpdateUI();
}

void KeUISShopBattlePass::OnClickBuy() {
  if (!passData) return;
  KeUIManager::Instance()
      .OpenPopup<KeUIPopupShopBattlePassPremiumBuy>(KeDefine::UI_SHOP_BATTLEPASS_PREMIUM_BUY)
      ->Init(listItem, passData);
}

void KeUISShopBattlePass::OnClickMission() { KeUIManager::Instance().OpenBody<KeUIWindow>(kMissionPath); }

void KeUISShopBattlePass::OnClickExchange() {
  if (!passData || listItem.empty()) return;
  // The points that the last step needs are the ceiling of the exchange, since no step lies beyond
  // them.
  KeUIManager::Instance()
      .OpenPopup<KeUIPopupShopBattlePointExchange>(kExchangePath)
      ->Init(passData, listItem.back()->ReqPoint, userData ? userData->pass_point : 0);
}

void KeUISShopBattlePass::OnClickDisableExchange() { KeUIUtils::DrawLineMsg(GetString(kTextNotYet)); }

KEST_REGISTER(KeUIPopupShopBattlePassPremiumBuy, KeUIWindow) {
  KEST_FIELDS(m_trAllRwdRoot, m_trFirstRwdRoot, txCost, txRemainTime);
  KEST_HANDLERS(OnClickBuy, Close);
}

void KeUIPopupShopBattlePassPremiumBuy::Init(List<Ref<KeTablePassStepData>> steps, Ref<KeTablePassData> pass) {
  stepDataList = std::move(steps);
  passData = pass;
  SetCost();
  SetAllRwd(m_trAllRwdRoot);
  SetFirstRwd(m_trFirstRwdRoot);
  StopAllRoutines();
  StartRoutine(UpdateRemainTime());
}

namespace {

std::int64_t SecondsLeftOf(const KeTablePassData& season) {
  // The cast cuts towards zero, so half a second after the end still gives 0; the popup, which
  // closes below 0, stays until a full second has passed.
  return static_cast<std::int64_t>((TimeOf(season.EndAt) - KeTime::NowOnServerTimeZone()).TotalSeconds());
}

}  // namespace

// Whoever pays sees first how long the season has left, and that a pass bought in its last day holds for the next
// season as well; once the season is over there is nothing left here to buy.
Routine KeUIPopupShopBattlePassPremiumBuy::UpdateRemainTime() {
  while (true) {
    const std::int64_t left = SecondsLeftOf(*passData);
    if (left < 0) co_return Close();
    std::string text = GetString(kTextEndsIn) + " " + KeUIUtils::ConvertRemainDateTime(TimeSpan::FromSeconds(left));
    // The note appears only near the end and says either that the purchase carries on into the
    // next season or that the pass is no longer sold.
    if (left < kPassCarriesOnWithinSeconds) text += "\n" + GetString(IsOnSale() ? kTextCarriesOn : kTextNoLongerSold);
    txRemainTime->SetText(text);
    co_await Delay(1.0);
  }
}

// The last season of the table has none to carry into.
bool KeUIPopupShopBattlePassPremiumBuy::IsOnSale() const {
  const std::int64_t left = SecondsLeftOf(*passData);
  // With at least this much time left the pass is on sale in any case; below it, only if
  // PassCarriesInto finds a season to carry into.
  return left >= kPassCarriesOnWithinSeconds || PassCarriesInto(Tables(), *passData, left);
}

void KeUIPopupShopBattlePassPremiumBuy::SetCost() {
  txCost->SetText(Format("{0} {1}", passData->Price, passData->Currency));
}

// The same item over several steps shows once, with the steps' amounts added up.
void KeUIPopupShopBattlePassPremiumBuy::SetAllRwd(Handle<Node> root) {
  allReward.clear();
  for (const auto& step : stepDataList) {
    for (const auto& element : ElementsOf(step->PremiumRwd)) {
      const auto same =
          allReward.Find([&](const auto& kept) { return kept->Type == element->Type && kept->Par == element->Par; });
      if (same) {
        same->ValMin += element->ValMin;
      } else {
        // A copy, because the amounts of later steps are added to it; adding to the table's own
        // row would change the reward for every reader, and again at each opening. With 100 on
        // step 1 and 50 on step 4, of the same Type and Par, one icon shows 150.
        allReward.push_back(Share(KeTableRwdElementData(*element)));
      }
    }
  }
  KeAssetManager::Instance().PutAssetChild(root);
  for (const auto& element : allReward) CreateIcon(*element, root, EItemIconOptions::StyleSubInfoGray);
}

void KeUIPopupShopBattlePassPremiumBuy::SetFirstRwd(Handle<Node> root) {
  // The pass window hands over its sorted list, so the front is the lowest step.
  if (stepDataList.empty()) return;
  KeAssetManager::Instance().PutAssetChild(root);
  for (const auto& element : ElementsOf(stepDataList.front()->PremiumRwd))
    CreateIcon(*element, root, EItemIconOptions::StyleSubInfoGray);
  if (passData->VipExp <= 0) return;
  const auto icon =
      KeAssetManager::Instance().GetAsset<KeUISIconVipExp>(EAssetType::UI, KeDefine::ITEM_ICON_VIPEXP, root);
  if (icon) icon->SetCount(passData->VipExp);
}

void KeUIPopupShopBattlePassPremiumBuy::OnClickBuy() {
  // Tested at the click as well, since the sale may end while the popup is open and its text
  // changes only once a second.
  if (!IsOnSale()) return KeUIUtils::DrawLineMsg(GetString(kTextNoLongerSold));
  // Bought meanwhile, or carried from the season before: there is nothing left to sell her.
  const auto held = Data().ShopPass->Get(passData->Id);
  if (held && held->is_premium) {
    KeUIUtils::DrawLineMsg(GetString(kTextAlreadyPremium));
    return Close();
  }
  // Without a failure step, a failed purchase leaves the popup open.
  KeShopPurchase::RequestPurchase(passData->Id, passData->GoogleProductID, Guarded([this] { OnBuySuccess(); }));
}

// The premium mark itself comes with the server's push, and the pass follows the data.
void KeUIPopupShopBattlePassPremiumBuy::OnBuySuccess() { Close(); }

KEST_REGISTER(KeUIPopupShopBattlePointExchange, KeUIWindow) {
  KEST_FIELDS(m_imgInfoIcon, m_txInfoCost, m_txPoint, m_txRequireCost, m_txExchangeCount, m_imgCostType,
              scCountControl);
  KEST_HANDLERS(OnBtnExchange, Close);
}

void KeUIPopupShopBattlePointExchange::Init(Ref<KeTablePassData> pass, int total, int current) {
  passData = pass;
  m_txPoint->SetText(std::to_string(pass->PassPoint));
  m_txInfoCost->SetText(std::to_string(pass->ReqCnt));
  totalPoint = total;
  currentPoint = current;
  KeUIUtils::SetCostTypeIcon(m_imgInfoIcon, pass->CostType);
  KeUIUtils::SetCostTypeIcon(m_imgCostType, pass->CostType);
}

void KeUIPopupShopBattlePointExchange::OnSetupView() {
  m_iExchangeCount = 0;
  // Without a season from Init there is no price to work out, so only the count is reset.
  if (!passData) return;
  UpdateCount();
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
}

bool KeUIPopupShopBattlePointExchange::CanPay(bool showMessage) const {
  // Widened before multiplying: a ReqCnt of 3000 times a count of 1000000 is 3000000000, more than
  // a 32-bit int holds.
  return KeUIUtils::ReqCheckUserData(passData->CostType, 0,
                                     static_cast<std::int64_t>(passData->ReqCnt) * m_iExchangeCount, showMessage);
}

void KeUIPopupShopBattlePointExchange::CheckCount(int step) {
  // Steps down need no check of points or balance; the count stops at 0.
  if (step < 1) {
    m_iExchangeCount = std::max(0, SaturatingAdd(m_iExchangeCount, step));
    return UpdateCount();
  }
  const int n = SaturatingAdd(m_iExchangeCount, step);
  const std::int64_t unit = passData->PassPoint;
  // The last unit may overshoot, but by less than its own points. With a totalPoint of 1000, a
  // currentPoint of 850 and 100 points per unit, n = 2 gives 50 and passes, while n = 3 gives 150
  // and goes to the other branch.
  if (currentPoint + unit * n - totalPoint < unit) {
    const std::int64_t price = static_cast<std::int64_t>(passData->ReqCnt) * n;
    if (KeUIUtils::ReqCheckUserData(passData->CostType, 0, price, true)) {
      m_iExchangeCount = n;
    } else {
      // The price is too high, so the count becomes the most that the balance pays: owning 700 at
      // a ReqCnt of 200 gives 3. The max keeps a ReqCnt of 0 from dividing by zero.
      m_iExchangeCount = static_cast<int>(Data().GetOwnAsset(passData->CostType) / std::max(1, passData->ReqCnt));
      KeUIUtils::DrawLineMsg(GetString(kTextPassCannotPay));
    }
  } else {
    // The units still needed, rounded up: 1000 - 850 = 150 points at 100 each give 2.
    m_iExchangeCount = static_cast<int>(
        std::ceil((static_cast<double>(totalPoint) - currentPoint) / std::max(1, passData->PassPoint)));
    KeUIUtils::DrawLineMsg(GetString(kTextEnough));
  }
  UpdateCount();
}

void KeUIPopupShopBattlePointExchange::UpdateCount() {
  m_txExchangeCount->SetText(ToNumberString(m_iExchangeCount));
  const std::int64_t price = static_cast<std::int64_t>(passData->ReqCnt) * m_iExchangeCount;
  const std::string balance = ToNumberString(Data().GetOwnAsset(passData->CostType));
  m_txRequireCost->SetText(GetString(CanPay(true) ? kTextAffordable : kTextPassShort, balance, price));
  // Here m_txPoint shows the points of the whole count, where Init set those of a single unit.
  m_txPoint->SetText(std::to_string(static_cast<std::int64_t>(passData->PassPoint) * m_iExchangeCount));
}

void KeUIPopupShopBattlePointExchange::OnBtnExchange() {
  if (m_iExchangeCount <= 0) return;
  if (!CanPay(true)) return KeUIUtils::DrawLineMsg(GetString(kTextPassCannotPay));
  // Nothing is sent yet: the alert shows the price, and its confirmation starts the request.
  const auto alert = KeUIManager::Instance().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
  if (!alert) return;
  alert->SetCost(passData->CostType, static_cast<std::int64_t>(m_iExchangeCount) * passData->ReqCnt, 0);
  alert->SetOnConfirm(Guarded([this] { ExchangePointAsync(); }));
}

Task<> KeUIPopupShopBattlePointExchange::ExchangePointAsync() {
  const int seasonId = passData->Id;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, PassPointBuyReq{.meta_id = seasonId, .buy_count = m_iExchangeCount});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->item_change_list)->Apply()->DrawPlusDeltaMessages(true);
  // The server's total replaces the old one instead of being added to it, and it is booked even
  // when the popup has closed meanwhile.
  Data().ShopPass->UpdatePoint(seasonId, res->pass_point);
  if (context.IsValid()) Close();
}

}  // namespace kest
