#pragma once

#include <cstdint>

namespace kest::test {

// How a process that the power left ends, and one killed.
inline constexpr int kPowerCutExit = 86;
inline constexpr int kKilledExit = 87;

// Whose steps are counted: every thread's, or only those of the thread that puts the cut in place, which are numbered
// the same in every run whatever other threads write beside it.
enum class Counted { AllThreads, ThisThread };

// A power cut, as the databases and their folders meet it, for a process of the test's own making. Put in place, it
// stands between SQLite and the files of every database opened after, and keeps for each file what its writes and
// truncations since its last sync took: all that a cut would undo, since what a sync reached the disk with stays. It
// hears the process's renames and syncs past SQLite too, and keeps the renames that no sync of their folders has
// reached the disk with yet. The syncs of all files and folders and the renames are counted as steps, and at the one
// numbered `at` (from 1; none when 0) the power goes instead of it: the renames not yet synced go back, the later ones
// first, but for the first few of them that `seed` chooses, each name holding again what it held; every file is put
// back as its last sync left it, or, for some chosen by `seed`, keeps the first of its writes since then with the
// last of them half done, and the process ends at once with kPowerCutExit. What files written past SQLite hold is not
// its concern.
void CutPowerAtSync(int at, std::uint32_t seed, Counted whose = Counted::AllThreads);

// The same steps counted, and at the one numbered `at` the process ends at once instead, with kKilledExit, as a kill
// leaves it: every file and name as the system was told.
void KillAtSync(int at, Counted whose = Counted::AllThreads);

// The steps taken in this process since the cut or the kill was put in place.
int SyncsSoFar();

}  // namespace kest::test
