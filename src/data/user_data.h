#pragma once

#include <cstdint>
#include <string>

#include "engine/async/observable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"
#include "shared_rules/daily_tickets.h"

namespace kest {

// The player's account for one login. Times are on the server's zone unless they say otherwise.
class KeUserData {
 public:
  KeUserData(Ref<UserProto> info, Ref<UserAlbaProto> albaInfo, const List<Ref<TokenProto>>& tokens);

  bool IsGuildMember() const { return GuildIdx.Value() != 0; }
  bool IsGuildStaff() const;
  // Whether the idle hunt's reward may be collected again.
  bool IsGetHuntReward() const;
  // The count of that kind of ticket; null for a kind that is not counted.
  ReactiveProperty<int>* Ticket(TokenType type);

  void SetEquipSlotId(int id) { EquipSlotId = id; }
  void SetMainJobType(JobType type) { MainJobType = type; }
  // Her outfit is her look: a new one is a change of a character's, and a portrait of the old look follows it.
  void SetAvatarId(int id);
  void SetAlbaAdWatchCount(int count) { AlbaAdWatchCount = count; }
  void SetAlbaLastAdAt(std::int64_t unixSeconds);
  void SetGuildMemberData(Ref<GuildMemberProto> member);
  void SetLastGuildWarWinRoundType(GuildWarRoundType round) { LastGuildWarWinRoundType = round; }
  void SetLastGuildLandWarGrade(int grade) { LastGuildLandWarGrade = grade; }

  std::int64_t UserIdx = 0;
  ReactiveProperty<std::string> Name;
  ReactiveProperty<std::string> DaughterName;
  ReactiveProperty<std::string> Introduce;
  ReactiveProperty<int> HomeCharId;
  ReactiveProperty<int> PortraitId;
  ReactiveProperty<int> AvatarId;
  JobType MainJobType{};

  ReactiveProperty<int> Lv;
  ReactiveProperty<std::int64_t> Exp;
  // Follows the level.
  AgeType AgeTypeVar{};
  ReactiveProperty<int> VipLv;
  ReactiveProperty<int> VipExp;

  ReactiveProperty<int> DiaPaid;
  ReactiveProperty<int> DiaFree;
  const ReactiveProperty<int>& DiaTotal = m_diaTotal;
  ReactiveProperty<std::int64_t> GoldPaid;
  ReactiveProperty<std::int64_t> GoldFree;
  const ReactiveProperty<std::int64_t>& GoldTotal = m_goldTotal;

  ReactiveProperty<int> BossTicket;
  ReactiveProperty<int> PvpTicket;
  ReactiveProperty<int> PartyRaidTicket;
  ReactiveProperty<int> AttributeTicket;
  ReactiveProperty<int> FastHuntCount;
  ReactiveProperty<int> GoldBuy;
  ReactiveProperty<int> DefenseWarCount;

  // The row that gives the size of the equipment inventory.
  int EquipSlotId = 0;
  ReactiveProperty<int> ClearHuntId;
  // What ClearHuntId was when the last boss battle began.
  ReactiveProperty<int> CachedClearHuntId;
  ReactiveProperty<int> ClearPartyRaidId;
  ReactiveProperty<DateTime> LastHuntRewardAt;
  ReactiveProperty<DayType> MemorialDay;
  // On the base zone.
  ReactiveProperty<DateTime> DailyGiftAt;
  ReactiveProperty<bool> StarterMissionComplete;

  ReactiveProperty<int> AlbaLv;
  ReactiveProperty<int> AlbaExp;
  ReactiveProperty<DateTime> AlbaLastAdAt;
  int AlbaAdWatchCount = 0;

  ReactiveProperty<std::int64_t> GuildIdx;
  ReactiveProperty<GuildGradeType> GuildGrade;
  ReactiveProperty<int> GuildContribute;
  ReactiveProperty<DateTime> LastGuildLeaveAt;
  ReactiveProperty<bool> TodayGuildLoginRewarded;
  GuildWarRoundType LastGuildWarWinRoundType{};
  int LastGuildLandWarGrade = 0;

  // Refreshes used in each shop's current period.
  ReactiveProperty<int> ShopGeneralRefreshCount;
  ReactiveProperty<int> ShopPvpRefreshCount;
  ReactiveProperty<int> ShopGuildRefreshCount;
  ReactiveProperty<int> ShopVipRefreshCount;
  ReactiveProperty<int> ShopDefenseRefreshCount;

 private:
  void FillTickets(const List<Ref<TokenProto>>& tokens);
  void KeepDerivedValues();

  ReactiveProperty<int> m_diaTotal;
  ReactiveProperty<std::int64_t> m_goldTotal;
};

// The kinds that KeUserData counts, in ascending order.
inline constexpr const auto& kTicketTypes = kDailyTicketTypes;

}  // namespace kest
