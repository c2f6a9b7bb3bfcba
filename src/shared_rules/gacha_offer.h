// What a gacha asks for each way of pulling, read alike from a regular gacha's row and an event's definition, so that
// the button shows the price the server charges.
#pragma once

#include "protocol/core/enums.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

// What one price buys.
struct GachaPrice {
  CostType type{};
  int value = 0;
  int item = 0;
};

// A sale is limited to so many per period, the period running from the first of them.
struct GachaSale {
  GachaPrice price;
  int buyMax = 0;
  int coolTime = 0;
  int bonusVipLv = 0;
  int bonusCount = 0;
};

struct GachaOffer {
  GachaPrice single;
  GachaPrice multi;
  int multiCount = 0;
  int multiBonus = 0;
  // The material that pays for a pull, how many of it a multi pull takes, and how many pulls those buy.
  int ticket = 0;
  int multiTickets = 0;
  int multiTicketCount = 0;
  GachaSale sale;
};

GachaOffer OfferOf(const KeTableGachaRegularData& row);
// An event names no item beside its ticket.
GachaOffer OfferOf(const GachaEventDataProto& event);

}  // namespace kest
