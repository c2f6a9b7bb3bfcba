#pragma once

#include <cstdint>

#include "assets/asset.h"
#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeUISBattlePartyInfo;
class KeUIScView;
class KeUISPvpRanking;
class LayoutGroupEffect;
class Text;
class Toggle;

// Opens the battle fought just now above `parent`, whose request it was. The change set has been applied. `onEnd`
// runs at the result: the lobby's match drawn again.
void OpenPvpBattle(Handle<KeUIWindow> parent, Ref<PvpBattleStartRes> res, Ref<KeUserDataChangeset> changes,
                   Ref<PvpRankingProto> enemy, std::function<void()> onEnd);

// The player's side of the arena: her rank, her arena party, and the reward of the last period.
class KeUISPvpMyInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // `keepState` leaves the panel as open or closed as it was.
  void Init(Handle<KeUIWindow> owner, int rank, int prevRank, bool prevReward, bool keepState);
  void UpdatePartySlot();

 private:
  void OnEnable() override;
  void ShowReward(int prevRank, bool prevReward);
  Routine CountDown();
  void OnBtnReward();
  Task<> RewardCollectAsync();

  Handle<Text> m_txRanking;
  Handle<Text> m_txBattlePoint;
  Handle<Text> m_txRewardTime;
  Handle<Node> trAllyLayout;
  Handle<Node> trRewardLayout;
  Handle<Toggle> tglMyInfo;
  Handle<Button> btnReward;
  Handle<Node> capNoReward;
  List<Handle<KeUISBattlePartyInfo>> allySlots;
  Handle<KeUIWindow> m_Owner;
};

// The arena: opponents to attack, and the ranking.
class KeUIPvpMain : public KeUIWindow {
  KEST_COMPONENT;
  // The part that tells it the period has turned.
  friend class KeUISPvpMyInfo;
  static LookupKey<KeUIPvpMain> PartKey() { return {}; }

 public:
  static constexpr char kPath[] = "Pvp/Pvp_Main";

  // Empties the opponents and asks again. Only the refresh button keeps the panel as it was.
  void UpdatePvpMatchInfo(bool isButton);
  // For a fight started from here: the match drawn again at its result, while the lobby is open.
  std::function<void()> MatchAction();
  // The arena party has changed.
  void Refresh() override;

 private:
  void OnStart() override;
  void OnSetupView() override;
  Task<> MatchInfoAsync(bool isButton);
  void OnUpdateEnemy(int index, Handle<Node> cell);
  void OnBtnTabPvp();
  void OnBtnTabRanking();
  void OnBtnTabPvpPointShop();
  void OnBtnMatchRefresh();
  void OnBtnPvpTiketRefill();
  void OnBtnPvpRangkingRwd();
  void OnBtnPvpRecord();

  Handle<Node> m_goPvpMainRoot;
  Handle<Node> m_goPvpRankingRoot;
  Handle<KeUISPvpMyInfo> m_uiMyInfo;
  Handle<KeUISPvpRanking> m_uiRanking;
  Handle<Text> m_txPvpTicket;
  Handle<KeUIScView> m_scvEnemy;
  Handle<LayoutGroupEffect> scvEnemyEffect;
  Handle<Toggle> m_tgPvp;
  Handle<Toggle> m_tgRank;
  Handle<Text> m_txTitle;
  int m_rank = 0;
  List<Ref<PvpRankingProto>> m_listEnemy;
};

}  // namespace kest
