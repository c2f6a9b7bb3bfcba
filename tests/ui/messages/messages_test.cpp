/*
 * Opens message boxes, message lines and notices through the same functions the game calls, then
 * taps, goes back or lets time pass. Two things are checked: which texts are on the screen and
 * which callbacks have run. Callbacks made by Note append to one string, so a missing, repeated or
 * misplaced call shows up in a single comparison. Awaited boxes are read through their tasks
 * instead.
 */
#include "ui/utils/messages.h"

#include <gmock/gmock.h>

#include "core/define/asset_paths.h"
#include "engine/async/clock.h"
#include "engine/render/canvas.h"
#include "engine/scene/bindings.h"
#include "protocol/core/character.h"
#include "protocol/core/notice.h"
#include "support/expected_errors.h"
#include "support/window_test.h"
#include "ui/messages/game_observer.h"
#include "ui/messages/message_box.h"
#include "ui/messages/message_line.h"
#include "ui/messages/notices.h"

namespace kest {
namespace {

using namespace KeUIUtils;
using testing::ElementsAre;
using testing::IsEmpty;

class Messages : public test::WindowTest {
 protected:
  // The word is copied into the callback, which may run long after this call. The fixture has to
  // outlive it.
  std::function<void()> Note(std::string what) {
    return [this, what] { notes += what; };
  }
  // Times are in seconds from now and may be negative. The foreign text comes first in the list,
  // so a notice that simply took the first entry would show the wrong one.
  static Ref<NoticeProto> Notice(const std::string& text, int startsIn, int endsIn) {
    const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
    return MakeRef<NoticeProto>(NoticeProto{
        .start_at = now + startsIn,
        .end_at = now + endsIn,
        .content_list = {MakeRef<NoticeContentProto>(NoticeContentProto{.lang_code = "xx", .message = "Foreign"}),
                         MakeRef<NoticeContentProto>(NoticeContentProto{.lang_code = "en", .message = text})}});
  }

