#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_type.h"
#include "core/singleton_manager.h"
#include "engine/async/cancellation.h"
#include "engine/resources/resources.h"

namespace kest {

class KeAsset;
class SpriteAtlas;
class Template;
struct SkeletonData;

// Turns asset paths into templates, instances and other assets, and pools the instances that are handed back.
class KeAssetManager : public KeSingletonManager<KeAssetManager> {
 public:
  // SpriteAtlas::Binder.
  using AtlasBinder = std::function<void(Ref<SpriteAtlas>)>;

  static bool IsMappablePath(std::string_view path);
  // The path as the AssetPathMap table redirects it, and whether it did.
  static std::pair<std::string, bool> GetMappedPath(std::string_view path);

  // Null when there is none. The Async forms first fetch the on-demand bundle that the path may need, and are
  // cancelled by a soft restart.
  Ref<Template> LoadAsset(EAssetType type, std::string_view path);
  Task<Ref<Template>> LoadAssetAsync(EAssetType type, std::string path);

  // A Sprite, AudioClip, VideoClip... by its path without the extension. Null, with a warning, when there is none.
  template <class T>
  Ref<T> LoadAsset(std::string_view path) {
    const std::string mapped = GetMappedPath(path).first;
    Ref<T> asset;
    if constexpr (requires { T::Find(mapped); }) {
      asset = T::Find(mapped);
    } else {
      asset = Resources::Load<T>(mapped);
    }
    if (!asset) WarnMissing(mapped);
    return asset;
  }
  template <class T>
  Task<Ref<T>> LoadAssetAsync(std::string path, CancellationToken token = {}) {
    co_await EnsureBundleAsync(path, token);
    co_return LoadAsset<T>(path);
  }

  // A new instance that no pool knows of.
  Handle<Node> GetInstantAsset(EAssetType type, std::string_view path, Handle<Node> parent);
  Task<Handle<Node>> GetInstantAssetAsync(EAssetType type, std::string path, Handle<Node> parent);

  // The newest pooled instance, or else a new one. Null, with a warning, when there is no such template.
  Handle<Node> GetAsset(EAssetType type, std::string_view path, Handle<Node> parent);
  Handle<Node> GetAssetKeepScale(EAssetType type, std::string_view path, Handle<Node> parent);
  // The same, giving the instance's T.
  template <class T>
  Handle<T> GetAsset(EAssetType type, std::string_view path, Handle<Node> parent) {
    const Handle<Node> instance = GetAsset(type, path, parent);
    if (!instance) return nullptr;
    if constexpr (Keyed<T>) {
      return instance->Get<T>(LookupKeyOf<T>());
    } else {
      return instance->Get<T>();
    }
  }

  // Files an instance in its pool. The asset's own PutAsset ends in the first; the second is for instances without a
  // KeAsset, and warns when given one.
  void PutAsset(EAssetType type, Handle<KeAsset> asset);
  void PutAsset(EAssetType type, Handle<Node> instance);
  // Either of the two: one with a KeAsset goes back through that asset's PutAsset, which clears what it showed, under
  // the type it was taken as. For instances of a template that the tables name, which may or may not be an asset.
  void PutBack(EAssetType type, Handle<Node> instance);
  // Pools the children that have a KeAsset, or destroys every child.
  void PutAssetChild(Handle<Node> parent, bool destroy = false);
  // Pools every child, through PutBack: for a root that mixes assets with plain instances, which PutAssetChild leaves
  // in place.
  void PutBackChildren(EAssetType type, Handle<Node> parent);

  // The atlases that fighters and the cast are dressed from.
  static constexpr std::array<std::string_view, 2> kFigureAtlasTags = {"AtlasSpriteChar", "AtlasWardrobe"};
  // Those that most windows show, read while the title waits for the player.
  static constexpr std::array<std::string_view, 7> kCommonAtlasTags = {
      "AtlasCommon", "AtlasItem", "AtlasBuff", "AtlasSklAct", "AtlasSklPas", "AtlasCharList", "AtlasChar"};

  // A tag is "Atlas" and the name of an atlas, or of a sprite folder that an atlas packs among others.

  // The engine's request for an atlas: `bind` is called with it as soon as it is loaded, at once when it is there
  // already. A later request for the tag replaces the binder that waits.
  void RequestAtlas(std::string tag, AtlasBinder bind);
  // Reads an atlas ahead of its first use, its pages on a worker. It waits until a request takes it.
  void PreloadAtlas(std::string_view tag) { LoadAtlasAsync(tag); }
  // Loads again the atlases that requests still wait for, once bundles have come.
  void BindPendingAtlases();
  // Ends when the atlas is loaded, or is found missing. One load runs for a tag at a time.
  Task<> LoadAtlasAsync(std::string_view tag);
  // What a test can wait on.
  bool IsAtlasPending(std::string_view tag) const { return pendingAtlases.contains(tag); }
  bool IsAtlasLoading(std::string_view tag) const { return loadingAtlases.contains(tag); }
  bool IsAtlasLoaded(std::string_view tag) const { return loadedAtlases.contains(tag); }
  // Parses the templates of windows and effects, and then the figures, from now on, a few a frame, so that no window's
  // first opening has to. They are kept until ClearAll.
  void PreloadTemplates();
  bool IsPreloading() const { return preloading.IsRunning(); }

  void ClearAll();
  void OnUnloadGame() override;

 protected:
  void Initialize() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct AssetPoolObject {
    double PutTime;
    Handle<Node> Object;
  };
  struct Slot {
    std::map<std::string, Ref<Template>, std::less<>> templates;
    std::map<std::string, std::vector<AssetPoolObject>, std::less<>> pools;
  };
  using Attach = void (*)(Handle<Node> node, Handle<Node> parent);

  static void WarnMissing(std::string_view path);
  Slot& SlotOf(EAssetType type) { return slots.at(static_cast<int>(type)); }
  Task<> EnsureBundleAsync(std::string path, CancellationToken token);
  Handle<Node> GetAttached(EAssetType type, std::string_view path, Handle<Node> parent, Attach attach);
  Handle<Node> TakeFromPool(EAssetType type, std::string_view name);
  void PushToAssetPool(EAssetType type, Handle<Node> instance);
  Routine GC_AssetPool();
  Routine PreloadEachFrame(std::vector<std::string> paths, std::vector<std::string> figures);
  void ListenForAtlasRequests();
  Task<> BindAtlasAsync(std::string tag);
  Task<> ReadAtlasAsync(std::string tag);
  // Hands each loaded atlas to the request that waits for it, and forgets both.
  void ResolveUnbindedAtlases();

  std::array<Slot, static_cast<int>(EAssetType::Misc) + 1> slots;
  std::map<std::string, AtlasBinder, std::less<>> pendingAtlases;
  std::map<std::string, Task<>, std::less<>> loadingAtlases;
  // By the atlas's name.
  std::map<std::string, Task<Ref<SpriteAtlas>>, std::less<>> readingAtlases;
  // Until a request takes them.
  std::map<std::string, Ref<SpriteAtlas>, std::less<>> loadedAtlases;
  std::vector<Ref<Template>> preloadedTemplates;
  std::vector<Ref<SkeletonData>> preloadedFigures;
  RoutineHandle preloading;
  CancellationSource cts;
  bool assetPoolOff = false;
};

}  // namespace kest
