#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The one source of chance. It starts from a fresh seed unless given one, and is not fit for secrets.
namespace kest::Random {

void Seed(std::uint64_t seed);

// A generator of its own, for a part whose rolls must not hang on what the rest of the process draws (the local server
// shares the process with the client in the driver and the tests). Used by one thread at a time.
class Source {
 public:
  explicit Source(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();

 private:
  std::uint64_t state_;
};

// While it lives, this thread's draws come from `source`; from the shared generator when that is null.
class Scope {
 public:
  explicit Scope(Source* source);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  Source* previous_;
};

// From `min` up to but not including `max`; `min` when the range is empty.
int Range(int min, int max);
float Range(float min, float max);
// From 0 up to 1.
float Value();
// In the form "1b4e28ba-2fa1-41d2-883f-0016d3cca427".
std::string Guid();

template <class Items>
void Shuffle(Items& items) {
  for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) std::swap(items[i], items[Range(0, i + 1)]);
}

}  // namespace kest::Random
