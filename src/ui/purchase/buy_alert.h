#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "protocol/core/enums.h"
#include "ui/window/window.h"

namespace kest {

class KeUISCost;
class Text;

// Asks the player to confirm one price. Fill it right after opening KeDefine::UI_BUYALERT.
class KeUIBuyAlert : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // Without a message it asks the usual question.
  void SetText(std::string message, std::string description = {}, std::string subMessage = {});
  void SetCost(CostType type, std::int64_t value, int item = 0);
  // Runs after the popup has closed, if the player can pay. An action that captures `this` needs Guarded.
  void SetOnConfirm(std::function<void()> action) { onConfirm = std::move(action); }
  void OnBtnOk();

 protected:
  void OnSetupView() override;

 private:
  Handle<Text> txtMessage;
  Handle<Text> txtDesc;
  Handle<Text> txtSubMessage;
  Handle<KeUISCost> uiCost1;
  Handle<KeUISCost> uiCost2;
  // The price on the confirm button.
  Handle<KeUISCost> uiPrice;

  CostType costType{};
  std::int64_t costValue = 0;
  int costItem = 0;
  std::function<void()> onConfirm;
  std::string strMessage;
  std::string strDesc;
  std::string strSubMessage;
};

}  // namespace kest
