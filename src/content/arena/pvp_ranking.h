#pragma once

#include <string>

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUIScView;
class KeUISRankItem;
class KeUISRankRwdItem;
class LayoutGroupEffect;

// The arena's ranking tab, with the player's own row apart.
class KeUISPvpRanking : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // Both clear the rows and ask again.
  void Init() { RefreshRanking(); }
  void RefreshRanking();

 private:
  Task<> RankingAsync();
  void OnUpdateRank(int index, Handle<Node> cell) const;

  Handle<KeUIScView> m_scvRank;
  Handle<KeUISRankItem> m_MyRankItem;
  Handle<LayoutGroupEffect> scvEnemyEffect;
  List<Ref<PvpRankingProto>> m_listRank;
  std::string m_strMyGuildName;
};

// What each band of ranks pays at the end of a period, the player's own band first.
class KeUISPvpRankingReward : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Pvp/Popup_RankRwd";

  void Init(int rank);
  void RefreshRanking();

 private:
  void OnUpdateRank(int index, Handle<Node> cell) const;

  Handle<KeUIScView> m_scvRank;
  Handle<KeUISRankRwdItem> m_MyRankItem;
  int m_iMyRank = 0;
  List<Ref<KeTablePvpRankData>> m_listRank;
};

}  // namespace kest
