/*
 * Loads particle effects and plays them as one mesh per component. Update ages the living
 * particles, removes the expired ones and walks the effect's timeline, where Emit works out what
 * is due and Spawn stores little more than a seed, an age and a life. Draw derives position, size
 * and colour afresh from those, so no motion is accumulated from frame to frame. Particles refer
 * to their emitters by index, which ties them to the effect they were born from.
 */
#include "engine/animation/particles.h"

#include "engine/async/clock.h"
#include "engine/render/sprite.h"
#include "engine/resources/definition.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"

namespace kest {
namespace {

using Range = ParticleEffect::Range;

constexpr int kMaxParticles = 2000;
constexpr std::uint32_t kGoldenStep = 0x9e3779b9;

// The same seed rolls the same numbers. It leaves the game's source of chance alone, so looks never change outcomes.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed * 0x2545f491) {}

  float Roll() {
    std::uint32_t bits = state_ += kGoldenStep;
    bits = (bits ^ (bits >> 16)) * 0x85ebca6b;
    bits = (bits ^ (bits >> 13)) * 0xc2b2ae35;
    // The top 24 bits fit a float exactly, so the result reaches 0 but stays below 1.
    return (bits >> 8) / static_cast<float>(1 << 24);
  }
  float Roll(Range range) { return Lerp(range.min, range.max, Roll()); }

 private:
  std::uint32_t state_;
};

// A single word is both front and back, which makes min and max equal.
Range ParseRange(std::string_view text) {
  const std::vector<std::string_view> words = SplitWords(text);
  if (words.empty() || words.size() > 2) throw std::invalid_argument("a range is one number or two");
  return {KeyValue::Parse(words.front()).Number(), KeyValue::Parse(words.back()).Number()};
}

Blend ParseBlend(std::string_view text) {
  Blend blend{};
  ParseField(text, blend);
  return blend;
}

ParticleEffect::Emitter ReadEmitter(const XmlElement& element) {
  element.Expect("emitter", {"sprite", "blend", "delay", "burst", "rate",    "life",  "at",   "area",
                             "radius", "angle", "speed", "drag",  "gravity", "trail", "size", "rotation",
                             "spin",   "align", "grow",  "alpha", "color",   "tints"});
  // Designated initialisers must keep the order in which Emitter declares its members. `burst` is
  // clamped while still a float, so a huge number cannot overflow the cast to int. The default
  // alpha, "1 0.6:1 0", stays full for 60% of a life and then fades out.
  ParticleEffect::Emitter emitter{
      .sprite = Sprite::Find(element.Required("sprite")),
      .blend = element.Read("blend", "Normal", ParseBlend),
      .delay = element.Number("delay"),
      .burst = static_cast<int>(std::clamp<float>(element.Number("burst"), 0, kMaxParticles)),
      .rate = std::clamp<float>(element.Number("rate"), 0, kMaxParticles),
      .life = element.Read("life", "0.5", ParseRange),
      .at = element.Read("at", "0", KeyValue::Parse).Pair(),
      .area = element.Read("area", "0", KeyValue::Parse).Pair(),
      .radius = element.Read("radius", "0", ParseRange),
      .angle = element.Read("angle", "0 360", ParseRange),
      .speed = element.Read("speed", "0", ParseRange),
      .drag = element.Number("drag"),
      .gravity = element.Read("gravity", "0", KeyValue::Parse).Pair(),
      .trail = element.Flag("trail"),
      .size = element.Read("size", "32", ParseRange),
      .rotation = element.Read("rotation", "0", ParseRange),
      .spin = element.Read("spin", "0", ParseRange),
      .align = element.Flag("align"),
      .grow = element.Read("grow", "1", Curve::Parse),
      .alpha = element.Read("alpha", "1 0.6:1 0", Curve::Parse),
      .color = element.Read("color", "1", Gradient::Parse),
      .tints = element.Read("tints", "1", Gradient::Parse),
  };
  // BuildMesh and Draw use the sprite without checking it.
  if (!emitter.sprite) element.Fail(Format("there is no sprite {0}", element.Text("sprite")));
  return emitter;
}

}  // namespace

