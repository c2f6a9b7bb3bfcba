#pragma once

#include <string_view>

#include "engine/async/disposable.h"
#include "engine/scene/node.h"

// Templates on their own: no server, no download, no game behind them.
namespace kest::Preview {

// Serves every packed asset, and the English texts to templates, until disposed.
Disposable MountContent();
bool HasText(int id);

// A full-screen canvas above everything else.
Handle<Node> CreateStage();
// The template as authored, on the theme's backdrop, with samples in its lists. Throws when there is none.
Handle<Node> Show(std::string_view path, Handle<Node> stage);

}  // namespace kest::Preview
