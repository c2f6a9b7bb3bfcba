#pragma once

#include <functional>
#include <string_view>

#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace kest {

class KeTweenMove;
class KeTweenRotate;
class KeTweenScale;
class Skeleton;
struct KeTableStoryCharacterFxData;
enum class EStoryFxType : int;

// Plays the stage directions of one character in a story.
class KeUIStoryCharFxController : public Component {
 public:
  void InitTransform();
  // Hides a character that has just been loaded, and saves how it stands.
  void InitProperty();
  void ResetProperty();

  // Places the character and starts its fade; the move, the turn and the scaling wait for StartFx.
  void SetFxData(Ref<KeTableStoryCharacterFxData> fxData);
  void StartFx();
  // Skips to the end of the directions.
  void StopFx();
  void ClearFx();
  float GetAniPresetDuration() const;

  // A fade, for StartRoutine. StopFx ends only those that run on this component.
  Routine SetAlpha(float start, float end, float duration, std::function<void()> onComplete = {});
  // "0" or nothing shows no icon.
  void SetEmotion(std::string_view path);
  void SetSpineColor(Color color);

  // Its own node, and the child "Emotion", when empty.
  Handle<Node> m_trTarget;
  Handle<Node> m_trEmotionParent;

 protected:
  void OnCreate() override { InitTransform(); }

 private:
  bool Directs(EStoryFxType type) const;
  Handle<Skeleton> Figure() const;
  void ShowAlpha(float alpha) const;
  void PrepareMove();
  void PrepareScale();

  Handle<Node> m_goEmotion;
  Vec2 m_vOri_Position;
  float m_trOri_Rotation = 0;
  Vec2 m_vOri_Scale{1, 1};
  Ref<KeTableStoryCharacterFxData> m_fxData;
  // Whether the row's directions are still in force.
  bool isDirected = false;
  Handle<KeTweenMove> m_TweenMove;
  Handle<KeTweenScale> m_TweenScale;
  Handle<KeTweenRotate> m_TweenRotate;
};

}  // namespace kest
