#pragma once

namespace kest::KeLevelRises {

// The rises of her level that the level-up notice has not told of yet, so that what they opened is told once, however
// the level came: applied by the notice itself, by a battle's result before it, or while a tutorial played.
void Note(int before, int reached);
// The level she had before the untold rises, or 0 when there are none; from now on they count as told.
int TakeUntold();
// The next login starts with nothing untold.
void Forget();

}  // namespace kest::KeLevelRises
