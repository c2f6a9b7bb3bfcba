#pragma once

namespace kest::KeLevelRises {

// The rises of her level whose openings are not told yet, so that what they opened is told once, however the level
// came: applied by the level-up notice, by a battle's result before it, while a tutorial played, or by a login after a
// game that ended first. The device keeps them for her account until they are seen.
void Note(int before, int reached);
// The level she had before the untold rises, or 0 when there are none.
int Untold();
// What the rises up to `level` opened has been seen; those beyond it stay untold.
void ToldUpTo(int level);

}  // namespace kest::KeLevelRises
