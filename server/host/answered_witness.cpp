/*
 * Keeps a small file with an account's count of answered changes and a digest of that count, and
 * weighs it against what the account's log tells. WriteWitness overwrites it in place, ReadWitness
 * accepts it only if its size and digest fit, and Judged uses the count to settle a log in doubt.
 */
#include "server/host/answered_witness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/io/files.h"
#include "server/host/account_files.h"

namespace kest::server {
namespace {

constexpr std::size_t kWitnessBytes = 2 * sizeof(std::int64_t);

std::int64_t WitnessDigest(std::int64_t changes) {
  return RowDigest("answered", std::string_view(reinterpret_cast<const char*>(&changes), sizeof changes));
}

}  // namespace

void WriteWitness(const std::filesystem::path& file, std::int64_t changes) {
  const std::int64_t words[] = {changes, WitnessDigest(changes)};
  const int witness = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (witness < 0) return;
  // A witness that cannot be written stays behind the account, which only ever reads as nothing lost.
  (void)!pwrite(witness, words, kWitnessBytes, 0);
  close(witness);
}

// Takes the account's path and adds the suffix itself, whereas WriteWitness and ReadWitness open
// the path they are given.
void RemoveWitness(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(With(file, kAnswered), ignored);
}

std::optional<std::int64_t> ReadWitness(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = TryReadFile(file);
  if (!bytes || bytes->size() != kWitnessBytes) return std::nullopt;
  std::int64_t words[2];
  std::memcpy(words, bytes->data(), kWitnessBytes);
  if (WitnessDigest(words[0]) != words[1]) return std::nullopt;
  return words[0];
}

LogState Judged(LogState log, std::optional<std::int64_t> answered, std::int64_t held) {
  // With 42 answered and 41 held, a change is missing, whatever the log says.
  if (answered && *answered > held) return LogState::LosesCommits;
  if (log == LogState::LosesCommits) return log;
  if (answered) return LogState::Whole;
  return log == LogState::MayBeTorn ? LogState::LosesCommits : log;
}

}  // namespace kest::server
