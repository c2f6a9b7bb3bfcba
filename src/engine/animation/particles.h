#pragma once

#include <cstdint>
#include <vector>

#include "engine/animation/curve.h"
#include "engine/render/graphic.h"

namespace kest {

// Emitters that run together for `duration` seconds, or again and again.
//
//   <particles duration="0.6" loop="false">
//     <emitter sprite="Fx/spark" burst="12" life="0.3 0.5" speed="200 400" size="20 40" grow="1 0" blend="Additive"/>
//   </particles>
//
// An emitter's attributes are the members below. A range is one number, or two between which each particle picks.
struct ParticleEffect {
  static constexpr std::string_view kExtension = ".particles";

  struct Range {
    float min = 0;
    float max = 0;
  };

  struct Emitter {
    Ref<Sprite> sprite;
    Blend blend = Blend::Normal;
    // `burst` particles at `delay`, and from then `rate` a second.
    float delay = 0;
    int burst = 0;
    float rate = 0;
    Range life;

    // Born within `area` around `at`, then `radius` away along `angle`, the way they fly.
    Vec2 at;
    Vec2 area;
    Range radius;
    Range angle;
    Range speed;
    // How fast the speed dies away, per second.
    float drag = 0;
    Vec2 gravity;
    // They stay where they were born when the node moves on.
    bool trail = false;

    // The width; the height follows the sprite's shape.
    Range size;
    Range rotation;
    Range spin;
    // Turns them to face along `angle`.
    bool align = false;
    // Over a particle's life.
    Curve grow;
    Curve alpha;
    Gradient color;
    // Each particle picks one place on it.
    Gradient tints;
  };

  // For Resources::Load.
  static Ref<ParticleEffect> Load(std::string_view assetPath);

  float duration = 0;
  bool loop = false;
  std::vector<Emitter> emitters;
};
void ParseField(std::string_view text, Ref<ParticleEffect>& value);

// Plays an effect around its node's pivot, on scaled time. A particle's look follows from its age alone, so one that is
// not drawn costs next to nothing. The graphic's colour tints them all.
//
// Fields: `particles`, the effect's asset path; `playOnEnable`; `delay`.
class Particles : public Graphic {
  KEST_COMPONENT;

 public:
  Particles() { raycastTarget = false; }

  void SetEffect(Ref<ParticleEffect> particles);
  float Duration() const { return particles_ ? delay + particles_->duration : 0; }

  // Starts afresh.
  void Play();
  // Lets the living particles run out.
  void Stop() { emitting_ = false; }
  void Clear();
  bool IsPlaying() const { return emitting_ || !living_.empty(); }
  int Count() const { return static_cast<int>(living_.size()); }

  bool playOnEnable = true;
  // Seconds from Play to the first particle.
  float delay = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override { Clear(); }
  void Update() override;
  void BuildMesh(Mesh& mesh) override;

 private:
  struct Particle {
    int emitter;
    std::uint32_t seed;
    float age;
    float life;
    Vec2 worldOrigin;
  };

  void Emit(float from, float to, float sinceThen);
  void Spawn(int emitter, float age);
  void Draw(const Particle& particle, Mesh& mesh) const;

  Ref<ParticleEffect> particles_;
  std::vector<Particle> living_;
  float time_ = 0;
  bool emitting_ = false;
};

}  // namespace kest
