#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/async/task.h"

// One scene is loaded at a time. Loading another destroys every root node that is not kept across scenes.
namespace kest::Scenes {

// Creates the root nodes of the scene with that name, and throws when there is none.
using Builder = std::function<void(std::string_view name)>;
void SetBuilder(Builder builder);

// Switches at the start of the next frame, or of the first after `activation` has ended.
// A load that has not happened yet is cancelled by a later one.
Task<> Load(std::string name, Task<> activation = {});

const std::string& CurrentName();

}  // namespace kest::Scenes
