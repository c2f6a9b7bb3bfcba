#pragma once

#include <filesystem>
#include <string_view>

// Links the painter's programs. The driver's own form of each can be kept from one launch to the next: taking it back
// spares compiling the sources, and the driver never loads its compiler's tables, which it keeps for the process's
// life once it has compiled anything (some 6 MB with software drawing).
namespace kest::ProgramStore {

// Where the linked programs are kept; none are, while it is empty, as at the start.
void KeepIn(std::filesystem::path folder);

// The program of the two sources: the kept one while the driver still takes it, otherwise compiled, linked and kept.
// Throws std::runtime_error when the driver refuses the sources.
unsigned Link(std::string_view vertex, std::string_view fragment);

// How many programs were taken from what was kept.
int TakenBack();

// For each frame, `now` in seconds: once no program has been compiled for kQuietSeconds, the compiler's tables are
// given back. A later compile makes them again, which costs it a few milliseconds.
void ReleaseCompilerWhenQuiet(double now);
inline constexpr double kQuietSeconds = 30;
// Whether the compiler has run since its tables were last given back.
bool HoldsCompiler();

}  // namespace kest::ProgramStore
