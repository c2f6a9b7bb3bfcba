#pragma once

#include <cstdint>

namespace kest::test {

// How a process that the power left ends.
inline constexpr int kPowerCutExit = 86;

// A power cut, as the databases meet it, for a process of the test's own making. Put in place, it stands between
// SQLite and the files of every database opened after, and keeps for each file what its writes and truncations since
// its last sync took: all that a cut would undo, since what a sync reached the disk with stays. The syncs of all files
// are counted, and at the one numbered `at` (from 1; none when 0) the power goes instead of it: every file is put back
// as its last sync left it, or, for some chosen by `seed`, keeps the first of its writes since then with the last of
// them half done, and the process ends at once with kPowerCutExit. Files written past SQLite are not its concern.
void CutPowerAtSync(int at, std::uint32_t seed);

// The syncs asked for in this process since the cut was put in place.
int SyncsSoFar();

}  // namespace kest::test
