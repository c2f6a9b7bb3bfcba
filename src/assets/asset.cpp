/*
 * Carries a pooled instance through its uses: the placement noted at its creation is restored on
 * each reuse, and a return hands it to KeAssetManager. For a part of the interface each use begins
 * with OnLoad and ends with OnUnload, the unload event and the disposal of what was tied to that
 * use.
 */
#include "assets/asset.h"

#include "assets/asset_manager.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeAsset, Component) {}
KEST_REGISTER(KeAssetUI, KeAsset) { KEST_HANDLERS(PutAsset); }
KEST_REGISTER(KeAssetActor, KeAsset) {}

void KeAsset::InitAsset(EAssetType type) {
  rectTransformData = GetNode()->GetPlacement();
  AssetType = type;
}

void KeAsset::GetAsset(EAssetType type) {
  GetNode()->SetPlacement(rectTransformData);
  AssetType = type;
  isFreeInPool = false;
  SetActive(true);
}

void KeAsset::PutAsset() {
  // The test also sets the flag, so a second return stops here and the instance cannot enter its
  // pool twice.
  if (!IsAlive() || std::exchange(isFreeInPool, true)) return;
  SetActive(false);
  KeAssetManager::Instance().PutAsset(AssetType, Handle(this));
}

void KeAssetUI::Start() {
  OnStart();
  Load();
}

void KeAssetUI::Load() {
  OnLoad();
  onLoad.OnNext();
}

void KeAssetUI::GetAsset(EAssetType type) {
  KeAsset::GetAsset(type);
  GetNode()->SetAsLastSibling();
  Load();
}

void KeAssetUI::PutAsset() {
  if (!IsAlive() || IsFreeInPool()) return;
  // All this precedes the base call, while the part is still active and not yet marked free.
  RunGuarded(TypeName(typeid(*this)), [this] { OnUnload(); });
  TriggerOnUnloadEvent();
  KeAsset::PutAsset();
}

Observable<> KeAssetUI::OnLoadAsObservable() const {
  return IsFreeInPool() ? Observable<>::Return() : onLoad.AsObservable();
}

Observable<> KeAssetUI::OnUnloadAsObservable() const {
  return IsFreeInPool() ? Observable<>::Return() : onUnload.AsObservable();
}

void KeAssetUI::TriggerOnUnloadEvent() {
  onUnload.OnNext();
  onUnload.Clear();
  disposablesOnUnload.Clear();
}

void KeAssetUI::AddDisposableOnUnload(Disposable disposable) {
  if (!IsAlive()) return disposable.Dispose();
  // One destroy listener serves every later use too; it acts only if something still waits to be
  // disposed.
  if (!std::exchange(unloadsOnDestroy, true)) {
    GetNode()->OnDestroyed().Subscribe(this, [this] {
      if (!disposablesOnUnload.IsEmpty()) TriggerOnUnloadEvent();
    });
  }
  disposablesOnUnload.Add(std::move(disposable));
}

Disposable AddToUntilUnload(Disposable disposable, Handle<KeAssetUI> asset) {
  asset ? asset->AddDisposableOnUnload(disposable) : disposable.Dispose();
  return disposable;
}

}  // namespace kest
