#pragma once

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Slider;
class Text;

// A member's row of an exploration's ranking: rank, name, score and part of the score; expanded, the rewards that
// part comes to.
class KeUISExploreRankInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetRankInfo(int tableId, Ref<ExploreMemberRecordProto> rankInfo, int iIndex, bool isOpen);
  void SetReward(float scoreRatio);
  void ShowNoReward(bool active);
  void OnBtnExpand();

 private:
  Handle<Node> m_goNormal;
  Handle<Node> m_goOpened;
  Handle<Node> m_trReward;
  bool m_bOpened = false;
  int exploreId = 0;
  int rankIndex = 0;
  List<Handle<Node>> m_goBG;
  List<Handle<Node>> m_goMyBG;
  Handle<Node> m_goRwdEmpty;
  List<Handle<Text>> m_txRank;
  List<Handle<Text>> m_txName;
  List<Handle<Text>> m_txDamage;
  List<Handle<Text>> m_txPercent;
  List<Handle<Slider>> m_slPercent;
};

// Every member's part of an exploration's score.
class KeUIExploreRank : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetRank(int exploreId, List<Ref<ExploreMemberRecordProto>> records);
  // Only the row at `openIndex` is expanded; -1 for none.
  void RefreshRank(int openIndex);

 private:
  Handle<Node> m_trContent;
  Handle<Node> m_goEmpty;
  int m_iExploreId = 0;
  List<Ref<ExploreMemberRecordProto>> m_Records;
};

}  // namespace kest
