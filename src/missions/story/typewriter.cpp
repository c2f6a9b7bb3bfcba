#include "missions/story/typewriter.h"

#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

// As a wait on the game clock allows, so that the last letter comes in the frame that a wait of Seconds() ends.
constexpr double kTimeSlack = 1e-6;

}  // namespace

KEST_REGISTER(KeTypewriter, Component) {}

void KeTypewriter::Play(float secondsPerLetter) {
  if (secondsPerLetter <= 0) return Finish();
  delay = secondsPerLetter;
  startedAt = Clock::Time();
  isTyping = true;
  Get<Text>()->SetVisibleCharacters(0);
}

void KeTypewriter::Finish() {
  Stop();
  delay = 0;
  Get<Text>()->SetVisibleCharacters(-1);
}

float KeTypewriter::Seconds() { return delay * static_cast<float>(Get<Text>()->CharacterCount()); }

// Timed from the start on the game clock, as whoever waits for the whole line is: a sum of frames would count the
// frame in which it started, a whole third of a second where frames come seldom.
void KeTypewriter::Update() {
  if (!isTyping) return;
  const double typed = Clock::Time() - startedAt;
  if (typed + kTimeSlack >= Seconds()) return Finish();
  Get<Text>()->SetVisibleCharacters(static_cast<int>(typed / delay));
}

}  // namespace kest
