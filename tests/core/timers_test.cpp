/*
 * Runs the game's timers, timed streams, time lines and due checks by hand and reads the outcome
 * from a string of letters. A callback made by Note adds its letter to ran, so one comparison
 * shows both what ran and in which order. The letters x, y and z mark callbacks that must not run.
 * Time moves when a test ticks the loop, runs seconds or updates a line.
 */
#include <gmock/gmock.h>

#include "core/time/due_check.h"
#include "core/time/observable.h"
#include "core/time/time.h"
#include "core/time/time_scheduler.h"
#include "core/time/timer_manager.h"
#include "core/utils/disposable_collector.h"
#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "support/expected_errors.h"
#include "support/frames.h"

namespace kest {
namespace {

class Timers : public testing::Test {
 protected:
  Timers() { Clock::SetUtcSeconds(1'800'000'000); }
  // The variadic lambda fits callbacks with and without arguments. It holds this, so it must not
  // run once the fixture is gone.
  auto Note(char letter) {
    return [this, letter](auto...) { ran += letter; };
  }

  std::string ran;
};

TEST_F(Timers, RunInOrderUnlessCancelledOrUnloaded) {
  KeTimerManager& timers = KeTimerManager::Instance();
  const Disposable first = timers.RunAfter(5, Note('A'));
  timers.RunAfter(3, Note('B'));
  timers.RunAfter(4, [] { throw std::runtime_error("on purpose"); });
  timers.RunAfter(4, Note('x')).Dispose();
  timers.RunAfter(5, Note('C'));
  // D is due at once, yet a timer added from within a callback waits for the next tick.
  timers.RunAfter(5, [&] { timers.RunAfter(0, Note('D')); });
  timers.RunAfter(9, Note('y'));
  test::ExpectError("on purpose");
  MainLoop::Tick(5);
  EXPECT_EQ(ran, "BAC");
  EXPECT_TRUE(first.IsDisposed());
  MainLoop::Tick(1);
  // Drops y, due at 9, before the clock reaches 15.
  timers.OnUnloadGame();
  MainLoop::Tick(9);
  EXPECT_EQ(ran, "BACD");
}

TEST_F(Timers, StreamsCountDownAndEndWithTheirGroup) {
  List<std::int64_t> seen;
  // Whole seconds are rounded up, so 1.8 begins at 2.
  KeObservable::CountdownTimer(TimeSpan::FromSeconds(1.8))
      .Subscribe(Owner(), [&](std::int64_t left) { seen.push_back(left); }, [&] { ran += '!'; });
  KeObservable::CountdownTimer(DateTime::MinValue()).Subscribe(Note('x'));
  KeObservable::Timer(DateTime::MinValue()).Subscribe(Note('A'));

  const auto screen = Node::Create("Screen")->Add<Component>();
  const auto showUntil = [&](char letter, double seconds, const std::string& tag) {
    KeObservable::Timer(TimeSpan::FromSeconds(seconds))
        .Subscribe(Note(letter))
        .AddTo(*PrepareSubscription(screen, tag));
  };
  // A second subscription under a tag ends the first: z replaces y, then goes with the node at 3
  // seconds, before its own 4.
  showUntil('y', 1, "refresh");
  showUntil('B', 1, "");
  showUntil('z', 4, "refresh");
  test::RunSeconds(3);
  screen->GetNode()->Destroy();
  test::RunSeconds(2);
  EXPECT_THAT(seen, testing::ElementsAre(2, 2, 1, 1));
  EXPECT_EQ(ran, "AB!");
}

TEST_F(Timers, ATimeLineRunsOneCallbackAnUpdateAndMayBeClearedFromWithin) {
  KeTimeScheduler line;
  // An empty line does not advance; otherwise this 9 would count towards the times below.
  line.Update(9);
  line.Add(Note('A'), 0.3f);
  line.Add(Note('B'), 0.1f);
  line.Add(Note('C'), 0.3f);
  line.Add(Note('x'), 1.25f);
  // A, B and C are all due at 0.5, but the earliest runs alone and the others wait for the next
  // updates.
  line.Update(0.5f);
  EXPECT_EQ(ran, "B");
  // mark is read after Clear has dropped the running callback, so the callable must stay alive
  // until it returns.
  line.RepeatTask([&, mark = std::string(40, '!')](float) { line.Clear(), ran += mark.back(); }, 1.25f);
  for (int i = 0; i < 5; ++i) line.Update(0.25f);
  EXPECT_EQ(ran, "BAC!");
  EXPECT_EQ(line.GetTime(), 0);
}

TEST_F(Timers, ATimeLinePausedInRealTimeGoesOnFromWhereItStopped) {
  KeTimeScheduler line(/*timeScaleIndepent=*/true);
  line.Initialize(static_cast<float>(Clock::RealTime()));
  float updatedAt = -1;
  line.SetUpdateCallback([&](float time) { updatedAt = time; });
  line.Add(Note('A'), 2.5f);
  line.Add(Note('B'), 9);
  line.SetScheduleTime(1, 0.5f);  // moved, not sorted again: B still waits for A
  // There is no entry 7, and the call is ignored.
  line.SetScheduleTime(7, 0);
  MainLoop::Tick(1);
  line.Update(0);
  EXPECT_NEAR(updatedAt, 1, 1e-3);
  line.Pause();
  MainLoop::Tick(5);
  line.Update(0);
  EXPECT_NEAR(updatedAt, 1, 1e-3) << "a paused line stands still";
  line.Resume();
  MainLoop::Tick(1);
  line.Update(0);
  line.Update(0);
  EXPECT_NEAR(line.GetTime(), 2, 1e-3);
  EXPECT_EQ(ran, "");
  MainLoop::Tick(0.5);
  line.Update(0);
  line.Update(0);
  EXPECT_EQ(ran, "AB");
  // Nothing queued: the line and its callback wait.
  MainLoop::Tick(3);
  line.Update(0);
  EXPECT_NEAR(updatedAt, 2.5f, 1e-3);
}

TEST_F(Timers, ATimeIsItsWholeSecondsSinceTheEpochCountedTowardsIt) {
  const DateTime epoch = DateTime::UnixEpoch();
  EXPECT_EQ(KeTime::ConvertToUnixTimestamp(KeTime::ConvertToDateTime(86)), 86);
  EXPECT_EQ(KeTime::ConvertToUnixTimestamp(epoch.AddSeconds(1.9)), 1);
  // The fraction is cut towards zero; rounding down would give -2.
  EXPECT_EQ(KeTime::ConvertToUnixTimestamp(epoch.AddSeconds(-1.9)), -1);
}

TEST_F(Timers, APastDeadlineIsAskedAboutOnceInAWhile) {
  KeDueCheck due(5);
  int asked = 0;
  for (int frame = 0; frame < 120; ++frame) {
    if (due.ShouldAsk()) ++asked;
    MainLoop::Tick(0.1);
  }
  EXPECT_EQ(asked, 3);  // at 0, 5 and 10 seconds
  EXPECT_FALSE(due.ShouldAsk());
  due.Reset();
  EXPECT_TRUE(due.ShouldAsk());
}

}  // namespace
}  // namespace kest
