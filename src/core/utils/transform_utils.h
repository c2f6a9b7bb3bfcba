#pragma once

#include <string>
#include <string_view>

#include "engine/scene/node.h"

namespace kest::KeTransformUtils {

// As in "/Root/Panel/Button".
std::string GetHierarchyPath(Handle<Node> target);

// A subtree whose root already has the layer is skipped; `force` lifts that for the top node only.
void SetLayerRecursively(Handle<Node> node, int layer, bool force = false);

// Depth first, beginning with the root itself.
Handle<Node> SearchTransform(Handle<Node> root, std::string_view name);
// On each level, a direct child or a path comes before anything deeper.
Handle<Node> FindDeepChild(Handle<Node> parent, std::string_view name);

void SetWorldY(Handle<Node> node, float y);
void SetLocalX(Handle<Node> node, float x);
void SetLocalY(Handle<Node> node, float y);

// These put the node, unturned, on its anchor in `parent`. They differ in the scale it ends with: the one that keeps
// its size in the world, 1, or its own.
void AttachTransform(Handle<Node> node, Handle<Node> parent);
void AttachTransformIdentity(Handle<Node> node, Handle<Node> parent);
void AttachTransformKeepLocalScale(Handle<Node> node, Handle<Node> parent);
// At the parent's origin, unscaled, and upright in the world.
void SetIdentity(Handle<Node> node);

// At the end of the frame; DestroyChildren hides them at once.
void RemoveAllChild(Handle<Node> parent);
void DestroyChildren(Handle<Node> parent);
void DestroyImmediateChildren(Handle<Node> parent);

}  // namespace kest::KeTransformUtils
