#pragma once

#include "engine/widgets/input_field.h"

namespace kest {

// Types an emoji, or anything else beyond U+FFFF, as two white squares. The theme makes every input field one of these.
class KeInputField : public InputField {
 public:
  KeInputField();
};

}  // namespace kest
