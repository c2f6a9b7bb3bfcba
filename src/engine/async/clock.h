#pragma once

#include <cstdint>

// The one source of time. It moves only between frames, by what MainLoop::Tick is given.
namespace kest::Clock {

// Seconds since the last frame and since start-up, slowed or sped up by the time scale.
float DeltaTime();
double Time();
// The same without the time scale.
float UnscaledDeltaTime();
double RealTime();
std::int64_t FrameCount();

float TimeScale();
void SetTimeScale(float scale);

// Seconds since 1970. This is the system's clock until SetUtcSeconds is called; from then on it follows the frames.
// Safe from any thread.
double UtcSeconds();
void SetUtcSeconds(double seconds);

// For the main loop.
void Advance(double seconds);
void Reset();

}  // namespace kest::Clock
