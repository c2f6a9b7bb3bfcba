// Components that developers put in test scenes to try effects, animations, tasks, videos and record decoding. The
// game's own scenes use none of them.
#pragma once

#include <string>

#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "engine/input/pointer.h"
#include "engine/scene/component.h"
#include "protocol/fwd.h"

namespace kest {

class RawImage;
class AudioSource;
class Skeleton;
class Text;
struct VideoClip;
class VideoPlayer;

// Plays an attack or a skill of one fighter on another with its effects, so that hit times can be tuned by eye. The
// tuned times are kept in the preferences.
class FX_testTool : public Component {
  KEST_COMPONENT;

 public:
  static constexpr float kSpeedStep = 0.2f;
  static constexpr float kHitTimeStep = 0.05f;

  FX_testTool() : AtkHitTime(0.5f), SklHitTime(0.5f) {}

  void Attack();
  void Skill();
  void ChangeSpeed(float step);
  void ChangeAtkHitTime(float step) { AtkHitTime += step; }
  void ChangeSklHitTime(float step) { SklHitTime += step; }
  void ChangeBg();
  // 1 puts the fighters on each other's side, 0 back.
  void Flip(int i);
  void OnBtnFlip() { Flip(flipChk ? 0 : 1); }

  Handle<Skeleton> charSkelAni;
  Handle<Skeleton> enemySkelAni;
  Handle<Node> PosR;
  Handle<Node> PosL;
  Handle<Node> chrPos;
  Handle<Node> enemyPos;
  Handle<Node> chracterAxis;
  Handle<Node> enemyAxis;
  Handle<Node> bg;
  bool bgChk = false;
  bool flipChk = false;
  Handle<Node> Chracter;
  Handle<Node> Enemy;
  Handle<Node> FX_Atk_Use;
  Handle<Node> FX_Skl_Use;
  Handle<Node> FX_Atk_Hit;
  Handle<Node> FX_Skl_Hit;
  // Seconds from the start of the move to its first, second and third hit; 0 leaves a later hit out.
  float AtkHitTime;
  float AtkHit2 = 0;
  float AtkHit3 = 0;
  float SklHitTime;
  float SklHit2 = 0;
  float SklHit3 = 0;
  std::string atackAniName;
  std::string skillAniName;
  // The last played.
  std::string aniName;

 protected:
  void Start() override;
  void Update() override;

 private:
  struct Move {
    Handle<Node> use;
    Handle<Node> hit;
    const std::string& animation;
    float times[3];
  };
  void Play(const Move& move);
  Routine Hits(Handle<Node> hit, float first, float second, float third);
  void HideEffects() const;
  void ShowValues() const;

  Handle<Text> m_txSpeed;
  Handle<Text> m_txAtkHit;
  Handle<Text> m_txSklHit;
  RoutineHandle hits;
};

// A tap on its node plays the animation once, from Idle and back to it.
class SkeletonAniTest : public Component, public PressHandler {
  KEST_COMPONENT;

 public:
  void OnPointerDown(const PointerEvent& event) override;

  std::string AniName;

 protected:
  void Start() override;

 private:
  Handle<Skeleton> skelAni;
};

// Shows in the log that a cancelled task ends its caller, and that what follows it never runs.
class AsyncTaskTest : public Component {
  KEST_COMPONENT;

 protected:
  void Start() override;

 private:
  Task<std::string> Greeting();
};

// Plays a clip with its sound on an image, and logs how far it has got.
class VideoPlayTest : public Component {
  KEST_COMPONENT;

 public:
  Handle<RawImage> image;
  Ref<VideoClip> videoToPlay;

 protected:
  void Start() override { StartRoutine(PlayVideo()); }

 private:
  Routine PlayVideo();

  Handle<VideoPlayer> videoPlayer;
  Handle<AudioSource> audioSource;
};

// How fast a login answer of the usual size decodes, almost all of it unknown to the record.
class JsonTest : public Component {
  KEST_COMPONENT;

 public:
  static constexpr int kRounds = 1000;
  // A login answer with a player's data.
  static const std::string& Sample();

 protected:
  void Start() override { StartRoutine(Run()); }

 private:
  Routine Run();
};

// The same, read back each time from a file through a web request.
class JsonWebRequestTest : public Component {
  KEST_COMPONENT;

 public:
  static constexpr int kRounds = 500;
  static constexpr char kFileName[] = "test.json";

  void CheckObject(const LoginRes&) {}

 protected:
  void Start() override { StartRoutine(Run()); }

 private:
  Routine Run();
};

}  // namespace kest
