#include "data/level_rises.h"

#include <utility>

namespace kest::KeLevelRises {
namespace {

int levelBeforeUntold = 0;

}  // namespace

void Note(int before, int reached) {
  if (reached > before && levelBeforeUntold == 0) levelBeforeUntold = before;
}

int TakeUntold() { return std::exchange(levelBeforeUntold, 0); }

void Forget() { levelBeforeUntold = 0; }

}  // namespace kest::KeLevelRises