Ref<ParticleEffect> ParticleEffect::Load(std::string_view assetPath) {
  const XmlElement root = ReadDefinition(assetPath, kExtension);
  root.Expect("particles", {"duration", "loop"});
  ParticleEffect effect{root.Number("duration", 1), root.Flag("loop")};
  // Update takes up to one duration off the frame's time per pass, so a looping effect of zero
  // length would never let it finish.
  if (effect.duration < 0.01f) root.Fail("the duration is too short");
  for (const XmlElement& child : root.children) effect.emitters.push_back(ReadEmitter(child));
  return Share(std::move(effect));
}

void ParseField(std::string_view text, Ref<ParticleEffect>& value) {
  value = ParseDefinitionField<ParticleEffect>(text);
}

KEST_REGISTER(Particles, Graphic) {
  KEST_FIELD_AS("particles", particles_);
  KEST_OPTIONAL_FIELDS(playOnEnable, delay);
  KEST_HANDLERS(Play, Stop);
}

void Particles::SetEffect(Ref<ParticleEffect> particles) {
  // Must come before the change of effect: living particles hold indices into the old effect's
  // emitters.
  Clear();
  particles_ = std::move(particles);
}

void Particles::OnEnable() {
  if (playOnEnable) Play();
}

void Particles::Play() {
  Clear();
  // Time below zero is the delay. Emit finds nothing due there, unless an emitter's own delay is
  // negative.
  time_ = -delay;
  // Without an effect nothing is emitted or living, so Update returns before it touches the null
  // reference.
  emitting_ = static_cast<bool>(particles_);
}

void Particles::Clear() {
  living_.clear();
  time_ = 0;
  emitting_ = false;
  SetMeshDirty();
}

void Particles::Update() {
  float seconds = Clock::DeltaTime();
  if (!IsPlaying() || seconds <= 0) return;
  // Also covers the frame in which the last particle expires, so that it disappears from the mesh.
  SetMeshDirty();
  // Ageing comes before emission because newborns already get their exact age from Emit.
  for (Particle& particle : living_) particle.age += seconds;
  std::erase_if(living_, [](const Particle& particle) { return particle.age >= particle.life; });

  // One pass for each stretch of the timeline within this frame. With a looping duration of 0.6,
  // time 0.5 and a frame of 0.25, the passes cover 0.5 to 0.6 with 0.15 left over, then 0 to 0.15.
  // Time restarts at 0, so the component's delay is not repeated.
  while (emitting_ && seconds > 0) {
    const float left = particles_->duration - time_;
    const float step = std::min(seconds, left);
    seconds -= step;
    Emit(time_, time_ + step, seconds);
    time_ = step < left ? time_ + step : 0;
    if (step >= left) emitting_ = particles_->loop;
  }
}

// Everything due from `from` up to but not including `to`.
void Particles::Emit(float from, float to, float sinceThen) {
  for (int index = 0; index < static_cast<int>(particles_->emitters.size()); ++index) {
    const ParticleEffect::Emitter& emitter = particles_->emitters[index];
    const float start = from - emitter.delay;
    const float end = to - emitter.delay;
    if (end <= 0) continue;
    // Just one stretch per round starts at or before the emitter's zero and ends after it, so the
    // burst is not repeated within a round.
    for (int i = 0; start <= 0 && i < emitter.burst; ++i) Spawn(index, end + sinceThen);
    // Particle i is due at i / rate, whatever the frame rate. At 10 a second, the stretch from
    // 0.05 to 0.25 yields i = 1 and 2, aged 0.15 and 0.05 at its end. A rate of 0 skips the loop,
    // and with it the division.
    for (float i = std::ceil(std::max(start, 0.0f) * emitter.rate); i < end * emitter.rate; ++i)
      Spawn(index, end - i / emitter.rate + sinceThen);
  }
}

