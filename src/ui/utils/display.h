#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/async/routine.h"
#include "engine/scene/node.h"

namespace kest {

class Animator;
struct ClipState;

namespace KeUIUtils {

// Plays a clip and waits its length. Without that clip `onComplete` runs at once; without an animator, never.
Routine CoPlayAnimation(Handle<Animator> animator, std::string clipName, std::function<void()> onComplete = {});
// The same by position, and the clip becomes the default one.
Routine CoPlayAnimation(Handle<Animator> animator, int index, std::function<void()> onComplete = {});
// Null when there is none.
ClipState* GetAnimationState(Handle<Animator> animator, int index);

// For the graphics of the node and its active descendants.
void SetRaycast(Handle<Node> node, bool enable);
// The node draws by its own order, above or below its parent canvas, through a canvas of its own.
void SetCanvasSortOrder(Handle<Node> node, int order);
void CharSortingOrder(Handle<Node> character);
std::string GetPrefabNameOfClone(Handle<Node> clone);
// A ranking frames her own row, or her guild's (Common/Com_Frame_Mine), pinned above the list and at its place in it
// alike. An id of 0 is no one's.
void ShowOwnFrame(Handle<Node> frame, std::int64_t rowId, std::int64_t ownId);

// Lays a map's path (Stage/Stage_Line) from one stage to the next, drawn as cleared or as still ahead.
void PlaceStageLine(Handle<Node> line, Vec2 start, Vec2 end, bool isClear);

}  // namespace KeUIUtils
}  // namespace kest
