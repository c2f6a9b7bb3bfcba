// The player's guild, its raid and the tournament. The login fills none of this: the guild's screens ask for it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/async/observable.h"
#include "engine/base/enum.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"

namespace kest {

// The values are the ids of the labels.
enum class EGuildMemberOrderBy { Grade = 2004084, BattlePoint = 2002103, Contribute = 2000810, Time = 2000676 };
KEST_ENUM(EGuildMemberOrderBy, Grade, BattlePoint, Contribute, Time);

enum class EGuildBattleRoundGroup { All, GroupA, GroupB, GroupC, GroupD };
KEST_ENUM(EGuildBattleRoundGroup, All, GroupA, GroupB, GroupC, GroupD);

class KeGuildData {
 public:
  // No record resets everything but the order. Screens go through KeDataManager::UpdateGuild.
  void Update(Ref<GuildProto> proto);

  // 0 without a guild.
  ReactiveProperty<std::int64_t> Idx;
  ReactiveProperty<std::string> Name;
  ReactiveProperty<int> Lv;
  ReactiveProperty<int> Exp;
  ReactiveProperty<int> Point;
  ReactiveProperty<int> Crystal;
  ReactiveProperty<int> MemberCount;
  ReactiveProperty<int> MaxMemberCount;
  ReactiveProperty<std::int64_t> LeaderIdx;
  ReactiveProperty<std::string> LeaderName;
  ReactiveProperty<int> LeaderPortraitId;
  ReactiveProperty<bool> AutoJoin;
  ReactiveProperty<int> Concept;
  // Whether joining takes a battle point, and which.
  ReactiveProperty<bool> IsCondBp;
  ReactiveProperty<std::int64_t> CondBp;
  ReactiveProperty<std::string> Notice;
  ReactiveProperty<std::string> Introduce;
  ReactiveProperty<EGuildMemberOrderBy> OrderBy{EGuildMemberOrderBy::Grade};
};

class KeGuildRaidData {
 public:
  void Updata(Ref<GuildRaidProto> raid);
  void SetCanReward(bool canReward) { CanReward = canReward; }
  void SetRewardPoint(int point) { RaidPoint = point; }
  void SetResult(const List<Ref<BattleStartProto>>& battles);

  // Null while no raid runs.
  Ref<GuildRaidProto> RaidData;
  // On the base zone.
  DateTime RaidEndAt;
  bool CanReward = false;
  // The last run: the battles still to be played back, all of them, and its points.
  List<Ref<BattleStartProto>> ListBattelStart;
  List<Ref<BattleStartProto>> ListForRaidResult;
  int RaidPoint = 0;
  // Seconds until the battle may be skipped.
  int SkipTimer = 0;
};

class KeGuildWarData {
 public:
  void Update(Ref<GuildWarInfoRes> res);

  ReactiveProperty<GuildWarRoundType> CurrentRoundType;
  ReactiveProperty<GuildWarRoundType> NextRoundType;
  // On the server's zone.
  ReactiveProperty<DateTime> NextRoundTime;
  ReactiveProperty<std::int64_t> TurnIdx;
};

// One match of the tournament, as it stood when this was made.
struct KeGuildWarMatchInfo {
  KeGuildWarMatchInfo() = default;
  explicit KeGuildWarMatchInfo(Ref<GuildWarMatchProto> match);

  // The quarter of the bracket that holds a match of the first three rounds.
  EGuildBattleRoundGroup BattleRoundGroup() const;

  std::int64_t MatchIdx = 0;
  GuildWarRoundType RoundType{};
  // From 1.
  int MatchSlot = 0;
  std::int64_t AttackGuildIdx = 0;
  std::string AttackGuildName;
  int AttackGuildPortraitId = 0;
  std::int64_t DefenseGuildIdx = 0;
  std::string DefenseGuildName;
  int DefenseGuildPortraitId = 0;
  BattleResult MatchResult{};
  bool IsMyGuildBattle = false;
  EGuildBattleRoundGroup RoundGroup{};
};

}  // namespace kest
