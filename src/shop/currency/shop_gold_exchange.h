#pragma once

#include "engine/async/routine.h"
#include "engine/scene/component.h"
#include "engine/text/date_time.h"

namespace kest {

class KeUIVipName;
class Text;

// The gold-exchange tab of the shop: free diamonds into gold, as often a day as the VIP level allows.
class KeUISShopGoldExchange : public Component {
  KEST_COMPONENT;

 public:
  void SetGoldExchangeShop();

 protected:
  void OnEnable() override;

 private:
  void ShowVipLevel(int level);
  void ShowNextExchange(int left);
  void OnBtnBuy();
  Routine CountDownToReset();

  Handle<KeUIVipName> m_goVipLv;
  Handle<Text> m_txTryCount;
  Handle<Text> m_txGoldCount;
  Handle<Text> m_txGoldPrice;
  Handle<Text> m_txBuyCount;
  Handle<Text> m_txRefreshTimer;
  // The buy button, then the one shown in its place once none are left.
  List<Handle<Node>> m_goBuyBtn;

  int m_iGoldExchangeMaxCount = 0;
  int m_iReqDiaCount = 0;
  DateTime refreshTime;
};

}  // namespace kest
