/*
 * Caps a field's length by its rule and returns a refused edit to the player.
 */
#include "ui/utils/input_fields.h"

#include <string>

#include "engine/widgets/input_field.h"

namespace kest {

void KeUIUtils::HoldToRule(InputField& field, EInputRule rule) { field.characterLimit = KeInputUtils::MaxLength(rule); }

bool KeUIUtils::KeepsRefusedText(InputField& field, EInputRule rule, std::string_view saved) {
  const std::string text = field.GetText();
  // The saved text passes unchecked, even if the rule would refuse it.
  if (text == saved || !KeInputUtils::FindProblem(text, rule)) return false;
  field.Activate();
  return true;
}

}  // namespace kest
