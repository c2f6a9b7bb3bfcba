#include "assets/asset_manager.h"

#include <gmock/gmock.h>

#include <fstream>

#include "assets/asset.h"
#include "assets/bundles/asset_bundle_manager.h"
#include "character/relation/char_relation_main.h"
#include "core/game_lifecycle_manager.h"
#include "engine/animation/skeleton.h"
#include "engine/base/log.h"
#include "engine/render/bitmap.h"
#include "engine/render/frame_stats.h"
#include "engine/render/sprite.h"
#include "engine/resources/resources.h"
#include "engine/scene/bindings.h"
#include "support/game_test.h"
#include "support/temp_folder.h"

namespace kest {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::vector<std::string> trace;
std::vector<std::string> TakeTrace() { return std::exchange(trace, {}); }

class PooledCell : public KeAssetUI {
  void OnEnable() override { trace.push_back("enable"); }
  void OnDisable() override { trace.push_back("disable"); }
  void OnStart() override { trace.push_back("start"); }
  void OnLoad() override { trace.push_back("load"); }
  void OnUnload() override { trace.push_back("unload"); }
};

}  // namespace

KEST_REGISTER(PooledCell, KeAssetUI) {}

namespace {

class AssetPools : public test::UiTest {
 protected:
  AssetPools() {
    // A test before this one in the process may have left its cells' calls here.
    TakeTrace();
    AddTemplate("UI/Test/Cell", R"(<Node script="PooledCell" width="40" height="30"><Node name="Face"/></Node>)");
  }

  Handle<PooledCell> GetCell() {
    return KeAssetManager::Instance().GetAsset<PooledCell>(EAssetType::UI, "Test/Cell", Stage());
  }
};

TEST_F(AssetPools, APartLoadsLateWhenNewAndAtOnceWhenReused) {
  const Handle<PooledCell> cell = GetCell();
  EXPECT_THAT(TakeTrace(), ElementsAre("enable"));
  Frame();
  EXPECT_THAT(TakeTrace(), ElementsAre("start", "load"));

  cell->GetNode()->SetSize({1, 1});
  cell->OnUnloadAsObservable().Subscribe([] { trace.push_back("event"); });
  cell->AddDisposableOnUnload(Disposable([] { trace.push_back("disposed"); }));
  cell->PutAsset();
  cell->PutAsset();
  EXPECT_THAT(TakeTrace(), ElementsAre("unload", "event", "disposed", "disable"));
  EXPECT_EQ(cell->Name(), "Cell(Clone)*");

  EXPECT_EQ(GetCell(), cell);
  EXPECT_THAT(TakeTrace(), ElementsAre("enable", "load"));
  EXPECT_EQ(cell->GetNode()->Size(), (Vec2{40, 30}));
  EXPECT_NE(GetCell(), cell);

  TakeTrace();
  cell->AddDisposableOnUnload(Disposable([] { trace.push_back("disposed"); }));
  cell->GetNode()->DestroyNow();
  EXPECT_THAT(TakeTrace(), ElementsAre("disable", "disposed"));
}

TEST_F(AssetPools, HandOutTheNewestLivingInstanceAndDropIdleOnes) {
  const std::array cells = {GetCell(), GetCell(), GetCell()};
  KeAssetManager::Instance().PutAssetChild(Stage());
  cells[2]->GetNode()->Destroy();
  EXPECT_EQ(GetCell(), cells[1]);

  Step(61);
  EXPECT_FALSE(cells[0]);
  EXPECT_TRUE(cells[1]);
  EXPECT_FALSE(KeAssetManager::Instance().GetAsset(EAssetType::UI, "Test/Missing", Stage()));
}

// A copy put back from a window on a layer of its own comes out as a new one would: on its new parent's layer.
TEST_F(AssetPools, AReusedInstanceTakesItsNewParentsLayer) {
  const Handle<Node> special = Node::Create("Special", Stage()), plain = Node::Create("Plain", Stage());
  special->SetLayer(12);
  const Handle<Node> cell = KeAssetManager::Instance().GetAsset(EAssetType::UI, "Test/Cell", special);
  ASSERT_EQ(cell->Find("Face")->Layer(), 12);
  cell->Get<PooledCell>()->PutAsset();

  EXPECT_EQ(KeAssetManager::Instance().GetAsset(EAssetType::UI, "Test/Cell", plain), cell);
  EXPECT_EQ(cell->Layer(), plain->Layer());
  EXPECT_EQ(cell->Find("Face")->Layer(), plain->Layer());
}

// The figures, icons and pictures that the tables name are assets in some templates and plain nodes in others.
TEST_F(AssetPools, PutBackTakesEachInstanceItsOwnWayWithoutAWarning) {
  AddTemplate("UI/Test/Plain", R"(<Node width="10" height="10"/>)");
  std::vector<std::string> warnings;
  const LogListener listener([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Warning) warnings.emplace_back(line);
  });
  auto& assets = KeAssetManager::Instance();
  const Handle<PooledCell> cell = GetCell();
  Frame();
  TakeTrace();
  assets.PutBack(EAssetType::UI, cell->GetNode());
  EXPECT_THAT(TakeTrace(), ElementsAre("unload", "disable"));
  EXPECT_TRUE(cell->IsFreeInPool());
  EXPECT_EQ(GetCell(), cell);

