// Charging and granting. Each adds its change to the call, and refuses the request when the player has too little, an
// amount is negative or an id is unknown.
#pragma once

#include "server/call.h"

namespace kest::server {

// A rolled stat of equipment is at most its grade times this.
inline constexpr int kOptionValuePerGrade = 3;

// `id` is ignored for currencies. Of equipment, the pieces of that row are counted.
std::int64_t CountOf(const Reading& call, RwdType type, int id = 0);
// A holding that would overflow stops at its limit.
void Grant(Call& call, RwdType type, int id, std::int64_t count);
// Anything but equipment.
void Spend(Call& call, RwdType type, int id, std::int64_t count);
// A price as the tables give it. The guild's crystal is charged with ChangeGuild, which has a change list of its own.
void Charge(Call& call, CostType type, std::int64_t amount, int materialId = 0);

int TokenCount(const Reading& call, TokenType type);
void GrantToken(Call& call, TokenType type, int count);
void SpendToken(Call& call, TokenType type, int count = 1);
// Tops every token up to its daily allowance. This makes no change, since the client does the same by itself.
void RefillTokens(Call& call);
// Adds what a VIP level reached since `fromVipLv` adds to the day's tokens. No change either: the client adds the same
// when it learns of the level.
void RaiseTokensForVip(Call& call, int fromVipLv);

// A new piece with random options. What is done to it before the request ends is part of the change.
Ref<EquipProto> GrantEquip(Call& call, int equipId);
Ref<EquipProto> NeedEquip(Call& call, std::string_view idx);
// Tells the client of a piece that has been edited.
void ReportEquip(Call& call, const Ref<EquipProto>& equip);
// Refused while the piece is worn.
void RemoveEquip(Call& call, std::string_view idx);
// As many options as the piece's grade rolls, each of another kind.
List<Ref<EquipOptionProto>> RollEquipOptions(const Reading& call, int equipId);
// `count` options of kinds that `held` has not, or as many as there are such kinds.
List<Ref<EquipOptionProto>> RollEquipOptions(const Reading& call, int equipId, int count,
                                             const List<Ref<EquipOptionProto>>& held);
// Grants never look at the bag's size: a handler that should, calls this first.
void RequireEquipRoom(const Reading& call, int count = 1);
bool HasEquipRoom(const Reading& call, int count = 1);

// By signed amounts. Without a guild a gain comes to nothing, and a cost is refused.
List<Ref<GuildChangeBaseProto>> ChangeGuild(Call& call, int point, int crystal = 0);
// Guild experience raises its level, and with it the room for members.
void GrowGuild(Call& call, std::int64_t exp);
List<Ref<GuildMemberChangeBaseProto>> Contribute(Call& call, int amount);

}  // namespace kest::server
