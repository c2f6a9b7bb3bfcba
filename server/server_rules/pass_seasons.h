// Battle pass seasons follow one another in the Pass table; only the one whose dates hold now earns and pays.
#pragma once

#include "server/call.h"
#include "tables/fwd.h"

namespace kest::server {

// The first season in file order whose dates hold now, both ends included; null between seasons.
Ref<KeTablePassData> RunningSeason(const Reading& call);
// A date of the Pass table in seconds; 0 for none.
std::int64_t SecondsOf(const std::string& text);
bool IsRunning(const Reading& call, const KeTablePassData& season);

// Once a season has expired, the steps its points reached but the player never claimed come by mail, and its record
// goes: the next season starts from nothing.
void SettleEndedSeasons(Call& call);

}  // namespace kest::server
