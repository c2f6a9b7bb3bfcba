// The slots of a window that raises something by steps for gold and materials: each shows its material, where to find
// more of it, and how much of what the chosen steps need is held.
#pragma once

#include <cstdint>
#include <span>

#include "engine/base/geometry.h"
#include "items/growth/step_costs.h"

namespace kest {

template <class T>
class Handle;
class Node;
class Text;
struct Owner;

// The colours of a held count that falls short of the need and of one that does not.
struct HeldColours {
  Color isShort;
  Color enough;
};

// The slot's "Qty" shows held of needed, and is given back for the window to colour; a slot that needs nothing is left
// as it is, and gives back null.
Handle<Text> ShowHeldOfNeeded(const Handle<Node>& slot, std::int64_t held, std::int64_t needed);

// Colours a held count by whether it is enough.
void ColourHeld(const Handle<Text>& text, std::int64_t held, std::int64_t needed, const HeldColours& colours);

// The material's icon in the slot's "Icon", and a tap on the slot that says where to get more. A slot keeps the first
// material bound to it: a window whose material changes takes the slot's button away first.
void ShowMaterial(const Owner& owner, const Handle<Node>& slot, int materialId);

// Whether the player's level reaches the step `last` and `held` pays `needed`, slot by slot; a line says which is short
// when not.
bool CanTakeSteps(int last, std::span<const std::int64_t> held, std::span<const std::int64_t> needed);

// A line that tells the player what stopped the steps being added, if anything did.
void SayWhyStepsStopped(StepLimit limit);

}  // namespace kest
