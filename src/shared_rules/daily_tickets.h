// How many tickets of a kind a day brings, read alike by the client's refill and the server's, so that the count left
// and the day's number beside it agree.
#pragma once

#include "protocol/core/enums.h"

namespace kest {

class KeTableSet;

// The kinds that come anew each day, in ascending order.
inline constexpr TokenType kDailyTicketTypes[] = {TokenType::Boss,       TokenType::Pvp,      TokenType::PartyRaid,
                                                  TokenType::DayDungeon, TokenType::FastHunt, TokenType::GoldBuy,
                                                  TokenType::DefenseWar};

// The game's own number of the kind and what the VIP level adds to it.
int DailyTickets(const KeTableSet& tables, TokenType type, int vipLv);

// What a rise from one VIP level to another adds to today's tickets of the kind; never less than 0.
int TicketsOfVipRise(const KeTableSet& tables, TokenType type, int fromVipLv, int toVipLv);

}  // namespace kest
