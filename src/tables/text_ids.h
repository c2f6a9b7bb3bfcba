#pragma once

namespace kest {

// The story's texts come in a table of their own.
constexpr bool IsStoryTextId(int id) { return id >= 20'000'000 && id <= 39'999'999; }

}  // namespace kest
