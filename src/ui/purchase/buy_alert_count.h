#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "protocol/core/enums.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeControlCount;
class Text;

// The price of each unit whose running number lies in the range, both ends included.
struct CostSection {
  int minCount = 0;
  int maxCount = 0;
  int costValue = 0;
};

// Lets the player choose how many to buy. Fill it right after opening KeDefine::UI_BUYALERT_COUNT.
class KeUIBuyAlertCount : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // These two hold until it closes.
  void SetText(std::string title, std::string message);
  void SetMaxBuyCount(int count) { fixedMaxBuyCount = count; }

  void SetCost(CostType type, int unitPrice, int item = 0);
  // The first unit is number `boughtBefore` + 1. One that no section prices cannot be bought.
  void SetCost(CostType type, List<CostSection> sections, int item, int boughtBefore);
  // Runs after the popup has closed. An action that captures `this` needs Guarded.
  void SetOnConfirm(std::function<void(int count)> action) { onConfirm = std::move(action); }

  void CheckCount(int step);
  void OnBtnOk();

 protected:
  void OnSetupView() override;
  void OnUnload() override;

  // How many the player's holdings pay for.
  virtual std::int64_t PayableCount() const;
  virtual bool CanPay(bool showMessage) const;
  virtual void RefreshContent();
  // Above this count the total shows red.
  virtual std::int64_t RedAbove() const { return MaxBuyCount(); }

  static void ShowTotal(Handle<Text> label, std::int64_t total, bool isShort);
  void RefreshOnChange(CostType type, int item);

  int buyCount = 1;

 private:
  struct Purchase {
    std::int64_t count = 0;
    std::int64_t cost = 0;
  };

  // As many units as the budget and the sections allow, up to `most`.
  Purchase Price(std::int64_t most, std::int64_t budget = INT64_MAX) const;
  std::int64_t MaxBuyCount() const;

  Handle<Text> txtTitle;
  Handle<Text> txtMessage;
  Handle<Text> txtTotalCost;
  Handle<Text> txtOwnAsset;
  Handle<Text> txtSelectedCount;
  Handle<Image> imgCostType;
  Handle<KeControlCount> scCountControl;

  CostType costType{};
  int costItem = 0;
  List<CostSection> costSections;
  int baseBuyCount = 0;
  // Negative for none.
  int fixedMaxBuyCount = -1;
  std::function<void(int)> onConfirm;
  std::string strTitle;
  std::string strMessage;
};

// The same with a second price in gold: KeDefine::UI_BUYALERT_COUNT_GOLD.
class KeUIBuyAlertCountGold : public KeUIBuyAlertCount {
  KEST_COMPONENT;

 public:
  // Without a price in gold its line is hidden.
  void SetCost(CostType type, int unitPrice, int item, int gold);

 protected:
  void OnSetupView() override;
  std::int64_t PayableCount() const override;
  bool CanPay(bool showMessage) const override;
  void RefreshContent() override;
  std::int64_t RedAbove() const override { return KeUIBuyAlertCount::PayableCount(); }

 private:
  std::int64_t TotalGold() const { return costGoldValue * buyCount; }

  Handle<Text> txtTotalGold;
  Handle<Text> txtOwnGold;
  Handle<Node> goCostInfo2;
  std::int64_t costGoldValue = 0;
};

}  // namespace kest