  std::string notes;
};

TEST_F(Messages, AQuestionRunsOneActionHoweverItCloses) {
  // Four ways to close: OK, Back, being replaced by the next box, and Cancel. All but the first
  // count as a no, and each box adds exactly one word.
  DrawMessageBox("Title", "Sure?", EMessageBox::Ok_Cancel, Note("yes1 "), Note("no1 "), EUIOpenType::PopUp, "Really");
  Frame();
  EXPECT_THAT(Texts(), ElementsAre("Title", "Sure?", "Really", "Cancel", "OK"));
  Tap("OK");
  DrawMessageBox("", "", EMessageBox::Ok_Cancel, Note("yes2 "), Note("no2 "));
  Frame();
  Back();
  DrawMessageBox("", "", EMessageBox::Ok_Cancel, Note("yes3 "), Note("no3 "));
  Frame();
  DrawMessageBox("", "", EMessageBox::Ok_Cancel, Note("yes4 "), Note("no4 "));
  Tap("Cancel");
  EXPECT_EQ(notes, "yes1 no2 no3 no4 ");
  EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(Messages, AnActionMayOpenTheNextBox) {
  // The second box is asked for while the first is still closing. The first must not take it
  // along, nor swallow its action. On a box with OK alone, Back runs that action too.
  DrawMessageBox("", "First", EMessageBox::Ok, [&] { DrawMessageBox("", "Second", EMessageBox::Ok, Note("done")); });
  Tap("OK");
  Wait("Second");
  Back();
  EXPECT_EQ(notes, "done");
}

TEST_F(Messages, AnAwaitedBoxAlwaysAnswers) {
  const auto replacedOk = DrawMessageBoxAsync("", "", EMessageBox::Ok);
  DrawMessageBox("", "", EMessageBox::Ok);
  const auto replacedQuestion = DrawMessageBoxAsync("", "", EMessageBox::Ok_Cancel);
  const auto question = DrawMessageBoxAsync("", "", EMessageBox::Ok_Cancel, EUIOpenType::Notice);
  Step(0.1);
  // A replaced box answers as if it had been dismissed: okay where OK is the only button, cancel
  // where there was a choice. The last box takes the question's place although it opens as a
  // Notice.
  EXPECT_TRUE(replacedOk.Get().okay);
  EXPECT_TRUE(replacedQuestion.Get().cancel);
  EXPECT_FALSE(question.IsDone());
  Tap("Notice/OnBtnOK");
  Frame();
  EXPECT_TRUE(question.Get().okay);
  EXPECT_FALSE(question.Get().cancel);
}

// A box asked for as the scene goes away has nowhere to open; whoever asked hears its answer all the same.
TEST_F(Messages, ABoxWithNoCanvasLeftAnswersAtOnce) {
  Ui().MainCanvas()->GetNode()->Destroy();
  Frame();
  DrawMessageBox("", "Sure?", EMessageBox::Ok_Cancel, Note("yes "), Note("no "));
  DrawMessageBox("", "Done", EMessageBox::Ok, Note("done "));
  const auto question = DrawMessageBoxAsync("", "Sure?", EMessageBox::Ok_Cancel);
  Frame();
  // Unseen, a question is answered with no, so nothing is agreed to by accident. A box with only
  // OK runs its one action.
  EXPECT_EQ(notes, "no done ");
  EXPECT_TRUE(question.Get().cancel);
}

TEST_F(Messages, TheToggleBoxPassesTheOppositeOfItsTick) {
  for (const bool untick : {false, true}) {
    // The box opens ticked: left alone it passes false, and unticked it passes true.
    Ui().OpenPopup<KeUIMessageOkCancelToggle>(KeDefine::POPUP_YES_NO_TOGGLE)
        ->DrawMessageBox("", "", "Keep the best", [&](bool value) { notes += value ? "true " : "false "; });
    if (untick) Tap("Keep the best");
    Tap("OK");
  }
  EXPECT_EQ(notes, "false true ");
}

TEST_F(Messages, ALineReplacesTheLastAndFollowsTheVisibleCanvas) {
  DrawLineMsg("One");
  DrawLineMsg("Two");
  // An empty list shows nothing and leaves the line before it in place.
  DrawLineMsg(List<std::string>{});
  Step(0.2);
  EXPECT_THAT(Texts(), ElementsAre("Two"));

  Ui().VisibleGachaUIRoot(true);
  DrawLineMsg("Three");
  EXPECT_EQ(Wait("Three")->Layer(), 12);
}

TEST_F(Messages, RowsComeOneAfterAnotherAndTheContainerGoesLast) {
  // Strength goes from 5 to 1205 and gives +1,200, wisdom from 9 to 7 gives -2. Dexterity is 5
  // both times and gets no row.
  DrawLineMsgEnchant({"Enchanted"}, MakeRef<CharParamProto>(CharParamProto{.str = 5, .dex = 5, .wis = 9}),
                     MakeRef<CharParamProto>(CharParamProto{.str = 1205, .dex = 5, .wis = 7}));
  Step(0.3);
  EXPECT_THAT(Texts(), ElementsAre("Enchanted"));
  Step(0.9);
  EXPECT_THAT(Texts(), ElementsAre("Enchanted", "Strength +1,200", "Wisdom -2"));
  Step(5.1);
  EXPECT_THAT(Texts(), IsEmpty());
  // At 6.3 s the texts are gone but their container is still there. It follows by 6.7 s.
  EXPECT_EQ(Ui().GetUIRoot(EUIOpenType::PopUp)->ChildCount(), 1);
  Step(0.4);
  EXPECT_EQ(Ui().GetUIRoot(EUIOpenType::PopUp)->ChildCount(), 0);
}

TEST_F(Messages, AVipLinePutsTheLevelInsideTheMessage) {
  // The placeholder splits the message, giving one label before it, one for the level and one
  // after.
  DrawLineMsg_VipName("Reach{VipName}first", 3);
  Step(0.2);
  EXPECT_THAT(Texts(), ElementsAre("Reach", "VIP 3", "first"));
}

TEST_F(Messages, ARealTimeNoticeComesAndGoesUntilItsEnd) {
  ShowRealTimeNotice(Notice("Maintenance", 10, 100));
  // The clock stands at 8, 12, 22, 79 and 149 seconds. The notice starts at 10, hides after a
  // while and comes back later. Past its end at 100 the window itself is gone, not merely hidden.
  Step(8);
  EXPECT_FALSE(Visible("Maintenance"));
  Step(4);
  EXPECT_TRUE(Visible("Maintenance"));
  Step(10);
  EXPECT_FALSE(Visible("Maintenance"));
  Step(57);
  EXPECT_TRUE(Visible("Maintenance"));
  Step(70);
  EXPECT_FALSE(Ui().FindByClass<KeUIRealTimeNotice>());
}

TEST_F(Messages, ARealTimeNoticeOutlastsABoxAboveItAndClosesOnATap) {
  ShowRealTimeNotice(Notice("Old", 0, 100));
  Wait("Old");
  DrawMessageBox("", "", EMessageBox::Ok, {}, {}, EUIOpenType::Notice);
  Frame();
  // Arrives while the box is still up. The notice must survive the box's closing and show the new
  // text, or there would be nothing to tap.
  ShowRealTimeNotice(Notice("New", 0, 100));
  Tap("OK");
  Step(1);
  Tap("New");
  EXPECT_FALSE(Ui().FindByClass<KeUIRealTimeNotice>());
}

TEST_F(Messages, AClientNoticeNeedsTheHomeScreenAndClosesByItself) {
  // Not on the home screen here, so the notice is dropped rather than kept for later. The windows
  // below are therefore opened directly.
  ShowClientNotice(NotiType::GuildMemberLogin, "Dropped");
  EXPECT_FALSE(Ui().FindByClass<KeUIClientNotice>());

  Ui().OpenNotice<KeUIClientNotice>("Common/Notice_Client")->Show(NotiType::GuildMemberLogin, "Pip is here", 0);
  // A tap leaves it open; time closes it, within 3.1 s.
  Tap("Pip is here");
  EXPECT_THAT(Texts(), ElementsAre("Pip is here"));
  Step(3.1);
  EXPECT_FALSE(Ui().FindByClass<KeUIClientNotice>());

  Ui().OpenNotice<KeUIClientNotice>("Common/Notice_Client")->Show(NotiType::PartyRaidOpen, "Raid", 1);
  Frame();
  // Unlike the real-time notice, this one does not outlast a box opened as a Notice.
  DrawMessageBox("", "", EMessageBox::Ok, {}, {}, EUIOpenType::Notice);
  Tap("OK");
  EXPECT_FALSE(Ui().FindByClass<KeUIClientNotice>());
}

// The co_return is never reached, but it makes this a coroutine. Without it the error would be
// thrown at the call, before Observe had a task to watch.
template <class Error>
Task<> FailWith(Error error) {
  throw error;
  co_return;
}

TEST_F(Messages, AFailedFlowIsPresentedByItsCode) {
  using enum KeSystemResultCode;
  // An error code set on the result follows the result's own number after a dot, so -5 gives
  // 3000.-5. A cancelled login is told in words, without a number.
  const std::pair<KeSystemResult, std::string> cases[] = {
      {KeSystemResult::New(AssetBundle_DownloadFileNetworkFailed), "try again.\n(Error 2008)"},
      {KeSystemResult::New(GamePot_LoginFailed).SetErrorCode(-5), "(Error 3000.-5)"},
      {KeSystemResult::New(Nerion_LoginCanceled), "The login was cancelled."},
      {KeSystemResult::New(Nerion_PurchaseFailed).SetErrorCode(7), "completed.\n(Error 4003.7)"},
      {KeSystemResult::New(GamePot_LinkFailed), "wrong.\n(Error 3002)"}};
  for (const auto& [result, ending] : cases) {
    test::ExpectError(result.ToString());
    KeGameObserver::ProcessSystemResultException(KeSystemResultException(result), Note("x"));
    Frame();
    // Index 0 is the title and index 1 the message. Closing the box with Back runs the callback,
    // once per case, hence five letters.
    EXPECT_THAT(Texts().at(1), testing::EndsWith(ending));
    Back();
  }
  EXPECT_EQ(notes, "xxxxx");
}

TEST_F(Messages, AnyFailureButACancellationEndsInABox) {
  KeGameObserver::Observe(FailWith(Cancelled()), Note("done"));
  Frame();
  EXPECT_THAT(Texts(), IsEmpty());

  test::ExpectError("odd");
  KeGameObserver::Observe(FailWith(std::logic_error("odd")), Note("done"));
  Wait("Something went wrong.\n(Error 9999)");
  // The cancelled flow did not call back, and the failed one has not done so while its box is
  // open.
  EXPECT_EQ(notes, "");
}

TEST_F(Messages, TemplatesOpenSwitchAndCloseWithoutCode) {
  AddTemplate("UI/Inner", R"(<Popup script="KeUIWindow">
    <Label name="Secret" text="Boo" active="false"/>
    <Button text="Show"><With component="KeUISetVisibility"><Item of="VisibilityList" TargetObject="Secret" Visible="true"/></With></Button>
    <Button text="Leave" script="KeUICloseWindow"/></Popup>)");
  AddTemplate("UI/Outer", R"(<Screen script="KeUIScreenLock">
    <Button text="Enter" script="KeUIOpenWindow" m_stUIPath="Inner"/></Screen>)");
  Ui().OpenBody("Outer");
  Tap("Enter");
  Tap("Show");
  // Enter is not among the texts while the popup is open, and it is back once Leave has closed it.
  EXPECT_THAT(Texts(), ElementsAre("Boo", "Show", "Leave"));
  Tap("Leave");
  EXPECT_THAT(Texts(), ElementsAre("Enter"));
}

}  // namespace
}  // namespace kest