  const Handle<Node> plain = assets.GetAsset(EAssetType::UI, "Test/Plain", Stage());
  assets.PutBack(EAssetType::UI, plain);
  EXPECT_FALSE(plain->IsActive());
  EXPECT_EQ(assets.GetAsset(EAssetType::UI, "Test/Plain", Stage()), plain);
  EXPECT_THAT(warnings, IsEmpty());

  // The plain way skips an asset's unload, and says so.
  TakeTrace();
  assets.PutAsset(EAssetType::UI, cell->GetNode());
  EXPECT_THAT(TakeTrace(), ElementsAre("disable"));
  EXPECT_THAT(warnings, ElementsAre(HasSubstr("The asset class should not use this function")));
}

// An atlas of its own, "AtlasLate", on a folder that is mounted only when a test says so, as a bundle that comes late.
class AtlasBinding : public test::UiTest {
 protected:
  AtlasBinding() {
    std::filesystem::create_directory(folder_ / "Atlas");
    SavePng(Bitmap::Filled(8, 8, kWhite), folder_ / "Atlas/Late.0.png");
    std::ofstream(folder_ / "Atlas/Late.atlas") << "page 8 8\nsprite dot 0 0 0 8 8 0 0 0 0 1\n";
  }

  void MountBundle() { Resources::MountFolder(folder_.Path()).AddTo(mounts_); }
  // Counts the calls of a request's binder, and keeps the atlas it was given.
  KeAssetManager::AtlasBinder Binder(int& calls, Ref<SpriteAtlas>* atlas = nullptr) {
    return [&calls, atlas](Ref<SpriteAtlas> bound) {
      ++calls;
      if (atlas) *atlas = bound;
    };
  }

  KeAssetManager& assets = KeAssetManager::Instance();
  test::TempFolder folder_;
  CompositeDisposable mounts_;
};

TEST_F(AtlasBinding, APreloadedAtlasIsBoundAtOnceAndALoadingOneWhenItEnds) {
  MountBundle();
  assets.PreloadAtlas("AtlasLate");
  assets.PreloadAtlas("AtlasLate");
  EXPECT_TRUE(assets.IsAtlasLoading("AtlasLate"));
  int first = 0;
  int second = 0;
  assets.RequestAtlas("AtlasLate", Binder(first));
  assets.RequestAtlas("AtlasLate", Binder(second));
  WaitUntil([&] { return !assets.IsAtlasLoading("AtlasLate"); }, "the atlas to load");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(assets.IsAtlasPending("AtlasLate"));
  EXPECT_FALSE(assets.IsAtlasLoaded("AtlasLate"));

  // Loaded ahead and asked for later: bound before the request returns, and forgotten.
  assets.PreloadAtlas("AtlasCommon");
  WaitUntil([&] { return assets.IsAtlasLoaded("AtlasCommon"); }, "the preload");
  int common = 0;
  Ref<SpriteAtlas> atlas;
  assets.RequestAtlas("AtlasCommon", Binder(common, &atlas));
  EXPECT_EQ(common, 1);
  EXPECT_EQ(atlas, SpriteAtlas::Find("Sprite"));
  EXPECT_FALSE(assets.IsAtlasLoaded("AtlasCommon"));
  EXPECT_FALSE(assets.IsAtlasPending("AtlasCommon"));
}

