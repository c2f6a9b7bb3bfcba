#pragma once

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class Text;
struct KeTableShopTriggerData;

// What the popup and the shop's tab show of an offer.
struct KeTriggerOfferTexts {
  Handle<Text> m_txSubTitle;
  Handle<Text> m_txDesc;
  Handle<Text> m_txPrice;
  Handle<Text> m_txRemainTime;
  Handle<Node> m_trRwdRoot;

  // Null, with nothing shown, for an offer that the table lacks.
  Ref<KeTableShopTriggerData> Fill(const ShopTriggerProto& offer) const;
};

// The end of an offer, on the server's clock.
DateTime TimeLimitOf(const ShopTriggerProto& offer);
// The presented offer is over: the lobby's badge goes.
void ResetShopTriggerHome();

// The trigger tab of the paid shop, with the presented offer.
class KeUISShopTrigger : public Component {
  KEST_COMPONENT;

 public:
  void SetShopTriggerShop();

 private:
  Routine UpdateTimer();
  void OnBtnItem();
  void OnClickPolicy();

  KeTriggerOfferTexts texts;
  Handle<Button> m_btnBuy;
  DateTime timeLimit;
  Ref<KeTableShopTriggerData> triggerData;
};

// The offer that pops up when a battle ends ("Shop/PopUp_Shop_Trigger"). Opened by itself, it shows the presented one.
class KeUIPopupShopTrigger : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetShopTriggerItem(Ref<ShopTriggerProto> trigger);

 protected:
  void OnSetupView() override;

 private:
  Routine UpdateTimer();
  void OnBtnItem();
  void OnClickPolicy();

  KeTriggerOfferTexts texts;
  Ref<ShopTriggerProto> given;
  DateTime timeLimit;
  Ref<KeTableShopTriggerData> triggerData;
};

}  // namespace kest
