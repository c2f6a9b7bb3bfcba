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
  // How long the whole text takes to type, 0 when it shows at once.
  float Seconds();

 private:
  void Update() override;

  float delay = 0;
  double startedAt = 0;
  bool isTyping = false;
};

}  // namespace kest
