#pragma once

#include "server/call.h"
#include "tables/catalogue/unlock_rows.h"

namespace kest::server {

// Each new level gives her this many diamonds.
inline constexpr int kDiamondsPerLevel = 10;

struct ExpGain {
  List<Ref<LevelChangeBaseProto>> levelChanges;
  // The gifts for new levels and for a new age. They are not among the call's changes.
  ItemChanges levelGifts;
  ItemChanges ageGifts;
};

// Raises the level as far as the experience reaches. At the top level the bar fills and stays full.
ExpGain GrantExp(Call& call, std::int64_t exp);

// The same, into the three lists that a battle's response has for it.
template <class Response>
void GrantExp(Call& call, std::int64_t exp, Response& res) {
  ExpGain gain = GrantExp(call, exp);
  res.level_change_list = std::move(gain.levelChanges);
  res.level_item_change_list = std::move(gain.levelGifts);
  res.age_item_change_list = std::move(gain.ageGifts);
}

// The response must carry the user's vip_lv and vip_exp afterwards.
void GrantVipExp(Call& call, int exp);

AgeType Age(const Reading& call);

// Her outfit, if it fits her age and that job; else the first of her age that does.
int AvatarFor(const Reading& call, JobType type);
// Puts on that outfit; a portrait of the one put off follows her looks.
void WearAvatar(Call& call, int avatarId);

// Refuses while the level or the stage that the ContentsOpen row asks for has not been reached.
void RequireOpen(const Reading& call, EContentsOpen content);

}  // namespace kest::server
