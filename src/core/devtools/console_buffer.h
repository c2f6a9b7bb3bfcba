#pragma once

#include <algorithm>
#include <vector>

namespace kest {

// A ring that keeps the newest entries: when it is full, an addition takes the oldest one's place. Its memory is
// taken once, at its full size.
template <class T>
class KeConsoleBuffer {
 public:
  KeConsoleBuffer(int maxLineCount, T emptyValue)
      : bufferLineCount(std::max(maxLineCount, 1)), lines(bufferLineCount, emptyValue), emptyValue(emptyValue) {}

  int GetCount() const {
    if (end == -1) return 0;
    return end >= start ? end - start + 1 : bufferLineCount + end - start + 1;
  }

  // 0 is the newest; beyond the oldest comes the empty value.
  const T& Peek(int index) const {
    if (end == -1 || index < 0) return emptyValue;
    int slot = end - index;
    if (end < start) {
      if (slot >= 0) return lines[slot];
      slot += bufferLineCount;
    }
    return slot >= start ? lines[slot] : emptyValue;
  }

  // Takes the newest away.
  T Pop() {
    if (end == -1) return emptyValue;
    T newest = lines[end];
    if (GetCount() == 1) {
      end = -1;
    } else {
      end = end == 0 ? bufferLineCount - 1 : end - 1;
    }
    return newest;
  }

  void Add(T text) {
    if (end == -1) {
      start = end = 0;
      lines[0] = std::move(text);
      return;
    }
    end = (end + 1) % bufferLineCount;
    lines[end] = std::move(text);
    if (start == end) start = (end + 1) % bufferLineCount;
  }

  void Clear() {
    std::ranges::fill(lines, emptyValue);
    start = end = -1;
  }

 private:
  int bufferLineCount;
  int start = -1;
  int end = -1;
  std::vector<T> lines;
  T emptyValue;
};

}  // namespace kest
