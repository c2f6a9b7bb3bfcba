#pragma once

#include <cstdint>

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Text;

// One match of the tournament, under the section of its round.
class KeUISGuildBattle32RecordInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<GuildWarMatchProto> match);

 private:
  // `right` is the attacking guild.
  void OnBtnShowGuildInfo(bool right);
  void OnBtnShowDetail();
  Task<> GuildMatchRoundRecordAsync();

  Handle<Text> m_txAttackName;
  Handle<Text> m_txTargetName;
  Handle<Node> m_goAttackWin;
  Handle<Node> m_goTargetWin;
  Handle<Node> m_goAttackInfo;
  Handle<Node> m_goTargetInfo;
  Handle<Node> m_goViewBtlBtn;
  Handle<Node> m_goVS;
  Ref<GuildWarMatchProto> m_RoundInfo;
};

// The matches of the tournament by round: all of them, or one guild's.
class KeUIGuildBattle32Record : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "GuildBattle32/GuildBattle32_Popup_Replay";

  // 0 for every guild.
  void Init(std::int64_t guildIdx, const List<Ref<GuildWarMatchProto>>& matches);

 private:
  Handle<Node> GetRoundRoot(GuildWarRoundType round) const;

  Handle<Node> m_trRound32Root;
  Handle<Node> m_trRound16Root;
  Handle<Node> m_trRound8Root;
  Handle<Node> m_trRound4Root;
  Handle<Node> m_trRound2Root;
  Handle<Node> m_trContent;
};

// One battle of a match, member against member.
class KeUIGuildBattle32ReplayCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(int iNum, Ref<GuildWarBattleProto> battle);

 private:
  void OnBtnPlayBattle();

  Handle<Text> m_txNum;
  Handle<Text> m_txAttackName;
  Handle<Text> m_txTargetName;
  Handle<Node> m_goAttackWin;
  Handle<Node> m_goTargetWin;
  Ref<GuildWarBattleProto> m_Info;
};

// The battles of one match, each of which can be watched again.
class KeUIGuildBattle32Replay : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "GuildBattle32/GuildBattle32_Replay";

  void Init(Ref<GuildWarMatchProto> match, const List<Ref<GuildWarBattleProto>>& battles);
  void GuildBattleReplay(int battleId) { GuildBattleReplayAsync(battleId); }

 private:
  void OnStart() override;
  void UpdateRecordInfo(const List<Ref<GuildWarBattleProto>>& battles);
  Task<> GuildBattleReplayAsync(int battleId);

  Handle<Node> m_trRecordRoot;
  Handle<Text> m_txAttackName;
  Handle<Text> m_txTargetName;
  Handle<Node> m_goEmptyText;
  std::int64_t m_iMatchId = 0;
};

}  // namespace kest
