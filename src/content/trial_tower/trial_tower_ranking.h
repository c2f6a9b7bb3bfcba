#pragma once

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

class KeUIScView;
class KeUISRankItem;
class LayoutGroupEffect;

// The tower's ranking: the highest floors that the players have reached, with her own row pinned above.
class KeUISTrialTowerRanking : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // Both clear the rows and ask again.
  void Init() { RefreshRanking(); }
  void RefreshRanking();

 private:
  Task<> RankingAsync();
  void OnUpdateRank(int index, Handle<Node> cell) const;

  void SetMyRank() const;

  Handle<KeUIScView> m_scvRank;
  Handle<KeUISRankItem> m_MyRankItem;
  Handle<LayoutGroupEffect> scvEnemyEffect;
  List<Ref<TrialTowerRankingProto>> m_listRank;
};

}  // namespace kest
