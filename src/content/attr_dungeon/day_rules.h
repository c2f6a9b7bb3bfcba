// Which groups of the attribute dungeon are open today. The day is the player's, on the base time zone.
#pragma once

namespace kest::AttrDungeon {

// 1 for Monday to 7 for Sunday, as the groups are numbered.
int Today();
// Its own day, a purchase made today, or the player's memorial day.
bool IsOpen(int grpId);
// How far the group has come: stages below it are cleared, those up to it may be fought.
bool IsCleared(int grpId, int step);
bool IsPlayable(int grpId, int step);

}  // namespace kest::AttrDungeon
