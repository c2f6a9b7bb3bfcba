#pragma once

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "guild/explore/explore_rank.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Slider;
class Text;

// A member's row of the running raid's damage ranking.
class KeUIGuildRaidStateCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetStateInfo(int tableId, Ref<GuildRaidMemberProto> rankInfo, int index);

 private:
  Handle<Node> m_goBG;
  Handle<Node> m_goMyBG;
  Handle<Text> m_txRank;
  Handle<Text> m_txName;
  Handle<Text> m_txDamage;
  int guildRaidId = 0;
  int rankIndex = 0;
};

// Who has done how much to the running raid's boss, from the lobby's own record.
class KeUIGuildRaidState : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Guild/GuildRaid/PopUp_GuildRaidState";

  // Sorts the list it is given, by damage.
  void SetRecord(int tableId, List<Ref<GuildRaidMemberProto>> records);

 private:
  Handle<Node> myRank;
  Handle<Node> m_trRankRoot;
  Handle<Node> m_goNoList;
  int guildRaidId = 0;
  List<Ref<GuildRaidMemberProto>> memberRecords;
};

// A member's row of the last raid's record; expanded, the part of the boss's reward that her damage earned.
class KeUISGuildRaidRecordCell : public KeUISGuildShareRow {
  KEST_COMPONENT;

 public:
  void SetRankInfo(int tableId, Ref<GuildRaidMemberProto> rankInfo, int index, bool isOpen);
  void SetReward(float scoreRatio);

 private:
  void RefreshList() override;

  int guildRaidId = 0;
};

// The guild's last raid: its boss, and every member's damage and share.
class KeUIGuildRaidRecord : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Guild/GuildRaid/PopUp_GuildRaidRecord";

  void SetRecord(int tableId, List<Ref<GuildRaidMemberProto>> records);
  // Only the row at `selectIndex` is expanded.
  void RefreshRank(int selectIndex);

 private:
  Handle<Node> myRank;
  Handle<Node> m_trRankRoot;
  Handle<Node> m_goNoList;
  Handle<Text> m_txBossinfo;
  int guildRaidId = 0;
  List<Ref<GuildRaidMemberProto>> memberRecords;
};

}  // namespace kest
