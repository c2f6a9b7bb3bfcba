#pragma once

#include <string>

namespace kest {

class Driver;

// What would pile up if something leaked.
struct Census {
  int objects = 0;
  int tasks = 0;
  int subscriptions = 0;

  // Plays on for a while and keeps the lowest of each count, which leaves out what a fight only borrows.
  static Census Take(Driver& driver, int seconds);

  // `slack` is the share by which a count may be higher.
  bool Exceeds(const Census& other, double slack = 0) const;
  std::string ToString() const;
};

}  // namespace kest
