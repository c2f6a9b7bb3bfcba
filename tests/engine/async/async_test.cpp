/*
 * Checks tasks, waits, routines and streams, above all who keeps what alive and what ends when an
 * owner goes. Runner supplies coroutines that touch its own memory after a wait, so that a resume
 * after its node's destruction shows whether that memory was kept. Frames pass when a test runs or
 * awaits them, and the live counts of objects, tasks and sinks show what is left over.
 */
#include <gmock/gmock.h>

#include <thread>

#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/async/worker.h"
#include "engine/scene/component.h"
#include "support/expected_errors.h"
#include "support/frames.h"

namespace kest {
namespace {

using test::Await;
using test::RunFrames;
using test::RunSeconds;
using testing::ElementsAre;

// Shared by the tests below and set to zero by NewRunner, so a count has to be checked before the
// next runner is made.
int steps = 0;

class Runner : public Component {
 public:
  Task<int> AddLater(Task<int> input) {
    // base_ is read after the wait, when the node may already be destroyed.
    const int value = co_await input;
    co_return base_.front() + value;
  }
  Task<> UseNothing() {
    co_await NextFrame();
    Handle<Node>()->SetActive(false);
  }
  Routine Count(std::function<void()> afterStep) {
    for (;;) co_await Step(afterStep);
  }
  Routine Step(std::function<void()> afterStep) {
    co_await NextFrame();
    // The callback may stop this very routine or destroy its node. The rest of the step still runs
    // and reads base_, which is why such a step is counted.
    if (afterStep) afterStep();
    steps += base_.size();
  }