void Particles::Spawn(int emitter, float age) {
  // Shared by all components. Successive seeds are what lets Draw fan the angles out in golden
  // steps.
  static std::uint32_t born = 0;
  const std::uint32_t seed = ++born;
  // The inverted seed keeps this roll apart from the sequence Draw starts from the seed itself.
  const float life = Dice(~seed).Roll(particles_->emitters[emitter].life);
  // After a long frame a particle may be due and already over; it is not stored.
  if (age < life && Count() < kMaxParticles) living_.push_back({emitter, seed, age, life, GetNode()->WorldPosition()});
}

// With nothing living the effect is not touched, so it may be null here.
void Particles::BuildMesh(Mesh& mesh) {
  // Emitter by emitter, so that each lies on the one before and their particles share a draw call.
  for (int index = 0; !living_.empty() && index < static_cast<int>(particles_->emitters.size()); ++index) {
    const ParticleEffect::Emitter& emitter = particles_->emitters[index];
    mesh.Use(Paint{.texture = emitter.sprite->texture, .blend = emitter.blend});
    for (const Particle& particle : living_)
      if (particle.emitter == index) Draw(particle, mesh);
  }
}

void Particles::Draw(const Particle& particle, Mesh& mesh) const {
  const ParticleEffect::Emitter& emitter = particles_->emitters[particle.emitter];
  // Restarted from the seed for every drawing, so the rolls below must keep their number and order
  // throughout a particle's life. A roll made only under some changing condition would make all
  // later ones flicker.
  Dice dice(particle.seed);
  const float age = particle.age;
  const float share = age / particle.life;

  // Steps of the golden ratio spread even a handful of particles evenly.
  const float angle = Lerp(emitter.angle.min, emitter.angle.max, particle.seed * kGoldenStep / 0x1p32f);
  // The integral of a speed that decays exponentially. With drag 3, a speed of 300 approaches a
  // distance of 100 and goes no further. Zero drag needs its own case to avoid dividing by zero.
  const float travel = emitter.drag > 0 ? (1 - std::exp(-emitter.drag * age)) / emitter.drag : age;
  const float radius = dice.Roll(emitter.radius);
  const float distance = radius + dice.Roll(emitter.speed) * travel;
  Vec2 position = emitter.at + emitter.area * Vec2{dice.Roll() - 0.5f, dice.Roll() - 0.5f};
  position += Affine::From({}, angle, {1, 1}).xAxis * distance + emitter.gravity * (age * age / 2);
  // The birthplace seen from where the node is now, which cancels the node's movement since.
  if (emitter.trail) position += GetNode()->ToLocal(particle.worldOrigin);

  const float turn = dice.Roll(emitter.rotation) + (emitter.align ? angle : 0);
  const float rotation = turn + dice.Roll(emitter.spin) * age;
  const Sprite& sprite = *emitter.sprite;
  // Half extents, as the corners below run from -1 to 1. A 64 by 32 sprite with a rolled size of
  // 40 and a grow of 1 gets 20 by 10.
  const Vec2 half = sprite.size * (dice.Roll(emitter.size) * emitter.grow.Evaluate(share) / sprite.size.x / 2);
  Color color = GetColor() * emitter.color.Evaluate(share) * emitter.tints.Evaluate(dice.Roll());
  // The curve may overshoot, as with OutBack, hence the clamp.
  color.a *= Clamp01(emitter.alpha.Evaluate(share));

  const Affine placement = Affine::From(position, rotation, half);
  const Rect& uv = sprite.uv;
  // Corners and texture coordinates pair up by position. The lower local y takes the larger v, so
  // v runs against y.
  mesh.AddQuad({placement * Vec2{-1, -1}, placement * Vec2{-1, 1}, placement * Vec2{1, 1}, placement * Vec2{1, -1}},
               {Vec2{uv.min.x, uv.max.y}, uv.min, Vec2{uv.max.x, uv.min.y}, uv.max}, color);
}

}  // namespace kest
