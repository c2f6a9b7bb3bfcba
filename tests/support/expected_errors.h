#pragma once

#include <string>
#include <string_view>

namespace kest::test {

// A test fails on any logged error that it did not announce. Announce them before they happen.

// At least one error containing `fragment` must be logged before the test ends.
void ExpectError(std::string fragment);
// Errors containing `fragment` may be logged. An empty fragment allows them all.
void AllowError(std::string fragment);
// How many errors containing `fragment` this test has logged so far.
int ErrorCount(std::string_view fragment);

// Makes GoogleTest apply the rule above to every test.
void WatchErrors();

}  // namespace kest::test
