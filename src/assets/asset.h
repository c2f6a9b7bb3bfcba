#pragma once

#include "assets/asset_type.h"
#include "engine/scene/component.h"

namespace kest {

// The root component of a template whose instances KeAssetManager hands out and takes back.
class KeAsset : public Component {
 public:
  // A new instance has just been placed.
  virtual void InitAsset(EAssetType type);
  // The instance leaves its pool, placed as it first was.
  virtual void GetAsset(EAssetType type);
  // Back into the pool. Harmless when repeated.
  virtual void PutAsset();

  bool IsFreeInPool() const { return isFreeInPool; }

  EAssetType AssetType = EAssetType::UI;

 private:
  Placement rectTransformData;
  bool isFreeInPool = false;
};

class KeAssetUI;

// Disposes at once when the part is gone.
Disposable AddToUntilUnload(Disposable disposable, Handle<KeAssetUI> asset);

// A window, a cell or any other pooled part of the interface.
class KeAssetUI : public KeAsset {
 public:
  void GetAsset(EAssetType type) override;
  void PutAsset() override;

  // While the part is free in its pool these yield at once. A subscriber hears one unload at most.
  Observable<> OnLoadAsObservable() const;
  Observable<> OnUnloadAsObservable() const;

  // Ends a subscription with this use of the part.
  void AddDisposableOnUnload(Disposable disposable);
  // Listens to a subject, property or stream until then.
  template <class Stream, class Listener>
  void SubscribeUntilUnload(const Stream& stream, Listener listener) {
    AddToUntilUnload(stream.Subscribe(this, std::move(listener)), Handle(this));
  }

 protected:
  void Start() override;
  // Once in the object's life.
  virtual void OnStart() {}
  // Once for each use: after the caller has filled a new part, but before it receives a reused one.
  virtual void OnLoad() {}
  virtual void OnUnload() {}

 private:
  void Load();
  void TriggerOnUnloadEvent();

  Subject<> onLoad;
  Subject<> onUnload;
  CompositeDisposable disposablesOnUnload;
  bool unloadsOnDestroy = false;

  // Hides the network's kNoWindow from every window and part: what they send names their window, so that what they
  // draw after the answer can ask whether that window is still open.
  static constexpr int kNoWindow = 0;
};

// The base of a fighter.
class KeAssetActor : public KeAsset {};

}  // namespace kest
