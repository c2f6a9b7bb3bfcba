#pragma once

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class KeUIScView;
class LayoutGroupEffect;
class Text;
struct KeTableGuildWarData;
struct KeTableGuildWarRankRewardData;

// The reward of one placement in the tournament, or of a range of ranks in the league.
class KeUISGuildBattle32RankRwdItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetRank(int rankId);
  void SetRankEx(int rankId);

 private:
  // Null for a row without rewards.
  void SetReward(const List<int>* rwds);
  void SetRwdGuildExp(int guildExp);
  void ShowIcon(int index);

  List<Handle<Node>> m_goRankIcon;
  Handle<Text> m_txRank;
  Handle<Text> m_txNoRwd;
  Handle<Node> trRewardLayout;
};

// What each placement of the tournament and each range of the league pays, from the tables alone.
class KeUIGuildBattle32RankRwd : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "GuildBattle32/GuildBattle32_RankRwd";

 private:
  void OnSetupView() override { SetUserRank(); }
  void SetUserRank();
  void OnUpdateItem(int index, Handle<Node> cell) const;

  Handle<KeUIScView> scv;
  Handle<LayoutGroupEffect> layoutEffect;
  List<Ref<KeTableGuildWarData>> guildWarRwdList;
  List<Ref<KeTableGuildWarRankRewardData>> guildWarOtherRankRwdList;
};

}  // namespace kest