TEST_F(AtlasBinding, ARequestBeforeItsBundleWaitsForTheBundle) {
  // A sprite folder that the late atlas packs.
  List<KeSpriteAtlasMapItem>& map = KeAssetBundleManager::Instance().Config.SpriteAtlasMap;
  map.push_back({"Late", {"Dots"}});
  const auto restore = std::shared_ptr<void>(nullptr, [&map](void*) { map.pop_back(); });

  int calls = 0;
  Ref<SpriteAtlas> atlas;
  assets.RequestAtlas("AtlasDots", Binder(calls, &atlas));
  assets.BindPendingAtlases();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(assets.IsAtlasPending("AtlasDots"));

  MountBundle();
  assets.BindPendingAtlases();
  WaitUntil([&] { return calls > 0; }, "the atlas to be bound");
  ASSERT_TRUE(atlas);
  EXPECT_TRUE(atlas->GetSprite("dot"));
  assets.BindPendingAtlases();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(assets.IsAtlasPending("AtlasDots"));
}

TEST_F(AtlasBinding, ATagNamesAnAtlasOrTheBundleThatPacksItsFolder) {
  const std::pair<const char*, const char*> cases[] = {{"AtlasCommon", "Sprite"},   {"AtlasCharList", "SpriteChar"},
                                                       {"AtlasChar", "SpriteChar"}, {"AtlasGuild", "SpriteBG"},
                                                       {"AtlasNowhere", "Sprite"},  {"Atlas", "Sprite"}};
  for (const auto& [tag, bundle] : cases) EXPECT_EQ(KeAssetBundleConfig().GetSpriteBundleNameFromAtlasTag(tag), bundle);

  const std::pair<const char*, const char*> atlases[] = {
      {"AtlasNowhere", "Sprite"}, {"AtlasCharList", "SpriteChar"}, {"AtlasWardrobe", "Wardrobe"}, {"AtlasUI", "UI"}};
  for (const auto& [tag, name] : atlases) {
    int calls = 0;
    Ref<SpriteAtlas> atlas;
    assets.RequestAtlas(tag, Binder(calls, &atlas));
    WaitUntil([&] { return calls > 0; }, tag);
    EXPECT_EQ(atlas, SpriteAtlas::Find(name)) << tag;
  }
}

class Preloading : public test::GameTest {
 protected:
  Preloading() : GameTest({.demo = true, .settings = {kPrepareAhead}}) {}
};

TEST_F(Preloading, LeavesTheLobbysWindowsNothingToParse) {
  Login();
  KeAssetManager& assets = KeAssetManager::Instance();
  for (const std::string_view tag : KeAssetManager::kCommonAtlasTags) {
    WaitUntil([&] { return assets.IsAtlasLoaded(tag); }, tag);
  }
  // Whatever the lobby shows found its atlas at once.
  for (const char* tag : {"AtlasSprite", "AtlasSpriteChar", "AtlasUI"}) EXPECT_FALSE(assets.IsAtlasPending(tag)) << tag;
  WaitUntil([] { return !KeAssetManager::Instance().IsPreloading(); }, "the templates to be parsed");
  const struct {
    const char* button;
    const char* shown;
  } kWindows[] = {{"OnBtnMail", "Mail_Cell_New"}, {"OnBtnBattle", "Chest"}};
  for (const auto& [button, shown] : kWindows) {
    SCOPED_TRACE(button);
    FrameStats() = {};
    Tap(button);
    Wait(shown);
    Linger(1);
    EXPECT_EQ(FrameStats().templatesParsed, 0);
    Back();
    WaitUntil([&] { return !Visible(shown); }, "the window closed");
  }
  // Nor do the sixteen figures of the relations read their parts.
  Tap("OnBtnCharacter");
  FrameStats() = {};
  Tap("OnBtnRelation");
  Wait("CharRelation_Main");
  EXPECT_THAT(Ui().FindByClass<KeUICharRelationMain>()->GetNode()->GetAllInChildren<Skeleton>(),
              testing::Not(IsEmpty()));
  EXPECT_EQ(FrameStats().figuresRead, 0);

  // A soft restart lets them go, and the title parses them again. It does so only for a while, which a loaded
  // machine's login may outlast, so it is seen as it begins.
  KeGameLifecycleManager::QuitGame();
  WaitUntil([] { return KeAssetManager::Instance().IsPreloading(); }, "the title to parse them again");
}

}  // namespace
}  // namespace kest
