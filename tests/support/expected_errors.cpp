/*
 * Gathers logged errors while a test runs and, at its end, holds them against the fragments that
 * it announced. The end of a test also empties the three lists, so the next one starts afresh.
 */
#include "support/expected_errors.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"

namespace kest::test {
namespace {

// Guards `logged`, which the log listener fills; the other two lists are changed without it.
std::mutex mutex;
std::vector<std::string> logged;
std::vector<std::string> expected;
std::vector<std::string> allowed;

bool Contains(std::string_view text, std::string_view fragment) { return text.find(fragment) != text.npos; }

class ErrorWatcher : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override {
    // Comes before the lock below, because ErrorCount takes the same mutex, and before `logged` is
    // emptied, because it counts there.
    for (const std::string& fragment : std::exchange(expected, {})) {
      if (ErrorCount(fragment) == 0) ADD_FAILURE() << "No error was logged that contains: " << fragment;
    }
    const std::scoped_lock lock(mutex);
    for (const std::string& error : std::exchange(logged, {})) {
      if (std::ranges::none_of(allowed, [&](const std::string& fragment) { return Contains(error, fragment); })) {
        ADD_FAILURE() << "Unexpected error: " << error;
      }
    }
    allowed.clear();
  }

  LogListener listener_{[](LogLevel level, std::string_view message) {
    const std::scoped_lock lock(mutex);
    if (level == LogLevel::Error) logged.emplace_back(message);
  }};
};

}  // namespace

void ExpectError(std::string fragment) {
  // Allowed as well, or the awaited error would itself fail the test as unexpected.
  expected.push_back(fragment);
  AllowError(std::move(fragment));
}

void AllowError(std::string fragment) { allowed.push_back(std::move(fragment)); }

int ErrorCount(std::string_view fragment) {
  const std::scoped_lock lock(mutex);
  return static_cast<int>(
      std::ranges::count_if(logged, [&](const std::string& error) { return Contains(error, fragment); }));
}

void WatchErrors() { testing::UnitTest::GetInstance()->listeners().Append(new ErrorWatcher); }

}  // namespace kest::test
