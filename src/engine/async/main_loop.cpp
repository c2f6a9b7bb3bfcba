/*
 * Runs a frame as a fixed sequence: posted actions, then the world's component hooks interleaved
 * with the phase subjects, then the freeing of objects. Post, BackgroundWork and
 * WaitForBackgroundWork meet under one mutex, so other threads can hand over work and wake the
 * loop. The subjects and the pause and quit flags are used without that lock and belong to the
 * loop's thread.
 */
#include "engine/async/main_loop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/async/worker.h"
#include "engine/base/heap_reserve.h"
#include "engine/io/preferences.h"
#include "engine/scene/world.h"

namespace kest {
namespace {

// EndOfFrame must stay the last phase: its value 6 plus one gives the 7 subjects that On indexes
// without a check.
constexpr int kPhaseCount = static_cast<int>(Phase::EndOfFrame) + 1;

struct Loop {
  std::array<Subject<>, kPhaseCount> phases;
  Subject<> onShutdown;
  std::array<bool, 2> paused{};
  bool quitRequested = false;

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::function<void()>> posted;
  int backgroundWork = 0;
};

Loop& TheLoop() {
  [[clang::no_destroy]] static Loop loop;
  return loop;
}

// Empties the queue under the lock but leaves the running to the caller. An action that calls Post
// can then lock the mutex again, and what it posts waits for the next Tick.
std::vector<std::function<void()>> TakePosted() {
  const std::scoped_lock lock(TheLoop().mutex);
  return std::exchange(TheLoop().posted, {});
}

}  // namespace

void MainLoop::Tick(double seconds) {
  Clock::Advance(seconds);
  for (const auto& action : TakePosted()) RunGuarded("a posted action", action);
  On(Phase::Input).OnNext();

  World::StartComponents();
  World::UpdateComponents();
  detail::RunFrameWaits();
  On(Phase::Update).OnNext();
  On(Phase::Animate).OnNext();

  // Whatever was created so far starts now, so that it is never drawn unprepared.
  World::StartComponents();
  World::LateUpdateComponents();
  On(Phase::LateUpdate).OnNext();
  World::StartComponents();

  On(Phase::Layout).OnNext();
  On(Phase::Draw).OnNext();
  On(Phase::EndOfFrame).OnNext();
  detail::RunEndOfFrameWaits();

  World::DestroyDoomed();
  Object::FreeRetired();
  KeepHeapReserve(Clock::RealTime());
}

void MainLoop::RunFrame(FrameSource& source) {
  Tick(source.BeginFrame());
  source.EndFrame();
}

void MainLoop::Run(FrameSource& source) {
  while (!IsQuitRequested()) RunFrame(source);
}

const Subject<>& MainLoop::On(Phase phase) { return TheLoop().phases[static_cast<int>(phase)]; }

void MainLoop::Post(std::function<void()> action) {
  Loop& loop = TheLoop();
  const std::scoped_lock lock(loop.mutex);
  loop.posted.push_back(std::move(action));
  loop.changed.notify_all();
}

bool MainLoop::HasBackgroundWork() {
  const std::scoped_lock lock(TheLoop().mutex);
  return TheLoop().backgroundWork > 0;
}

void MainLoop::WaitForBackgroundWork(double seconds) {
  Loop& loop = TheLoop();
  std::unique_lock lock(loop.mutex);
  loop.changed.wait_for(lock, std::chrono::duration<double>(seconds),
                        [&] { return loop.backgroundWork == 0 || !loop.posted.empty(); });
}

void MainLoop::SetPaused(bool paused, PauseCause cause) {
  Loop& loop = TheLoop();
  const bool before = IsPaused();
  loop.paused[static_cast<int>(cause)] = paused;
  // With both causes set, clearing Background leaves IsPaused true and tells nobody; clearing
  // Cover then sends false. The state only changes towards the value just passed, so that value
  // can be handed on.
  if (IsPaused() != before) World::NotifyPause(paused);
  if (paused) Preferences::Save();
}

bool MainLoop::IsPaused() { return std::ranges::find(TheLoop().paused, true) != TheLoop().paused.end(); }
void MainLoop::RequestQuit() { TheLoop().quitRequested = true; }
bool MainLoop::IsQuitRequested() { return TheLoop().quitRequested; }
const Subject<>& MainLoop::OnShutdown() { return TheLoop().onShutdown; }

void MainLoop::Shutdown() {
  World::DestroyAll();
  OnShutdown().OnNext();
  detail::StopWorkers();
  detail::Strand::StopAll();
  detail::DropWaits();
  // Has to follow StopAll: a stopped routine posts the cancelling of its task, and those actions
  // are dropped here without running. The second DestroyAll then takes whatever objects were made
  // since the first.
  TakePosted();
  World::DestroyAll();
  Object::FreeRetired();
  Preferences::Save();
  Clock::Reset();
  TheLoop().paused = {};
  TheLoop().quitRequested = false;
}

BackgroundWork::BackgroundWork() {
  const std::scoped_lock lock(TheLoop().mutex);
  ++TheLoop().backgroundWork;
}

BackgroundWork::~BackgroundWork() {
  const std::scoped_lock lock(TheLoop().mutex);
  --TheLoop().backgroundWork;
  TheLoop().changed.notify_all();
}

}  // namespace kest
