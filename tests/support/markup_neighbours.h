// Neighbours whose names and words look like markup or expressions, for tests that prove a screen shows other players'
// text as typed.
#pragma once

#include "server/server_rules/neighbours.h"

namespace kest::test {

// The default world with some of its words swapped for markup-like ones, at the same places.
const server::NeighbourWords& MarkupWords();

// The local server uses MarkupWords while this lives.
class MarkupNeighbours {
 public:
  MarkupNeighbours() { server::UseNeighbourWords(&MarkupWords()); }
  ~MarkupNeighbours() { server::UseNeighbourWords(nullptr); }
  MarkupNeighbours(const MarkupNeighbours&) = delete;
  MarkupNeighbours& operator=(const MarkupNeighbours&) = delete;
};

}  // namespace kest::test
