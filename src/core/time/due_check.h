#pragma once

#include <optional>

namespace kest {

// A screen that finds a deadline already past asks the server what follows. Until the answer moves the deadline, the
// screen finds it past at every look, so this keeps it to one question in a while, by real time on the game's clock.
class KeDueCheck {
 public:
  static constexpr double kDefaultIntervalSeconds = 5;

  explicit KeDueCheck(double intervalSeconds = kDefaultIntervalSeconds) : interval_(intervalSeconds) {}

  // True at the first call, and then once the interval has passed since the last true.
  bool ShouldAsk();
  // For a deadline that has moved: the next look may ask at once.
  void Reset() { lastAsked_.reset(); }

 private:
  double interval_;
  std::optional<double> lastAsked_;
};

}  // namespace kest
