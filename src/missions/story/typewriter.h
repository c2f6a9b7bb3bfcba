#pragma once

#include "engine/scene/component.h"

namespace kest {

// Reveals the text of its node letter by letter.
class KeTypewriter : public Component {
 public:
  // From the first letter. Without a delay all of them show at once.
  void Play(float secondsPerLetter);
  void Stop() { isTyping = false; }
  void Finish();

 private:
  void Update() override;

  float delay = 0;
  float elapsed = 0;
  bool isTyping = false;
};

}  // namespace kest
