#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeBattleManager;
class Text;

// Announces the rank the player has just climbed to, with her card beside the one of the player she beat.
class KeUIPvpRankChange : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Pvp/Pvp_Rank_Effect";

  void Init(Handle<KeBattleManager> manager, Ref<PvpResultProto> result);

 private:
  Handle<Node> PvpRankMine;
  Handle<Node> PvpRankEnemy;
  // Medals of the first three ranks, then the look of any other.
  List<Handle<Node>> RankIcons;
  Handle<Text> RankTxt;
};

}  // namespace kest
