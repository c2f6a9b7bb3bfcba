#include "assets/asset_manager.h"

#include <gmock/gmock.h>

#include "assets/asset.h"
#include "core/game_lifecycle_manager.h"
#include "engine/base/log.h"
#include "engine/render/frame_stats.h"
#include "engine/scene/bindings.h"
#include "support/game_test.h"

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

class Preloading : public test::GameTest {
 protected:
  Preloading() : GameTest({.demo = true, .settings = {kPrepareAhead}}) {}
};

TEST_F(Preloading, LeavesTheLobbysWindowsNothingToParse) {
  Login();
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

  // A soft restart lets them go, and the title parses them again. It does so only for a while, which a loaded
  // machine's login may outlast, so it is seen as it begins.
  KeGameLifecycleManager::QuitGame();
  WaitUntil([] { return KeAssetManager::Instance().IsPreloading(); }, "the title to parse them again");
}

}  // namespace
}  // namespace kest
