/*
 * Keeps the frame times, which Advance moves once a call, and a UTC time that comes from the
 * system until it is set by hand. The frame times are plain fields, while the UTC values are
 * atomic because other threads may read them.
 */
#include "engine/async/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/async/set_date.h"
#include "engine/text/date_time.h"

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
std::atomic<bool> isHeld = false;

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

double SetDate() {
  const char* setting = std::getenv(kSetDateVariable);
  if (!setting || !*setting) return kFixedDate;
  const std::optional<DateTime> date = DateTime::Parse(setting);
  if (!date) throw std::invalid_argument(std::string(kSetDateVariable) + "=" + setting + " is no date");
  return static_cast<double>(date->ToUnixSeconds());
}

void HoldToTheSetDate() {
  // Being held outlasts Reset, which goes back to the set date instead of the system's clock.
  SetUtcSeconds(SetDate());
  isHeld = true;
}

void SetUtcSeconds(double seconds) {
  // Stored before the flag, so a thread that sees the flag also finds the date.
  drivenUtc = seconds;
  isDriven = true;
}

void Advance(double seconds) {
  // The cap comes before the scale and spares real time: a 2 s frame at scale 0.5 adds 1/6 s to
  // the scaled time and 2 s to the real one.
  const double scaled = std::min(seconds, kLongestScaledStep) * state.timeScale;
  state.unscaledDeltaTime = static_cast<float>(seconds);
  state.deltaTime = static_cast<float>(scaled);
  state.realTime += seconds;
  state.time += scaled;
  ++state.frameCount;
  // Moves even while the system's clock is in use; SetUtcSeconds overwrites it before it is read.
  drivenUtc = drivenUtc + seconds;
}

void Reset() {
  state = {};
  if (isHeld) {
    SetUtcSeconds(SetDate());
  } else {
    isDriven = false;
  }
}

}  // namespace kest::Clock
