#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "engine/async/disposable.h"

namespace kest {

// Starts the game: its first scene loads with the next frame. Each setting is "Key=Value"; a bad one throws.
// The result keeps the application's own assets mounted.
Disposable BootGame(std::span<const std::string> settings, const std::filesystem::path& config = {});

}  // namespace kest
