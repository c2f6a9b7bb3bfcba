#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The one source of chance. It starts from a fresh seed unless given one, and is not fit for secrets.
namespace kest::Random {

void Seed(std::uint64_t seed);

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
