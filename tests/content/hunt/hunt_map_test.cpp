#include "engine/render/text.h"
#include "support/game_test.h"
#include "tools/driver/sight.h"

namespace kest {
namespace {

class HuntMap : public test::GameTest {};

// The valley opens on her ground with every name on it whole, wherever she is.
TEST_F(HuntMap, TheValleyOpensWithEveryNameWhole) {
  Login();
  for (const int cleared : {0, 6, 12}) {
    SCOPED_TRACE(cleared);
    Server().game.Edit([&](server::Call& call) { call.user.hunt_id = cleared; });
    Restart();
    Tap("OnBtnBattle");
    Tap("HuntMap");
    Tap("ToWorld");
    Step(2);
    const auto caps = VisibleNodes("Cap");
    EXPECT_FALSE(caps.empty());
    for (const Sighting& cap : caps) {
      EXPECT_EQ(cap.rect, cap.node->WorldRect()) << cap.node->Get<Text>()->GetText();
    }
  }
}

}  // namespace
}  // namespace kest
