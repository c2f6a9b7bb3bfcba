/*
 * Shows sprites one after another by adding up frame time in Update. LoadWanted compares names and
 * copies the wanted chunk into nowPlay, so a replaced list takes effect only when the name changes
 * too.
 */
#include "ui/animation/sprite_animation.h"

#include "engine/async/clock.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER_RECORD(SpriteChunk) { KEST_FIELDS(animationName, delayTime, loop, animationList); }

KEST_REGISTER(SpriteAnimation, Component) {
  KEST_OPTIONAL_FIELDS(nowPlaying, animationList, targetImage);
  KEST_HANDLERS(ChangePlaying);
}

bool SpriteAnimation::LoadWanted() {
  if (nowPlay && nowPlay->animationName == nowPlaying) return false;
  const int index = animationList.IndexWhere([&](const SpriteChunk& each) { return each.animationName == nowPlaying; });
  if (index < 0) return false;
  nowPlay = animationList[index];
  time = 0;
  return true;
}

void SpriteAnimation::Update() {
  if (LoadWanted() || !nowPlay || (time += Clock::DeltaTime()) < nowPlay->delayTime) return;
  time = 0;
  if (const Ref<Sprite> sprite = nowPlay->GetAnimationFrame(frame)) {
    ++frame;
    const Handle<Image> image = targetImage ? targetImage : Get<Image>();
    image->SetSprite(sprite);
    image->SetNativeSize();
  } else if (nowPlay->loop) {
    // Only the number is reset, so the last sprite stays for one more delayTime before the first
    // returns. Without looping it stays for good.
    frame = 0;
  }
}

}  // namespace kest
