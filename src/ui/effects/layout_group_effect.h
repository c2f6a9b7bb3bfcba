#pragma once

#include "engine/animation/tween.h"
#include "engine/scene/component.h"

namespace kest {

class Shadow;

// Fades one child of a layout in; its shadows and outlines follow more slowly.
class LayoutGroupChildEffect : public Component {
 public:
  void Play(float startDelay, float effectDuration);
  // Until the child shows whole, its wait before the fade included.
  bool IsFading() const { return fade.IsRunning(); }

 protected:
  void OnDisable() override { Finish(); }

 private:
  struct FadingShadow {
    Handle<Shadow> shadow;
    float alpha;
    Tween tween;
  };

  Routine FadeShadows(float startDelay, float seconds);
  void Finish();

  Tween fade;
  List<FadingShadow> savedShadowAlphas;
};

enum class GroupAxis { Horizontal, Vertical };
KEST_ENUM(GroupAxis, Horizontal, Vertical);

// Lets the active children of its node's layout appear one after the other.
class LayoutGroupEffect : public Component {
 public:
  void Play();
  void Play(int index, Handle<Node> cell) { Play(0, index, cell); }
  void Play(int groupIndex, int index, Handle<Node> cell);

  float groupInterval = 0.12f;
  float cellInterval = 0.05f;
  float effectDuration = 0.3f;
  // In a grid, Horizontal makes groups of the columns and Vertical of the rows.
  GroupAxis groupAxis = GroupAxis::Horizontal;
  bool playAutomatically = false;

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  bool started = false;
};

}  // namespace kest
