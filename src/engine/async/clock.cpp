#include "engine/async/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace kest::Clock {
namespace {

// After a stall, animation goes on from where it was instead of jumping ahead.
constexpr double kLongestScaledStep = 1.0 / 3;

struct State {
  double time = 0;
  double realTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  std::int64_t frameCount = 0;
} state;

std::atomic<bool> isDriven = false;
std::atomic<double> drivenUtc = 0;

}  // namespace

float DeltaTime() { return state.deltaTime; }
double Time() { return state.time; }
float UnscaledDeltaTime() { return state.unscaledDeltaTime; }
double RealTime() { return state.realTime; }
std::int64_t FrameCount() { return state.frameCount; }
float TimeScale() { return state.timeScale; }
void SetTimeScale(float scale) { state.timeScale = std::max(scale, 0.0f); }

double UtcSeconds() {
  if (isDriven) return drivenUtc;
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void SetUtcSeconds(double seconds) {
  drivenUtc = seconds;
  isDriven = true;
}

void Advance(double seconds) {
  const double scaled = std::min(seconds, kLongestScaledStep) * state.timeScale;
  state.unscaledDeltaTime = static_cast<float>(seconds);
  state.deltaTime = static_cast<float>(scaled);
  state.realTime += seconds;
  state.time += scaled;
  ++state.frameCount;
  drivenUtc = drivenUtc + seconds;
}

void Reset() {
  state = {};
  isDriven = false;
}

}  // namespace kest::Clock
