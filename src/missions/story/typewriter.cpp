#include "missions/story/typewriter.h"

#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeTypewriter, Component) {}

void KeTypewriter::Play(float secondsPerLetter) {
  if (secondsPerLetter <= 0) return Finish();
  delay = secondsPerLetter;
  elapsed = 0;
  isTyping = true;
  Get<Text>()->SetVisibleCharacters(0);
}

void KeTypewriter::Finish() {
  Stop();
  Get<Text>()->SetVisibleCharacters(-1);
}

void KeTypewriter::Update() {
  if (!isTyping) return;
  elapsed += Clock::DeltaTime();
  const Handle<Text> text = Get<Text>();
  const float letters = elapsed / delay;
  letters < text->CharacterCount() ? text->SetVisibleCharacters(static_cast<int>(letters)) : Finish();
}

}  // namespace kest
