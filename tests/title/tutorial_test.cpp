#include "protocol/core/tutorial.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "server/call.h"
#include "support/game_test.h"
#include "title/tutorial/tutorial_manager.h"
#include "tools/driver/sight.h"

namespace kest {
namespace {

class Tour : public test::GameTest {
 protected:
  Tour() {
    Login();
    Server().game.Edit([](server::Call& call) { call.account.tutorial_group_id = 0; });
    Restart();
  }

  static bool IsPlaying() { return KeTutorialManager::Instance().IsPlaying(); }

  // The overlay covers everything, so a tap goes to it and is passed on. Like any tap it waits until the game takes
  // presses, or its release could be swallowed and the tap never seen.
  void TapThroughOverlay(std::string_view name) {
    AwaitPresses();
    PointerDown(CenterOf(name));
    PointerUp();
  }
  // The step after the hunt's opens once the hunt's next battle has been fought. Each step is looked at first.
  void Follow(int steps, const std::function<void()>& look = {}) {
    for (int i = 0; i < steps; ++i) {
      Wait("Tuto_Tour/Ring", kLongestFight);
      Step(0.5);
      if (look) look();
      TapThroughOverlay("Tuto_Tour/Ring");
    }
  }
};

TEST_F(Tour, LeadsToTheHuntAndPaysOnce) {
  const int diamonds = Data().User->DiaTotal.Value();
  Wait("Step_Mail");
  TapThroughOverlay("OnBtnBattle");
  Back();
  Linger(1);
  EXPECT_TRUE(Visible("Step_Mail") && Visible("Home_Main"));

  Follow(5);
  Wait("Com_TutoRwd");
  Tap("Com_TutoRwd/Ok");
  WaitUntil([] { return !IsPlaying(); });
  EXPECT_TRUE(Visible("Battle_Main"));
  EXPECT_GT(Data().User->DiaTotal.Value(), diamonds);

  Restart();
  EXPECT_FALSE(IsPlaying());
  EXPECT_EQ(Hooks().Count<TutorialCompleteReq>(), 1);
}

constexpr float kArrowSwing = 12;

// The letters of a label, in world space: a label may be far wider than what it says.
std::vector<Rect> InkOf(Handle<Node> node) {
  const Handle<Text> text = node->Get<Text>();
  std::vector<Rect> lines;
  if (!text || text->PlainText().empty()) return lines;
  for (const Rect& line : text->SelectionRects(0, static_cast<int>(text->PlainText().size()))) {
    lines.push_back(Rect{node->ToWorld(line.min), node->ToWorld(line.min)}.Including(node->ToWorld(line.max)));
  }
  return lines;
}

TEST_F(Tour, ArrowsKeepClearOfTheWords) {
  int looked = 0;
  Follow(5, [&] {
    const std::vector<Sighting> arrows = VisibleNodes("Arrow");
    ASSERT_EQ(arrows.size(), 1);
    // With the room that it bobs in, across the ring's side or along it.
    const Rect ring = Visible("Tuto_Tour/Ring")->WorldRect();
    const Rect seen = arrows.front().rect;
    const bool upright = seen.Center().x > ring.min.x && seen.Center().x < ring.max.x;
    const Vec2 swing = upright ? Vec2{0, kArrowSwing} : Vec2{kArrowSwing, 0};
    const Rect arrow{seen.min - swing, seen.max + swing};
    for (const Sighting& label : VisibleNodes()) {
      for (const Rect& line : InkOf(label.node)) {
        EXPECT_TRUE(line.Intersection(label.rect).Intersection(arrow).IsEmpty())
            << "the arrow of step " << looked << " covers \"" << label.node->Get<Text>()->PlainText() << "\"";
      }
    }
    ++looked;
  });
  EXPECT_EQ(looked, 5);
}

TEST_F(Tour, StartsOverAfterARestartOrARefusal) {
  Follow(2);
  Restart();
  Wait("Step_Mail");

  Hooks().Fail<TutorialCompleteReq>(KTResult::KTR_DB_EXCEPTION);
  Follow(5);
  Tap("Com_Msg_OkOnly/Ok");
  EXPECT_FALSE(IsPlaying());
  Tap("OnBtnHome");
  Wait("Step_Mail");
}

TEST_F(Tour, EndsForGoodWhenTheServerIsFurtherOn) {
  Wait("Step_Mail");
  // As when the tour was finished on another device.
  Server().game.Edit([](server::Call& call) { call.account.tutorial_group_id = 1; });
  Follow(5);
  Tap("Com_Msg_OkOnly/Ok");
  Tap("OnBtnHome");
  Linger(2);
  EXPECT_FALSE(IsPlaying());
  EXPECT_FALSE(Visible("Step_Mail"));
}

TEST_F(Tour, AnAnswerWithoutTheProgressLeavesItToBeAskedFor) {
  const Disposable bare = Hooks().Amend<TutorialCompleteReq>([](auto& response) { response.tutorial = nullptr; });
  Follow(5);
  Tap("Com_TutoRwd/Ok");
  WaitUntil([] { return !IsPlaying(); });
  // The lobby's greeting popups and the hunt's report wait for this.
  WaitUntil([] { return KeTutorialManager::Instance().IsCompleteTutorial(1); }, "the progress");
  Tap("OnBtnHome");
  Linger(2);
  EXPECT_FALSE(IsPlaying());
  EXPECT_EQ(Hooks().Count<TutorialCompleteReq>(), 1);
}

}  // namespace
}  // namespace kest
