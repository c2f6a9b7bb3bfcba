/*
 * Maps linear progress to eased progress. The shapes are written once, as slow starts, and Out and
 * InOut derive the others by mirroring them. Eased deals with both ends itself, so the shapes are
 * called only for values strictly between 0 and 1.
 */
#include "engine/animation/ease.h"

#include <cmath>
#include <numbers>

namespace kest {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Sine(float t) { return 1 - std::cos(t * kPi / 2); }
float Quad(float t) { return t * t; }
float Cubic(float t) { return t * t * t; }

// Negative until t passes 1.7 / 2.7, about 0.63: at 0.5 it gives -0.0875.
float Back(float t) {
  constexpr float kPull = 1.7f;
  return t * t * ((kPull + 1) * t - kPull);
}

// Both swing around zero, further and further, and end at 1.
float Elastic(float t) { return Cubic(t) * t * std::cos((1 - t) * 6.5f * kPi); }
float Bounce(float t) { return Quad(t) * std::abs(std::cos((1 - t) * 2.5f * kPi)); }

float Out(float (*in)(float), float t) { return 1 - in(1 - t); }
// Two half-size copies that meet at 0.5: with Quad, 0.25 gives 0.125 and 0.75 gives 0.875.
float InOut(float (*in)(float), float t) { return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2; }

}  // namespace

float Eased(Ease ease, float t) {
  if (t <= 0) return 0;
  // Written as a negation so that NaN also ends at 1.
  if (!(t < 1)) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::Step: return 0;
    case Ease::InSine: return Sine(t);
    case Ease::OutSine: return Out(Sine, t);
    case Ease::InOutSine: return InOut(Sine, t);
    case Ease::InQuad: return Quad(t);
    case Ease::OutQuad: return Out(Quad, t);
    case Ease::InOutQuad: return InOut(Quad, t);
    case Ease::InCubic: return Cubic(t);
    case Ease::OutCubic: return Out(Cubic, t);
    case Ease::InOutCubic: return InOut(Cubic, t);
    case Ease::InBack: return Back(t);
    case Ease::OutBack: return Out(Back, t);
    case Ease::OutBounce: return Out(Bounce, t);
    case Ease::OutElastic: return Out(Elastic, t);
  }
  return t;
}

}  // namespace kest