 private:
  std::vector<int> base_{40};
};

Handle<Runner> NewRunner() {
  steps = 0;
  return Node::Create("Runner")->Add<Runner>();
}

TEST(Tasks, KeepTheirComponentsMemoryAndResumeAtOnce) {
  const Handle<Runner> runner = NewRunner();
  const CompletionSource<int> reply;
  const Task<int> sum = runner->AddLater(reply.GetTask());
  runner->GetNode()->Destroy();
  RunFrames(2);
  EXPECT_FALSE(runner);
  EXPECT_EQ(Object::LiveCount(), 1);

  // The first result resumes AddLater inside this call, so 40 + 2 is there without another frame.
  // The second result is ignored.
  reply.SetResult(2);
  reply.SetResult(3);
  EXPECT_EQ(sum.Get(), 42);
  RunFrames();
  EXPECT_EQ(Object::LiveCount(), 0);
  EXPECT_EQ(LiveTaskCount(), 0);
}

TEST(Tasks, AFailureIsLoggedWithItsSourceOnlyWhenNobodyAwaitsIt) {
  const Handle<Runner> runner = NewRunner();
  EXPECT_THROW(Await(runner->UseNothing()), NullError);
  EXPECT_EQ(test::ErrorCount(""), 0);

  test::ExpectError("Runner::UseNothing");
  runner->UseNothing();
  RunFrames();
}

TEST(Tasks, CancellationFollowsLinksAndUnwindsQuietly) {
  CancellationSource session;
  const Handle<Runner> runner = NewRunner();
  const CancellationToken linked = CancellationToken::Linked(session.Token(), TokenUntilDestroyed(runner));
  linked.Register([] { ++steps; });
  const Task<> all = WhenAll({Delay(5, linked), Delay(0.1)});

  // Renew cancels the token already handed out and leaves the source with a fresh one. Destroying
  // the runner then cancels the linked token's other parent, yet its callback runs just once.
  session.Renew();
  runner->DestroyNow();
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(session.IsCancelled());
  EXPECT_THROW(Await(all, 1), Cancelled);
}

TEST(Tasks, WorkersHandBackResultsAndFailures) {
  EXPECT_NE(Await(RunOnWorker([] { return std::this_thread::get_id(); })), std::this_thread::get_id());
  EXPECT_THROW(Await(RunOnWorker([] { throw std::range_error("far"); })), std::range_error);
}

TEST(Waits, FollowTheTimeScaleAndAlwaysYield) {
  Clock::SetTimeScale(2);
  const Task<> zero = Delay(0);
  const Task<> real = DelayRealTime(1);
  const Handle<Runner> runner = NewRunner();
  // The amounts 1, 10 and 100 tell in the sum which calls ran: the second is disposed of, and the
  // third loses its runner before it is due.
  CallAfter(runner, 1, [] { steps += 1; });
  CallAfter(runner, 1, [] { steps += 10; }).Dispose();
  CallAfter(runner, 1.5, [] { steps += 100; });
  EXPECT_FALSE(zero.IsDone());

  // At double speed Delay(1) takes half a real second, or 30 frames, and so beats the real-time
  // delay. The result is the index of the task that finished first.
  EXPECT_EQ(Await(WhenAny({real, Delay(1)})), 1);
  EXPECT_EQ(Clock::FrameCount(), 30);
  runner->DestroyNow();
  Await(real);
  EXPECT_EQ(Clock::FrameCount(), 60);
  EXPECT_EQ(steps, 1);
}

TEST(Routines, EndWhenStoppedFromOutsideOrWithin) {
  const std::vector<std::function<void(Handle<Runner>)>> endings = {
      [](Handle<Runner> runner) { runner->StopAllRoutines(); },
      [](Handle<Runner> runner) { runner->SetActive(false); },
      [](Handle<Runner> runner) { runner->GetNode()->DestroyNow(); },
  };
  for (const auto& end : endings) {
    const Handle<Runner> outside = NewRunner();
    const RoutineHandle routine = outside->StartRoutine(outside->Count(nullptr));
    // Disabling the component alone does not stop its routines: both frames below still count a
    // step.
    outside->SetEnabled(false);
    RunFrames(2);
    end(outside);
    EXPECT_THROW(Await(routine.AsTask()), Cancelled);
    EXPECT_EQ(steps, 2);

    const Handle<Runner> within = NewRunner();
    within->StartRoutine(within->Count([=] { end(within); }));
    RunFrames(3);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(LiveTaskCount(), 0);
  }
}

TEST(Routines, CanBeAwaitedAndReportTheirFailures) {
  const Handle<Runner> runner = NewRunner();
  Await(runner->StartRoutine(runner->Step(nullptr)).AsTask());
  EXPECT_EQ(steps, 1);

  // The exception starts in the nested Step but is reported under Count, the routine that was
  // started.
  test::ExpectError("Runner::Count");
  const RoutineHandle failing = runner->StartRoutine(runner->Count([] { throw std::runtime_error("nested"); }));
  RunFrames();
  EXPECT_FALSE(failing.IsRunning());
}

TEST(Streams, ListenersMayComeGoThrowAndDestroyTheSubjectWhileItFires) {
  auto subject = std::make_unique<Subject<int>>();
  std::vector<std::string> heard;
  const Handle<Runner> owner = NewRunner();
  Disposable self;
  Disposable later;
  // While the subject fires, this listener removes itself and a later one, destroys another's
  // owner, adds a new one and throws. Those removed must stay silent in the same round, "steady"
  // must still hear it, and the new one waits for the next value.
  self = subject->Subscribe([&] {
    self.Dispose();
    later.Dispose();
    owner->DestroyNow();
    subject->Subscribe([&](int value) {
      heard.push_back("added " + std::to_string(value));
      // Destroys the subject from inside its own OnNext, which has to return without touching it
      // again.
      subject.reset();
    });
    throw std::runtime_error("on purpose");
  });
  later = subject->Subscribe([&] { heard.push_back("removed"); });
  subject->Subscribe(owner, [&] { heard.push_back("ownerless"); });
  subject->Subscribe([&] { heard.push_back("steady"); });

  test::ExpectError("on purpose");
  subject->OnNext(1);
  subject->OnNext(2);
  EXPECT_THAT(heard, ElementsAre("steady", "steady", "added 2"));
}

TEST(Streams, PropertiesReplayAndSkipEqualValues) {
  ReactiveProperty<int> gold(5);
  std::vector<int> all;
  std::vector<int> filtered;
  bool completed = false;
  gold.Subscribe([&](int value) { all.push_back(value); });
  gold.AsObservable()
      .Skip(1)
      .Where([](int value) { return value % 2 == 0; })
      .Select([](int value) { return value * 10; })
      .Take(2)
      .Subscribe({}, [&](int value) { filtered.push_back(value); }, [&] { completed = true; });
  // The second 6 and the first 5 equal the current value and are not passed on. The chain skips
  // the replayed 5 and drops 7 as odd; 6 and 8 fill Take(2), which completes it before 10 arrives.
  for (const int value : {5, 6, 6, 7, 8, 10}) gold.Set(value);
  EXPECT_THAT(all, ElementsAre(5, 6, 7, 8, 10));
  EXPECT_THAT(filtered, ElementsAre(60, 80));
  EXPECT_TRUE(completed);
}

TEST(Streams, EndedChainsLeaveNoSubscription) {
  const int before = Sink::LiveCount();
  const Subject<> stop;
  const Task<Unit> first = FirstValue(Interval(0.5).Merge(stop.AsObservable()));
  RunSeconds(0.6);
  EXPECT_TRUE(first.IsDone());
  // The interval's value ended the task, and the merge must then let go of its other source as
  // well.
  EXPECT_FALSE(stop.HasListeners());
  EXPECT_EQ(Sink::LiveCount(), before);

  // Destroyed sources end what was chained on them, without completing it.
  bool completed = false;
  {
    const ReactiveProperty<int> gold(5);
    const Subject<> left;
    const Subject<> right;
    gold.AsObservable()
        .Skip(1)
        .Where([](int value) { return value > 0; })
        .Subscribe({}, [] {}, [&] { completed = true; });
    left.AsObservable().Merge(right.AsObservable()).Subscribe([] {});
    EXPECT_GT(Sink::LiveCount(), before);
  }
  EXPECT_EQ(Sink::LiveCount(), before);
  EXPECT_FALSE(completed);
}

}  // namespace
}  // namespace kest
