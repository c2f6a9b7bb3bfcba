#pragma once

#include <cstdint>

#include "engine/base/list.h"
#include "engine/base/saturating.h"

namespace kest {

// The changes that one response makes to one number. Gains and losses are told apart: +100 and -30 is a gain of 100.
template <class T>
struct UserDataFieldChangeset {
  void AddDelta(T delta) { Changes.push_back(delta); }
  void AddDelta(T delta, T count) {
    AddDelta(delta);
    Count = count;
  }
  // Records whatever brings Delta to `delta`.
  void ReachDelta(WideInt delta) { AddDelta(Saturate<T>(delta - Delta())); }

  T Delta() const {
    return Sum([](T) { return true; });
  }
  T PlusDelta() const {
    return Sum([](T change) { return change > 0; });
  }

  List<T> Changes;
  // What the server last said the number is; -1 when it has not. Only the deltas are applied.
  T Count = -1;

 private:
  T Sum(bool (*counts)(T)) const {
    WideInt sum = 0;
    for (const T change : Changes) sum += counts(change) ? change : 0;
    return Saturate<T>(sum);
  }
};

using UserDataIntFieldChangeset = UserDataFieldChangeset<int>;
using UserDataLongFieldChangeset = UserDataFieldChangeset<std::int64_t>;

}  // namespace kest
