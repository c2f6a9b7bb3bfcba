/*
 * Lets the player pick a quantity and keeps the count, the total and the holdings on screen in
 * step. Price walks the cost sections and is the base of the total, the largest count and the
 * final check. Steps from the stepper arrive in CheckCount and balance changes through
 * RefreshOnChange, and both redraw with RefreshContent. The gold variant overrides the virtual
 * methods so that a second price limits the count as well.
 */
#include "ui/purchase/buy_alert_count.h"

#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/client/text.h"
#include "ui/purchase/control_count.h"
#include "ui/purchase/cost.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"

namespace kest {
namespace {

constexpr int kTextPurchase = 2003559;
constexpr int kTextHowMany = 2000418;
constexpr int kTextLimitReached = 2003578;
constexpr int kTextCannotAffordMore = 2000385;
constexpr Color kTotalColor = Color::FromBytes(0x64, 0x40, 0x34);

}  // namespace

KEST_REGISTER(KeUIBuyAlertCount, KeUIWindow) {
  KEST_FIELDS(txtTitle, txtMessage, txtTotalCost, txtOwnAsset, txtSelectedCount, imgCostType);
  KEST_OPTIONAL_FIELDS(scCountControl);
  KEST_HANDLERS(OnBtnOk);
}

void KeUIBuyAlertCount::SetText(std::string title, std::string message) {
  strTitle = std::move(title);
  strMessage = std::move(message);
}

void KeUIBuyAlertCount::SetCost(CostType type, int unitPrice, int item) {
  SetCost(type, {{.minCount = 1, .maxCount = INT32_MAX, .costValue = unitPrice}}, item, 0);
}

void KeUIBuyAlertCount::SetCost(CostType type, List<CostSection> sections, int item, int boughtBefore) {
  costType = type;
  costSections = std::move(sections);
  costItem = item;
  baseBuyCount = std::max(boughtBefore, 0);
}

void KeUIBuyAlertCount::OnSetupView() {
  if (scCountControl) scCountControl->SetAction([this](int step) { CheckCount(step); });
  txtTitle->SetText(strTitle.empty() ? GetString(kTextPurchase) : strTitle);
  txtMessage->SetText(strMessage.empty() ? GetString(kTextHowMany) : strMessage);
  KeUIUtils::SetCostIcon(imgCostType, costType, costItem);
  // Must come before the subscription, whose callback prints and prices this count.
  buyCount = 1;
  RefreshOnChange(costType, costItem);
}

void KeUIBuyAlertCount::OnUnload() {
  SetText({}, {});
  fixedMaxBuyCount = -1;
}

void KeUIBuyAlertCount::RefreshOnChange(CostType type, int item) {
  SubscribeUntilUnload(KeUIUtils::ObserveOwnAsset(type, item), [this] { RefreshContent(); });
}

// Buys section by section, not unit by unit, so a huge count takes few rounds. Take units 1 to 2
// at 10, from 3 on at 20, one bought before, most 5 and budget 60: unit 2 costs 10, then 50 / 20
// allows two more, which gives 3 units for 50. It stops early at a number without a section or
// when the budget runs out.
KeUIBuyAlertCount::Purchase KeUIBuyAlertCount::Price(std::int64_t most, std::int64_t budget) const {
  Purchase purchase;
  while (purchase.count < most) {
    const std::int64_t number = baseBuyCount + purchase.count + 1;
    const int index = costSections.IndexWhere(
        [&](const CostSection& each) { return each.minCount <= number && number <= each.maxCount; });
    if (index < 0) break;
    // A negative price counts as zero, and a zero price skips the division by it below.
    const std::int64_t price = std::max(costSections[index].costValue, 0);
    std::int64_t units = std::min(most - purchase.count, costSections[index].maxCount - number + 1);
    if (price > 0) units = std::min(units, (budget - purchase.cost) / price);
    if (units <= 0) break;
    purchase.count += units;
    purchase.cost += units * price;
  }
  return purchase;
}

std::int64_t KeUIBuyAlertCount::PayableCount() const {
  return Price(INT32_MAX, KeDataManager::Instance().GetOwnAsset(costType, costItem)).count;
}

std::int64_t KeUIBuyAlertCount::MaxBuyCount() const {
  return std::min<std::int64_t>(PayableCount(), fixedMaxBuyCount < 0 ? INT32_MAX : fixedMaxBuyCount);
}

bool KeUIBuyAlertCount::CanPay(bool showMessage) const {
  return KeUIUtils::ReqCheckUserData(costType, costItem, Price(buyCount).cost, showMessage);
}

void KeUIBuyAlertCount::RefreshContent() {
  txtSelectedCount->SetText(ToNumberString(buyCount));
  txtOwnAsset->SetText(ToNumberString(KeDataManager::Instance().GetOwnAsset(costType, costItem)));
  ShowTotal(txtTotalCost, Price(buyCount).cost, buyCount > RedAbove());
}

void KeUIBuyAlertCount::ShowTotal(Handle<Text> label, std::int64_t total, bool isShort) {
  label->SetText(ToNumberString(total));
  label->SetColor(isShort ? kShortfallColor : kTotalColor);
}

void KeUIBuyAlertCount::CheckCount(int step) {
  const std::int64_t most = MaxBuyCount();
  if (step > 0 && buyCount >= most) {
    // The limit is given as the reason just when the present count is also payable; otherwise the
    // other message shows.
    const bool isAtLimit = fixedMaxBuyCount >= 0 && buyCount >= fixedMaxBuyCount && CanPay(false);
    return KeUIUtils::DrawLineMsg(GetString(isAtLimit ? kTextLimitReached : kTextCannotAffordMore));
  }
  const std::int64_t wanted = std::int64_t{buyCount} + step;
  // Going up stops at the maximum, so 8 plus 5 with a maximum of 10 gives 10. Going down stops at
  // 1, even when nothing is payable.
  buyCount = static_cast<int>(step > 0 ? std::min(wanted, most) : std::max<std::int64_t>(wanted, 1));
  RefreshContent();
}

void KeUIBuyAlertCount::OnBtnOk() {
  // Without a budget, Price falls short just when some unit has no section.
  if (Price(buyCount).count < buyCount) return KeUIUtils::DrawLineMsg(GetString(kTextLimitReached));
  if (!CanPay(true)) return;
  // Taken after both checks, so a refusal leaves the popup open with its action still set.
  const auto confirm = std::exchange(onConfirm, nullptr);
  const int count = buyCount;
  Close();
  if (confirm) confirm(count);
}

KEST_REGISTER(KeUIBuyAlertCountGold, KeUIBuyAlertCount) { KEST_FIELDS(txtTotalGold, txtOwnGold, goCostInfo2); }

void KeUIBuyAlertCountGold::SetCost(CostType type, int unitPrice, int item, int gold) {
  KeUIBuyAlertCount::SetCost(type, unitPrice, item);
  costGoldValue = gold;
}

void KeUIBuyAlertCountGold::OnSetupView() {
  KeUIBuyAlertCount::OnSetupView();
  goCostInfo2->SetActive(costGoldValue > 0);
  if (costGoldValue > 0) RefreshOnChange(CostType::Gold, 0);
}

std::int64_t KeUIBuyAlertCountGold::PayableCount() const {
  const std::int64_t byAsset = KeUIBuyAlertCount::PayableCount();
  // If the first asset pays for 7 and 900 gold at 200 each pays for 4, the result is 4.
  return costGoldValue > 0 ? std::min(byAsset, KeUIUtils::GetUserData(CostType::Gold) / costGoldValue) : byAsset;
}

bool KeUIBuyAlertCountGold::CanPay(bool showMessage) const {
  return KeUIBuyAlertCount::CanPay(showMessage) &&
         KeUIUtils::ReqCheckUserData(CostType::Gold, 0, TotalGold(), showMessage);
}

void KeUIBuyAlertCountGold::RefreshContent() {
  KeUIBuyAlertCount::RefreshContent();
  txtOwnGold->SetText(ToNumberString(KeUIUtils::GetUserData(CostType::Gold)));
  // Gold is coloured by its own check, and RedAbove leaves gold out for the first total, so red
  // marks the currency that falls short.
  ShowTotal(txtTotalGold, TotalGold(), !KeUIUtils::ReqCheckUserGold(TotalGold()));
}

}  // namespace kest
