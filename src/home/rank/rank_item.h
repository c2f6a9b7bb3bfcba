#pragma once

#include <cstdint>
#include <string>

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

class KeUISIconUser;
class Text;

// A row of a ranking: the job ranking's, the arena's and the trial tower's. A tap on someone else's portrait shows
// their profile with the party of this list. Her own row is framed, pinned above the list and at its place in it.
class KeUISRankItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetRank(const JobRankingProto& row);
  void SetRank(const PvpRankingProto& row);
  void SetRank(const TrialTowerRankingProto& row);
  void SetMyRank(int rank, PartyType type, const std::string& guildName);
  // Her own row of the tower's ranking: the highest floor that she has cleared.
  void SetMyTrialRank(int rank);
  void SetRank(std::int64_t idx, const std::string& userName, int rank, int portraitId, int lv,
               const std::string& guildName, std::int64_t battlePoint);
  void SetTrialRank(std::int64_t idx, const std::string& userName, int rank, int portraitId, int lv, int metaId);
  void OnBtnPortrait();

 private:
  void SetCommon(std::int64_t idx, const std::string& userName, int rank, int portraitId, int lv);
  Task<> UserProfileInfoAsync(std::int64_t userIdx);

  Handle<Node> m_trIconChar;
  List<Handle<Node>> m_goRankIcon;
  Handle<Text> m_txLv;
  Handle<Text> m_txName;
  Handle<Text> m_txGuild;
  Handle<Text> m_txInfoRank;
  Handle<Text> m_txRank;
  Handle<Text> m_txBattlePoint;
  Handle<KeUISIconUser> m_uiCharIcon;
  Handle<Node> m_goMine;
  PartyType partyType{};
  std::int64_t user_idx = 0;
};

// A band of ranks of the arena and the rewards that it pays.
class KeUISRankRwdItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetRank(int rank);
  void SetRank(const KeTablePvpRankData& row);
  void SetMyRank(int rank) { SetRank(rank); }
  void SetReward(const List<int>& rwds);

 private:
  List<Handle<Node>> m_goRankIcon;
  Handle<Text> m_txRankAlone;
  Handle<Text> m_txRankRange;
  Handle<Node> trRewardLayout;
};

}  // namespace kest
