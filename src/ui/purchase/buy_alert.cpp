/*
 * Puts one price, its texts and the holdings that pay for it into a popup, and runs a stored
 * action after the player confirms. The setters merely store their values. OnSetupView copies them
 * to the labels, so values set after it has run do not show.
 */
#include "ui/purchase/buy_alert.h"

#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/client/text.h"
#include "ui/purchase/cost.h"
#include "ui/utils/balance.h"

namespace kest {
namespace {

constexpr int kTextAskToBuy = 2003301;
constexpr int kTextFreeDiamondsFirst = 2000517;

void ShowIfAny(Handle<Text> label, std::string_view text) {
  label->SetText(text);
  label->SetActive(!text.empty());
}

}  // namespace

KEST_REGISTER(KeUIBuyAlert, KeUIWindow) {
  KEST_FIELDS(txtMessage, txtDesc, txtSubMessage, uiCost1, uiCost2, uiPrice);
  KEST_HANDLERS(OnBtnOk);
}

void KeUIBuyAlert::SetText(std::string message, std::string description, std::string subMessage) {
  strMessage = std::move(message);
  strDesc = std::move(description);
  strSubMessage = std::move(subMessage);
}

void KeUIBuyAlert::SetCost(CostType type, std::int64_t value, int item) {
  costType = type;
  costValue = value;
  costItem = item;
}

void KeUIBuyAlert::OnSetupView() {
  txtMessage->SetText(strMessage.empty() ? GetString(kTextAskToBuy) : strMessage);
  ShowIfAny(txtSubMessage, strSubMessage);
  ShowIfAny(txtDesc, costType == CostType::DiaFreeFirst ? GetString(kTextFreeDiamondsFirst) : strDesc);
  // Texts last for one setup; without a new SetText the next one falls back to the defaults.
  SetText({});

  const bool inDiamonds = costType == CostType::DiaFreeFirst || costType == CostType::DiaPaidOnly;
  uiCost1->SetActive(inDiamonds);
  // Free diamonds alone, not the total, as uiCost2 shows the paid ones.
  if (inDiamonds) uiCost1->SetAsset(CostType::DiaFreeFirst, 0, false);
  uiCost2->SetAsset(inDiamonds ? CostType::DiaPaidOnly : costType, costItem);
  uiPrice->SetCost(costType, costValue, costItem);
}

void KeUIBuyAlert::OnBtnOk() {
  Close();
  // Taken out of the member first, so it runs at most once and is dropped when the check fails.
  const auto confirm = std::exchange(onConfirm, nullptr);
  if (KeUIUtils::ReqCheckUserData(costType, costItem, costValue) && confirm) confirm();
}

}  // namespace kest
