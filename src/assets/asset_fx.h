#pragma once

#include "assets/asset.h"

namespace kest {

class AudioSource;
class Particles;

// A particle effect that goes back to its pool when it has run.
class KeAssetFX : public KeAsset {
 public:
  void InitAsset(EAssetType type) override;
  void GetAsset(EAssetType type) override;
  void PutAsset() override;
  void SetSortingOrder(int order);

 private:
  void Play();

  Handle<Particles> ps;
  Disposable timedReturn;
};

// Plays an effect's sounds whenever it is shown, if its battle is on the screen.
class KeAssetSoundEvn : public Component {
 public:
  // Until it is next shown.
  void SetTemporalVolume(float v) { volume = v; }

  List<Handle<AudioSource>> m_ListSnd;
  float m_fDelay = 0;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine Play();

  float volume = 1;
};

}  // namespace kest
