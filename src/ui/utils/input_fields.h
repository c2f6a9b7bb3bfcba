#pragma once

#include <string_view>

#include "core/utils/input_utils.h"

namespace kest {

class InputField;

// Fields whose text is checked by an input rule and saved as they lose the keyboard.
namespace KeUIUtils {

// The field takes no more than the rule allows, as the chat's does, so that nothing typed is refused for its length.
void HoldToRule(InputField& field, EInputRule rule);
// Whether the field holds a text, other than the saved one, that the rule refuses. The field then takes the keyboard
// again with what was typed, and its window stays open for the player to mend it: the refusal was told as the edit
// ended.
bool KeepsRefusedText(InputField& field, EInputRule rule, std::string_view saved);

}  // namespace KeUIUtils
}  // namespace kest
