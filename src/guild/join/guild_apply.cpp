/*
 * Decides whether the player may apply to a guild, counts the requests under way, and remembers
 * which guild's answer is awaited. The count follows the lifetime of Asking objects, while the
 * awaited guild is kept as an account mark. That mark is compared with the player's guild later,
 * so that being taken in is told once.
 */
#include "guild/join/guild_apply.h"

#include "core/time/time.h"
#include "data/account_marks.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/core/character.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kFullText = 2000662;
constexpr int kBattlePointText = 2000665;
// Names the time left, which the server's refusal cannot.
constexpr int kRejoinWaitText = 2000956;
constexpr int kTakenInTitle = 2001652;
constexpr int kTakenInText = 2001651;

// A count, not a flag: with two requests open, the end of one still leaves IsAsking true.
int asking = 0;

constexpr char kWaiting[] = "GuildApply.Waiting";

bool HasPlayer() { return bool(KeDataManager::Instance().User); }

bool Refuse(int text) {
  KeUIUtils::DrawLineMsg(GetString(text));
  return false;
}

}  // namespace

// The first rule that fails shows its message and ends the check. The player's data must be
// loaded, as User is read unchecked.
bool KeGuildApply::CheckApply(const GuildProto& guild) {
  if (guild.member_cnt >= guild.max_member_cnt) return Refuse(kFullText);
  const KeDataManager& data = KeDataManager::Instance();
  const auto params = data.MainChar ? data.MainChar->Parameters : nullptr;
  // Without a main character the power counts as 0, so a guild that asks for 1000 refuses.
  const std::int64_t battlePoint = params ? static_cast<std::int64_t>(params->battle_point) : 0;
  if (guild.is_cond_battle_point && battlePoint < guild.cond_battle_point) return Refuse(kBattlePointText);
  const DateTime rejoinAt =
      data.User->LastGuildLeaveAt.Value().AddMinutes(KeTableManager::Instance().GameConstant()->GuildReJoinReqTime);
  const TimeSpan left = rejoinAt - KeTime::NowOnServerTimeZone();
  // Left at 10:00 with a wait of 60 minutes, the player is told of 40 minutes at 10:20 and may
  // apply from 11:00.
  if (left.TotalSeconds() > 0) {
    KeUIUtils::DrawLineMsg(GetString(kRejoinWaitText, KeUIUtils::ConvertRemainDateTime(left)));
    return false;
  }
  return true;
}

KeGuildApply::Asking::Asking() { ++asking; }

KeGuildApply::Asking::~Asking() { --asking; }

bool KeGuildApply::IsAsking() { return asking > 0; }

void KeGuildApply::Waits(std::int64_t guildIdx) {
  if (guildIdx != 0) KeAccountMarks::Set(kWaiting, guildIdx);
}

void KeGuildApply::Settled() { KeAccountMarks::Clear(kWaiting); }

bool KeGuildApply::IsWaitingFor(std::int64_t guildIdx) {
  return guildIdx != 0 && KeAccountMarks::Get(kWaiting) == guildIdx;
}

void KeGuildApply::TellTakenIn() {
  KeUIUtils::DrawMessageBox(GetString(kTakenInTitle), GetString(kTakenInText), EMessageBox::Ok);
}

void KeGuildApply::TellIfTakenIn() {
  if (!HasPlayer()) return;
  const std::int64_t guildIdx = KeDataManager::Instance().User->GuildIdx.Value();
  if (guildIdx == 0) return;
  // Must be read before Settled clears the mark. With 7 awaited, joining 7 shows the box; joining
  // 9 just drops the mark.
  const bool isNews = IsWaitingFor(guildIdx);
  Settled();
  if (isNews) TellTakenIn();
}

}  // namespace kest
