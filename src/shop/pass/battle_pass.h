/*
 * Declares the season pass screen, the cell that stands for one of its steps, and two popups, one
 * for the premium pass and one for points. The screen holds the steps, the season and the player's
 * record, and a cell receives its own pass, step and record through SetPassItem. A claim is
 * reported by a callback carrying two step numbers, which the screen's GetReward and
 * GetRewardAsync take in the same order. Each popup is given its season through its own Init.
 */
#pragma once

#include <functional>

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

// Only handles to these types are held here, so forward declarations are enough; a source file
// that calls into one of them needs its full header.
class Image;
class KeControlCount;
class KeUIMoneyInfo;
class KeUIScView;
class Text;

// One step of the season: its free and its premium reward, each claimed in order once the points reach it.
class KeUISShopItemBattlePass : public KeAssetUI {
  KEST_COMPONENT;

 public:
  using RewardAction = std::function<void(int freeStep, int premiumStep, Handle<Node> cell)>;

  virtual void SetPassItem(Ref<KeTablePassData> pass, Ref<KeTablePassStepData> step, Ref<PassProto> user);
  // Holds one callback at a time: a later call replaces the earlier one, and a cell that was never
  // given one has an empty function, which must not be called.
  void SetGetRewardAction(RewardAction action) { onGetRewardAction = std::move(action); }

 private:
  void SetRwd();
  void SetFixRwd(Handle<Node> trRoot, int iRwdGrpId, bool isPremiumRwd);
  void OnClickFreeReward();
  void OnClickPremiumReward();
  bool Reached() const;

  Handle<Text> txBattlePoint;
  Handle<Node> goBg;
  Handle<Node> goCompleteBg;
  Handle<Node> goPointComplete;
  Handle<Node> goFreeRwdBg;
  Handle<Node> goPremiumRwdBg;
  Handle<Node> goFreeRwdClear;
  Handle<Node> goPremiumRwdClear;
  Handle<Node> goRwdHighlight;
  Handle<Node> goFreeRwdNew;
  Handle<Node> goPremiumRwdNew;
  Handle<Node> m_trFreeRwdRoot;
  Handle<Node> m_trPremiumRwdRoot;
  Handle<Node> rtLines;

  Ref<KeTablePassData> passData;
  Ref<KeTablePassStepData> stepData;
  Ref<PassProto> userData;
  RewardAction onGetRewardAction;
  // Both start as false, so a new cell begins with neither reward marked as claimable.
  bool enableGetFreeReward = false;
  bool enableGetPremiumReward = false;
};

// The season that runs: its steps, the player's points, the premium pass and the points for sale.
class KeUISShopBattlePass : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void UpdateUI();
  void Refresh() override { UpdateUI(); }
  // Empty until passData is first assigned, so callers have to test the result before they read
  // from it.
  Ref<KeTablePassData> Season() const { return passData; }

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void OnUpdateItem(int index, Handle<Node> cell);
  void SetFinalRwd();
  void GetReward(int freeStep, int premiumStep, Handle<Node> cell);
  // Takes the step numbers alone, so the cell handed to GetReward is not carried across the wait.
  Task<> GetRewardAsync(int freeStep, int premiumStep);
  Routine UpdateRemainTime();
  // Between two seasons, until the next one begins.
  Routine WaitForNextSeason(DateTime startAt);
  void OnClickBuy();
  void OnClickMission();
  void OnClickExchange();
  void OnClickDisableExchange();

  Handle<KeUIScView> scvItem;
  Handle<Node> trEmpty;
  Handle<Text> txBattlePoint;
  Handle<Node> goRemainTime;
  Handle<Text> txRemainTime;
  Handle<Node> goBuy;
  Handle<Node> goExchange;
  Handle<Node> goDimExchange;
  Handle<Node> goFinalReward;
  Handle<KeUIMoneyInfo> m_MoneyInfo;

  List<Ref<KeTablePassStepData>> listItem;
  Ref<KeTablePassData> passData;
  Ref<PassProto> userData;
};

// The premium pass of the season, bought through the store: every premium reward and what comes at once.
class KeUIPopupShopBattlePassPremiumBuy : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(List<Ref<KeTablePassStepData>> steps, Ref<KeTablePassData> pass);

 private:
  void SetCost();
  void SetAllRwd(Handle<Node> root);
  void SetFirstRwd(Handle<Node> root);
  Routine UpdateRemainTime();
  bool IsOnSale() const;
  void OnClickBuy();
  void OnBuySuccess();

  Handle<Node> m_trAllRwdRoot;
  Handle<Node> m_trFirstRwdRoot;
  Handle<Text> txCost;
  Handle<Text> txRemainTime;

  List<Ref<KeTablePassStepData>> stepDataList;
  Ref<KeTablePassData> passData;
  List<Ref<KeTableRwdElementData>> allReward;
};

// Pass points for a currency, never many more than the last step needs.
class KeUIPopupShopBattlePointExchange : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // Has to run before the count means anything: by default passData is empty and both point
  // figures are 0.
  void Init(Ref<KeTablePassData> pass, int total, int current);
  void CheckCount(int step);
  int Count() const { return m_iExchangeCount; }

 protected:
  void OnSetupView() override;

 private:
  void UpdateCount();
  void OnBtnExchange();
  Task<> ExchangePointAsync();
  bool CanPay(bool showMessage) const;

  Handle<Image> m_imgInfoIcon;
  Handle<Text> m_txInfoCost;
  Handle<Text> m_txPoint;
  Handle<Text> m_txRequireCost;
  Handle<Text> m_txExchangeCount;
  Handle<Image> m_imgCostType;
  Handle<KeControlCount> scCountControl;

  int m_iExchangeCount = 0;
  Ref<KeTablePassData> passData;
  int totalPoint = 0;
  int currentPoint = 0;
};

}  // namespace kest
