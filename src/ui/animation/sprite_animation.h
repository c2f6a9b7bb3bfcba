#pragma once

#include <optional>
#include <string>

#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace kest {

class Image;
struct Sprite;

struct SpriteChunk {
  // Null past the end.
  Ref<Sprite> GetAnimationFrame(int frame) const {
    return animationList.HasIndex(frame) ? animationList[frame] : nullptr;
  }

  std::string animationName;
  // Seconds to a frame.
  float delayTime = 0;
  bool loop = false;
  List<Ref<Sprite>> animationList;
};

// Shows the frames of one of its named animations on an image, each at its own size.
class SpriteAnimation : public Component {
  KEST_COMPONENT;

 public:
  // From the next frame, at the frame number that was reached. An unknown name changes nothing.
  void ChangePlaying(std::string name) { nowPlaying = std::move(name); }
  void ChangeAnimation(List<SpriteChunk> animations) { animationList = std::move(animations); }

 protected:
  void Update() override;

 private:
  bool LoadWanted();

  std::string nowPlaying;
  List<SpriteChunk> animationList;
  // The one on its own node when empty.
  Handle<Image> targetImage;

  std::optional<SpriteChunk> nowPlay;
  float time = 0;
  int frame = 0;
};

}  // namespace kest
