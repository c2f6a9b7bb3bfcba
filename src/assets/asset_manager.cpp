/*
 * Loads templates by type and path, hands out their instances and keeps returned ones for reuse.
 * GetAsset looks in the type's pool first and instantiates only when nothing is free there; a
 * routine destroys instances that stay unused too long. It also serves the engine's requests for
 * sprite atlases: a binder waits in pendingAtlases until its atlas has been read, and
 * ResolveUnbindedAtlases then calls it. Templates and figures can be read ahead, a little in each
 * frame. OnUnloadGame drops all of this and starts afresh.
 */
#include "assets/asset_manager.h"

#include <chrono>

#include "assets/asset.h"
#include "assets/bundles/asset_bundle_manager.h"
#include "core/debug.h"
#include "core/define/preference_keys.h"
#include "core/singleton_making.h"
#include "core/utils/transform_utils.h"
#include "engine/animation/skeleton.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/io/preferences.h"
#include "engine/render/sprite.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine_walk.h"
#include "engine/templates/template.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/client/table_manager.h"

namespace kest {

KEST_SINGLETON(KeAssetManager);
namespace {

constexpr double kCleanUpSeconds = 5;
constexpr char kFreeMark[] = "*";
constexpr std::string_view kFiguresFolder = "Figures/";

std::vector<std::string_view> FoldersToSearch(EAssetType type, bool isMapped) {
  // A mapped path is already complete, and types from Sound on are given with theirs, so both are
  // tried as they stand. For the rest the order decides which folder wins when several hold the
  // same name.
  if (isMapped || type >= EAssetType::Sound) return {""};
  if (type == EAssetType::Effect) return {"UI-Fx/", "UI/", "Builtin/"};
  return {"UI/", "Builtin/", "UI-Fx/"};
}

std::string AtlasIndexPath(std::string_view name) {
  return Format("{0}{1}{2}", SpriteAtlas::kFolder, name, SpriteAtlas::kExtension);
}

// The atlas that a tag names, or else the one that packs the tag's folder among others.
std::string AtlasNameOf(std::string_view tag) {
  // The prefix is cut by length alone; the minimum keeps substr within range for a tag shorter
  // than the prefix, which leaves an empty name.
  const std::string_view name = tag.substr(std::min(SpriteAtlas::kTagPrefix.size(), tag.size()));
  if (Resources::Exists(AtlasIndexPath(name))) return std::string(name);
  return KeAssetBundleManager::Instance().Config.GetSpriteBundleNameFromAtlasTag(tag);
}

}  // namespace

void KeAssetManager::Initialize() {
  // Read here and in OnUnloadGame only, so a changed preference takes effect at the next unload,
  // not at once.
  assetPoolOff = Preferences::GetInt(KeDefine::PrefKey_AssetPoolOff) > 0;
  StartRoutine(GC_AssetPool());
}

void KeAssetManager::OnEnable() {
  // Only the instance that Existing() returns may touch the requester: a duplicate would otherwise
  // take it over, or remove it when disabled.
  if (Existing().Id() == Id()) ListenForAtlasRequests();
}

void KeAssetManager::OnDisable() {
  if (Existing().Id() == Id()) SpriteAtlas::SetRequester({});
}

void KeAssetManager::ListenForAtlasRequests() {
  SpriteAtlas::SetRequester(
      [this](std::string tag, SpriteAtlas::Binder bind) { RequestAtlas(std::move(tag), std::move(bind)); });
}

void KeAssetManager::OnUnloadGame() {
  assetPoolOff = Preferences::GetInt(KeDefine::PrefKey_AssetPoolOff) > 0;
  // Atlas reads hold the earlier token and check it after their wait, so that one begun before the
  // unload does not write into the maps cleared below.
  cts.Renew();
  pendingAtlases.clear();
  loadedAtlases.clear();
  loadingAtlases.clear();
  readingAtlases.clear();
  // So that the engine asks again for what it asked for in vain.
  if (IsEnabled()) ListenForAtlasRequests();
  ClearAll();
}

void KeAssetManager::ClearAll() {
  preloading.Stop();
  preloadedTemplates.clear();
  preloadedFigures.clear();
  // The slots are swapped for empty ones first, so anything put back while the old instances are
  // destroyed cannot alter the pools being walked.
  for (const Slot& slot : std::exchange(slots, {})) {
    for (const auto& [name, pool] : slot.pools) {
      for (const AssetPoolObject& entry : pool) {
        if (entry.Object) entry.Object->Destroy();
      }
    }
  }
  // Comes last, once the slots and the preload lists have let go of their templates and figures.
  Resources::ReleaseUnused();
}

// The mark must be among the first five characters: "ab#c" qualifies, "abcde#" does not.
bool KeAssetManager::IsMappablePath(std::string_view path) { return Contains(path.substr(0, 5), "#"); }

std::pair<std::string, bool> KeAssetManager::GetMappedPath(std::string_view path) {
  const auto mapped = IsMappablePath(path) ? KeTableManager::Instance().AssetPathMap().Map(path) : std::nullopt;
  return {mapped.value_or(std::string(path)), mapped.has_value()};
}

Ref<Template> KeAssetManager::LoadAsset(EAssetType type, std::string_view path) {
  const auto [mapped, isMapped] = GetMappedPath(path);
  auto& templates = SlotOf(type).templates;
  // The cache goes by the name of the mapped path and is separate for each slot. A failed load is
  // not stored, so a later call searches the folders again and finds what a bundle has brought
  // since.
  if (const auto cached = templates.find(Resources::NameOf(mapped)); cached != templates.end()) return cached->second;

  for (const std::string_view folder : FoldersToSearch(type, isMapped)) {
    const Ref<Template> loaded = Resources::Load<Template>(Format("{0}{1}{2}", folder, mapped, Template::kExtension));
    if (!loaded) continue;
    templates.emplace(Resources::NameOf(mapped), loaded);
    return loaded;
  }
  return nullptr;
}

Task<Ref<Template>> KeAssetManager::LoadAssetAsync(EAssetType type, std::string path) {
  // Once the bundle is prepared, the ordinary load does the rest, cache included.
  co_await EnsureBundleAsync(path, {});
  co_return LoadAsset(type, path);
}

Task<> KeAssetManager::EnsureBundleAsync(std::string path, CancellationToken token) {
  // Either side can end the wait: the caller through its own token, or the unloading of the game
  // through the manager's.
  const CancellationToken linked = CancellationToken::Linked(cts.Token(), token);
  co_await KeAssetBundleManager::Instance().PrepareAssetAsync(GetMappedPath(path).first, linked);
  co_await NextFrame(linked);
}

void KeAssetManager::WarnMissing(std::string_view path) { KeDebug::LogWarning(Format("Can't load {0}", path)); }

Handle<Node> KeAssetManager::GetInstantAsset(EAssetType type, std::string_view path, Handle<Node> parent) {
  const Ref<Template> source = LoadAsset(type, path);
  return source ? source->Instantiate(parent) : nullptr;
}

Task<Handle<Node>> KeAssetManager::GetInstantAssetAsync(EAssetType type, std::string path, Handle<Node> parent) {
  const Ref<Template> source = co_await LoadAssetAsync(type, path);
  // The parent may have been destroyed during the wait; the caller then gets Cancelled instead of
  // an instance.
  if (Owner(parent).IsGone()) throw Cancelled();
  co_return source ? source->Instantiate(parent) : nullptr;
}

Handle<Node> KeAssetManager::GetAsset(EAssetType type, std::string_view path, Handle<Node> parent) {
  return GetAttached(type, path, parent, KeTransformUtils::AttachTransformIdentity);
}

Handle<Node> KeAssetManager::GetAssetKeepScale(EAssetType type, std::string_view path, Handle<Node> parent) {
  return GetAttached(type, path, parent, KeTransformUtils::AttachTransformKeepLocalScale);
}

Handle<Node> KeAssetManager::GetAttached(EAssetType type, std::string_view path, Handle<Node> parent, Attach attach) {
  if (const Handle<Node> reused = TakeFromPool(type, Resources::NameOf(path))) {
    attach(reused, parent);
    // A new instance would start on its parent's layer: a copy that kept the layer of the window it last served would
    // open its tooltips and effects on that window's roots.
    KeTransformUtils::SetLayerRecursively(reused, parent ? parent->Layer() : 0, /*force=*/true);
    // A new instance would be the last child too, and rows and columns go by that order.
    reused->SetAsLastSibling();
    const Handle<KeAsset> asset = reused->GetAny<KeAsset>(EngineWalk());
    // A KeAsset restores its first placement over what attach has just set, and activates itself;
    // a plain node is merely shown.
    asset ? asset->GetAsset(type) : reused->SetActive(true);
    return reused;
  }

  const Handle<Node> created = GetInstantAsset(type, path, parent);
  if (!created) {
    KeDebug::LogWarning(Format("InstantAsset is Null :{0}", path));
    return nullptr;
  }
  // Must precede InitAsset, which records the placement that every later GetAsset restores.
  attach(created, parent);
  if (const Handle<KeAsset> asset = created->GetAny<KeAsset>(EngineWalk())) asset->InitAsset(type);
  return created;
}

Handle<Node> KeAssetManager::TakeFromPool(EAssetType type, std::string_view name) {
  const auto found = SlotOf(type).pools.find(name);
  if (found == SlotOf(type).pools.end()) return nullptr;
  // Takes the instance put back last. Entries that were destroyed while free are dropped on the
  // way, and the mark is trimmed so that the instance can be pooled again.
  for (auto& pool = found->second; !pool.empty();) {
    const Handle<Node> instance = pool.back().Object;
    pool.pop_back();
    if (!instance || instance->IsDoomed()) continue;
    instance->SetName(TrimEnd(instance->Name(), kFreeMark));
    return instance;
  }
  return nullptr;
}

void KeAssetManager::PutAsset(EAssetType type, Handle<KeAsset> asset) {
  if (asset) PushToAssetPool(type, asset->GetNode());
}

void KeAssetManager::PutAsset(EAssetType type, Handle<Node> instance) {
  if (!instance) return;
  // Such an instance is pooled all the same, but its own PutAsset is passed over, and with it
  // OnUnload and the free flag. PutBack picks the right way by itself.
  if (instance->GetAny<KeAsset>(EngineWalk())) {
    KeDebug::LogWarning("The asset class should not use this function. ObjName : " + instance->Name());
  }
  PushToAssetPool(type, instance);
}

void KeAssetManager::PutBack(EAssetType type, Handle<Node> instance) {
  const Handle<KeAsset> asset = instance ? instance->GetAny<KeAsset>(EngineWalk()) : nullptr;
  asset ? asset->PutAsset() : PutAsset(type, instance);
}

void KeAssetManager::PutAssetChild(Handle<Node> parent, bool destroy) {
  if (!parent) return;
  if (destroy) return KeTransformUtils::DestroyChildren(parent);
  for (const Handle<Node> child : parent->Children()) {
    // Children without a KeAsset stay where they are, whereas PutBackChildren pools those as well.
    if (const Handle<KeAsset> asset = child ? child->GetAny<KeAsset>(EngineWalk()) : nullptr) asset->PutAsset();
  }
}

void KeAssetManager::PutBackChildren(EAssetType type, Handle<Node> parent) {
  if (!parent) return;
  for (const Handle<Node> child : parent->Children()) PutBack(type, child);
}

void KeAssetManager::PushToAssetPool(EAssetType type, Handle<Node> instance) {
  // The mark at the end of the name tells that the instance is free already, so a repeated return
  // changes nothing.
  if (instance->Name().ends_with(kFreeMark)) return;
  instance->SetActive(false);
  if (assetPoolOff) return instance->Destroy();

  // The key is taken before the mark is added: "Row(Clone)" is filed under "Row" and then renamed
  // "Row(Clone)*". TakeFromPool, asked for "Row", gives it back as "Row(Clone)".
  SlotOf(type).pools[Replace(instance->Name(), "(Clone)", "")].push_back({Clock::Time(), instance});
  instance->SetName(instance->Name() + kFreeMark);
}

// One asset type at a time, so that a free instance lives up to a minute.
Routine KeAssetManager::GC_AssetPool() {
  for (std::size_t slot = 0;; slot = (slot + 1) % slots.size()) {
    co_await Delay(kCleanUpSeconds);
    for (auto& [name, pool] : slots[slot].pools) {
      for (const AssetPoolObject& entry : pool) {
        // An instance put back 3 seconds before its slot's turn survives it and waits for the next
        // round through all the slots.
        if (entry.Object && Clock::Time() - entry.PutTime > kCleanUpSeconds) entry.Object->Destroy();
      }
      std::erase_if(pool, [](const AssetPoolObject& entry) { return !entry.Object || entry.Object->IsDoomed(); });
    }
  }
}

void KeAssetManager::RequestAtlas(std::string tag, AtlasBinder bind) {
  // A newer request for the same tag replaces the binder that was waiting.
  pendingAtlases.insert_or_assign(tag, std::move(bind));
  BindAtlasAsync(std::move(tag));
}

void KeAssetManager::BindPendingAtlases() {
  // The tags are copied first, since BindAtlasAsync can bind at once and erase from the map being
  // walked.
  std::vector<std::string> tags;
  for (const auto& [tag, bind] : pendingAtlases) tags.push_back(tag);
  for (std::string& tag : tags) BindAtlasAsync(std::move(tag));
}

Task<> KeAssetManager::BindAtlasAsync(std::string tag) {
  // A load that runs binds it when it ends.
  if (loadingAtlases.contains(tag)) co_return;
  if (loadedAtlases.contains(tag)) co_return ResolveUnbindedAtlases();
  co_await LoadAtlasAsync(tag);
}

Task<> KeAssetManager::LoadAtlasAsync(std::string_view tag) {
  if (loadedAtlases.contains(tag)) return {};
  // Callers that ask for a tag while it is being read share the one task.
  if (const auto loading = loadingAtlases.find(tag); loading != loadingAtlases.end()) return loading->second;
  Task<> reading = ReadAtlasAsync(std::string(tag));
  // A read for a waiting sprite ends without suspending, and has erased its tag before this line.
  // Storing it now would leave an entry that nobody removes, and the tag would seem to load
  // forever.
  if (!reading.IsDone()) loadingAtlases.emplace(tag, reading);
  return reading;
}

Task<> KeAssetManager::ReadAtlasAsync(std::string tag) {
  const CancellationToken unloaded = cts.Token();
  const std::string name = AtlasNameOf(tag);
  Ref<SpriteAtlas> atlas;
  // A sprite that waits for it is drawn in this frame; what nobody waits for yet has its pages read on a worker.
  if (pendingAtlases.contains(tag)) {
    atlas = SpriteAtlas::Find(name);
  } else {
    // Several tags may name one atlas: its pages are read once for all.
    auto reading = readingAtlases.find(name);
    if (reading == readingAtlases.end()) reading = readingAtlases.emplace(name, SpriteAtlas::FindAsync(name)).first;
    // Copied out of the map, because the entry may be erased or the map cleared during the wait.
    const Task<Ref<SpriteAtlas>> read = reading->second;
    atlas = co_await read;
    // After an unload the map may already hold a newer read under this name, which must stay.
    if (!unloaded.IsCancelled()) readingAtlases.erase(name);
  }
  if (unloaded.IsCancelled()) co_return;
  // Erased on failure too, so that BindPendingAtlases can try the tag again later.
  loadingAtlases.erase(tag);
  // A request keeps waiting until bundles bring it.
  if (!atlas) co_return WarnMissing(AtlasIndexPath(name));
  loadedAtlases.insert_or_assign(tag, atlas);
  ResolveUnbindedAtlases();
}

void KeAssetManager::ResolveUnbindedAtlases() {
  // Gathered first, because a binder may lead to further requests that change both maps. For the
  // same reason each tag is looked up again before its turn.
  std::vector<std::pair<std::string, Ref<SpriteAtlas>>> ready;
  for (const auto& [tag, atlas] : loadedAtlases) {
    if (pendingAtlases.contains(tag)) ready.emplace_back(tag, atlas);
  }
  for (const auto& [tag, atlas] : ready) {
    const auto pending = pendingAtlases.find(tag);
    if (pending == pendingAtlases.end()) continue;
    const AtlasBinder bind = std::move(pending->second);
    // Both entries go before the call, so a new request for the tag from within the binder is not
    // lost. The copy in ready keeps the atlas alive until then.
    pendingAtlases.erase(pending);
    loadedAtlases.erase(tag);
    bind(atlas);
  }
}

void KeAssetManager::PreloadTemplates() {
  // A call during a running preload is ignored, so nothing is queued twice.
  if (preloading.IsRunning()) return;
  std::vector<std::string> paths;
  for (const std::string_view folder : {"UI/", "UI-Fx/"}) {
    for (std::string& path : Resources::Paths(folder)) {
      if (path.ends_with(Template::kExtension)) paths.push_back(std::move(path));
    }
  }
  // A window of many figures would otherwise read each one's parts as it opens.
  std::vector<std::string> figures;
  for (std::string& path : Resources::Paths(kFiguresFolder)) {
    if (path.ends_with(SkeletonData::kExtension))
      figures.push_back(path.substr(0, path.size() - SkeletonData::kExtension.size()));
  }
  preloading = StartRoutine(PreloadEachFrame(std::move(paths), std::move(figures)));
}

// For about a millisecond of each frame, by the wall clock, since the game's clock stands still within a frame. All of
// them take some 30 ms, and the largest one about a millisecond.
Routine KeAssetManager::PreloadEachFrame(std::vector<std::string> paths, std::vector<std::string> figures) {
  using namespace std::chrono;
  constexpr auto kTimeAFrame = 1ms;
  // Starts at the clock's epoch, so that even the first item waits for a new frame.
  steady_clock::time_point frameEnds;
  for (const std::string& path : paths) {
    // The time is checked between items only: one begun just before the limit still runs to its
    // end.
    if (steady_clock::now() >= frameEnds) {
      co_await NextFrame();
      frameEnds = steady_clock::now() + kTimeAFrame;
    }
    // The list's reference keeps the parsed template in memory until ClearAll, even if no window
    // has asked for it yet.
    if (Ref<Template> parsed = Resources::Load<Template>(path)) preloadedTemplates.push_back(std::move(parsed));
  }
  // Their parts come from these, whose pages are read on a worker meanwhile.
  for (const std::string_view tag : kFigureAtlasTags) LoadAtlasAsync(tag);
  // Waits for the reads to end, not to succeed, so a missing atlas does not hold up the figures.
  while (std::ranges::any_of(kFigureAtlasTags, [this](std::string_view tag) { return IsAtlasLoading(tag); })) {
    co_await NextFrame();
  }
  for (const std::string& path : figures) {
    if (steady_clock::now() >= frameEnds) {
      co_await NextFrame();
      frameEnds = steady_clock::now() + kTimeAFrame;
    }
    if (Ref<SkeletonData> read = Resources::Load<SkeletonData>(path)) preloadedFigures.push_back(std::move(read));
  }
}

}  // namespace kest
