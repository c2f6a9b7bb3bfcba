#include <utility>
#include <vector>

#include "engine/render/text.h"
#include "support/game_test.h"
#include "tools/driver/sight.h"

namespace kest {
namespace {

class HuntMap : public test::GameTest {};

// The valley opens on her ground with every name on it whole and clear of the title bar and the buttons, which the
// map shows through or lies beside, wherever she is: on the first ground, a middle one and the last.
TEST_F(HuntMap, TheValleyOpensWithEveryNameWhole) {
  Login();
  for (const int cleared : {0, 6, 12}) {
    SCOPED_TRACE(cleared);
    Server().game.Edit([&](server::Call& call) { call.user.hunt_id = cleared; });
    Restart();
    Tap("OnBtnBattle");
    Tap("HuntMap");
    Tap("ToWorld");
    // Until the map has scrolled to her ground: the names stand where they stood a frame before.
    std::vector<Rect> before;
    WaitUntil(
        [&] {
          std::vector<Rect> now;
          for (const Sighting& cap : VisibleNodes("Cap")) now.push_back(cap.rect);
          return !now.empty() && std::exchange(before, now) == now;
        },
        "the map to settle");
    const std::string_view bars[] = {"HuntMap_Main/Header", "ToStages", "LastBoss"};
    const auto covers = VisibleNodes(bars);
    ASSERT_FALSE(Named(covers, "HuntMap_Main/Header").empty());
    ASSERT_FALSE(Named(covers, "ToStages").empty());
    const auto caps = VisibleNodes("Cap");
    EXPECT_FALSE(caps.empty());
    for (const Sighting& cap : caps) {
      const std::string& name = cap.node->Get<Text>()->GetText();
      EXPECT_EQ(cap.rect, cap.node->WorldRect()) << name;
      for (const Sighting& cover : covers) {
        EXPECT_TRUE(cap.rect.Intersection(cover.rect).IsEmpty()) << name << " under " << cover.node->Name();
      }
    }
  }
}

}  // namespace
}  // namespace kest
