#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

class KeUISIconUser;
class Text;

// One guild of the search results or of the player's own application; the info popup shows a guild with it too.
class KeUISGuildJoinItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetGuildJoinItem(Ref<GuildProto> guild);
  void SetGuild();
  void ShowCancelButton(bool show);

  void OnBtnGuildApply();
  void OnBtnGuildApplyCancel();

 private:
  Task<> GuildApplyCancelAsync(std::int64_t guildIdx);

  Handle<Node> m_trIconChar;
  Handle<Node> m_goCancelButton;
  Handle<Text> m_txGuildName;
  Handle<Text> m_txGuildId;
  Handle<Text> m_txReaderName;
  Handle<Text> m_txGuildLv;
  Handle<Text> m_txGulidMembarCnt;
  Handle<Text> m_txGulidConcept;
  Handle<Text> m_txGulidJoinRule;
  Handle<Text> m_txGulidIntroduce;
  Handle<KeUISIconUser> m_uiCharIcon;
  Ref<GuildProto> m_GuildInfo;
  bool isJoinItem = false;
};

// A guild of a ranking, of the recommended list, or the player's own above the ranking.
class KeUISGuildRankItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetMyGuildRank(int rank, int score);
  void SetGuildRank(Ref<GuildRankingProto> row, bool isGuildWar);
  void SetGuildJoinItem(Ref<GuildProto> guild);
  void SetRank(int rank);

  void OnBtnGuildApply();

 private:
  void SetLeader(int portraitId, std::int64_t leaderIdx);
  void ShowCaption(bool isScore);
  // Framed when the row is her own guild's, in the list as in the row pinned above it.
  void ShowMine(std::int64_t guildIdx);
  // Only a recommended guild opens on a tap, for one who is in no guild; the other rows take no press.
  void SetPressable();

  Handle<Node> m_trIconChar;
  Handle<Text> m_txGuildName;
  Handle<Text> m_txGuildId;
  Handle<Text> m_txReaderName;
  Handle<Text> m_txGuildLv;
  Handle<Text> m_txGulidMembarCnt;
  Handle<Text> m_txGulidConcept;
  Handle<Text> m_txGuildRank;
  Handle<Text> m_txGuildRankIcon;
  Handle<Node> m_goGuildInfoText;
  Handle<Node> m_goMine;
  List<Handle<Node>> m_goRankIcon;
  Ref<GuildRankingProto> m_RankGuildInfo;
  Handle<KeUISIconUser> m_uiCharIcon;
  Ref<GuildProto> m_GuildInfo;
  bool isJoinItem = false;
};

}  // namespace kest
