#pragma once

#include <cstdint>
#include <string>

#include "data/fwd.h"
#include "protocol/battle_guild/hunt.h"
#include "ui/window/window.h"

namespace kest {

class Layout;
class Text;

// Until the tutorial has explained them, the hunt's rewards are neither collected nor reported.
bool IsHuntRewardExplained();
// The two largest units that matter, as in "02h03m", "02m05s" and "59s".
std::string HuntDurationText(int seconds);

// What the idle hunt or a fast battle has brought. Closing it starts the hunt window's shower of rewards.
class KeUIAutoBattleReport : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(const HuntRewardRes& rewardRes, const KeUserDataChangeset& changeset);
  void Init(const FastHuntRewardRes& fastRewardRes, const KeUserDataChangeset& changeset);

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  template <class Response>
  void InitView(const Response& res, const KeUserDataChangeset& changeset);
  void ShowSales();
  void ShowVipBonus();
  void UpdateReward(const KeUserDataChangeset& changeset, std::int64_t exp);
  void OnClickDetail();
  void OnBtnOK() { Close(); }

  Handle<Text> m_txDuration;
  Handle<Text> m_txAvgTime;
  Handle<Text> m_txHuntStage;
  Handle<Text> m_txSellGold;
  Handle<Text> m_txVipHuntExp;
  Handle<Text> m_txVipHuntGold;
  Handle<Node> VipBuff;
  Handle<Layout> m_goReward;
  Handle<Node> m_goFullDesc;
  List<Ref<HuntAutoSellEquipProto>> sales;
};

struct AutoBattleSellSlot {
  Handle<Text> SellCount;
  Handle<Node> AutoGold;
  Handle<Text> GoldCount;
};

// The equipment that was sold on the way, grade by grade.
class KeUIAutoBattleSell : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(List<Ref<HuntAutoSellEquipProto>> items) { autoSellList = std::move(items); }

 protected:
  void OnSetupView() override;

 private:
  // From the first grade up.
  List<AutoBattleSellSlot> autoSellSlots;
  List<Ref<HuntAutoSellEquipProto>> autoSellList;
};

}  // namespace kest
