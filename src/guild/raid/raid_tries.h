// Rules of the guild raid that its windows share.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

struct KeGuildRaidTries {
  // Her first try of a raid is free.
  bool isFree = false;
  bool isExhausted = false;
  // The GuildRaidExtraPlay row of the next bought try; 0 when none is.
  int nextExtra = 0;
  // Extra tries left, and how many a raid allows.
  int extraLeft = 0;
  int extraCount = 0;
};

// Which try comes next: the free one, a bought one, or none.
KeGuildRaidTries GuildRaidTriesOf(const GuildRaidProto& raid, std::int64_t userIdx);

// "Lv. 3 King Truffle", as the lobby, the battle and the record name a raid's boss.
std::string GuildRaidBossCaption(const KeTableGuildRaidData& row);

}  // namespace kest
