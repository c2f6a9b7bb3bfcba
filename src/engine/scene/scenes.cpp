/*
 * Switches scenes once the activation task and then a posted callback have run: the old roots go,
 * the name is set, and the builder runs last.
 */
#include "engine/scene/scenes.h"

#include "engine/async/main_loop.h"
#include "engine/scene/world.h"

namespace kest::Scenes {
namespace {

[[clang::no_destroy]] Builder build;
[[clang::no_destroy]] std::string currentName;
int latestLoad = 0;

}  // namespace

void SetBuilder(Builder builder) { build = std::move(builder); }

Task<> Load(std::string name, Task<> activation) {
  const int load = ++latestLoad;
  co_await activation;
  const CompletionSource<> frameStart;
  MainLoop::Post([frameStart] { frameStart.SetResult(); });
  co_await frameStart.GetTask();
  // A newer Load has raised the counter while this one waited.
  if (load != latestLoad) throw Cancelled();

  World::DestroyScene();
  currentName = name;
  build(name);
}

const std::string& CurrentName() { return currentName; }

}  // namespace kest::Scenes
