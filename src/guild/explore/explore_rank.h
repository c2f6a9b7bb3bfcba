#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
class KeUISGuildShareRow : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void ShowNoReward(bool active);
  void ShowName(const std::string& name);
  // Her own row when she has no part in the list: no rank, nothing scored, nothing to share.
  void ShowNoRecord();
  void OnBtnExpand();

 protected:
  // The list that holds the row, drawn again with it opened or closed. A row on its own has none.
  virtual void RefreshList() {}
  // Puts back the reward icons shown and, when the table has the row, lets `addIcons` add the new ones.
  void ShowReward(bool hasRow, const std::function<void(Handle<Node>)>& addIcons);
  // Rank, name, points and share, her own row marked; expanded, the row is taller and shows the reward.
  void ShowShare(int index, const std::string& userName, std::int64_t points, float ratio, bool mine, bool isOpen);

  Handle<Node> m_goNormal;
  Handle<Node> m_goOpened;
  Handle<Node> m_trReward;
  bool m_bOpened = false;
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

class KeUISExploreRankInfo : public KeUISGuildShareRow {
  KEST_COMPONENT;

 public:
  void SetRankInfo(int tableId, Ref<ExploreMemberRecordProto> rankInfo, int iIndex, bool isOpen);
  void SetReward(float scoreRatio);

 private:
  void RefreshList() override;

  int exploreId = 0;
};

// Every member's part of an exploration's score, best first, with her own row pinned below the list.
class KeUIExploreRank : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetRank(int tableId, List<Ref<ExploreMemberRecordProto>> records);
  // Only the row at `openIndex` is expanded; -1 for none.
  void RefreshRank(int openIndex);

 private:
  Handle<Node> myRank;
  Handle<Node> m_trRankRoot;
  Handle<Node> m_goNoList;
  int exploreId = 0;
  List<Ref<ExploreMemberRecordProto>> rankRecords;
};

}  // namespace kest
