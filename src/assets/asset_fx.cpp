/*
 * Plays pooled particle effects and the sounds that accompany them. A new and a reused effect both
 * end in Play, which starts the particles and the timer that returns the effect to its pool. The
 * sound component works by itself, each time it is enabled.
 */
#include "assets/asset_fx.h"

#include "core/sound/sound_manager.h"
#include "core/utils/transform_utils.h"
#include "engine/animation/particles.h"
#include "engine/async/wait.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

constexpr float kSecondsWithoutParticles = 1;

}  // namespace

KEST_REGISTER(KeAssetFX, KeAsset) {}
KEST_REGISTER(KeAssetSoundEvn, Component) { KEST_OPTIONAL_FIELDS(m_ListSnd, m_fDelay); }

void KeAssetFX::InitAsset(EAssetType type) {
  KeAsset::InitAsset(type);
  Play();
}

void KeAssetFX::GetAsset(EAssetType type) {
  KeAsset::GetAsset(type);
  Play();
}

// An effect that is put back early must not have its next use cut short.
void KeAssetFX::PutAsset() {
  timedReturn.Dispose();
  KeAsset::PutAsset();
}

void KeAssetFX::Play() {
  ps = GetNode()->GetInChildren<Particles>();
  if (ps) ps->Play();
  timedReturn = CallAfter(this, ps ? ps->Duration() : kSecondsWithoutParticles, [this] { PutAsset(); });
}

void KeAssetFX::SetSortingOrder(int order) {
  if (!ps) return;
  // Negative orders are raised to 0: -3 is applied as 0, while 5 stays 5.
  for (const auto particles : ps->GetNode()->GetAllInChildren<Particles>())
    particles->SetSortingOrder(std::max(order, 0));
}

void KeAssetSoundEvn::OnCreate() {
  for (const Handle<AudioSource> source : m_ListSnd) {
    // Silenced here, so that the sources wait for Play and its delay.
    source->Stop();
    source->playOnEnable = false;
  }
}

void KeAssetSoundEvn::OnEnable() {
  volume = 1;
  if (const Handle<Node> parent = GetNode()->Parent())
    KeTransformUtils::SetLayerRecursively(GetNode(), parent->Layer());
  // The routine waits at least a frame before it reads the volume, so SetTemporalVolume still
  // counts when called right after showing the effect.
  StartRoutine(Play());
}

Routine KeAssetSoundEvn::Play() {
  co_await NextFrame();
  co_await Delay(m_fDelay);
  KeSoundManager::PlayBattleFx(GetNode(), m_ListSnd, volume);
}

}  // namespace kest
