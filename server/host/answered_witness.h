#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "server/host/database.h"

namespace kest::server {

// Beside each account, the count of its changes as of the last that was answered, with a digest of it, written in place
// after each commit and before the answer, without a sync of its own. A log whose header a power cut tore as it began
// again cannot say by itself whether a change was synced and answered, or cut short before its answer; the witness can.
// A kill never loses it, and a power cut that does leaves it behind the account, which reads as nothing lost.
constexpr std::string_view kAnswered = "-answered";

void WriteWitness(const std::filesystem::path& file, std::int64_t changes);
// A witness left by an account that is gone would speak for the one made in its place.
void RemoveWitness(const std::filesystem::path& file);
// None where it is missing or torn.
std::optional<std::int64_t> ReadWitness(const std::filesystem::path& file);
// The log's reading, and the witness's where there is one, which only ever makes it tell more: the witness of the last
// change answered tells what a power cut tore before it was synced from damage since, but no witness outvotes commits
// lost past a synced frame, as one that a power cut left behind may be.
LogState Judged(LogState log, std::optional<std::int64_t> answered, std::int64_t held);

}  // namespace kest::server
