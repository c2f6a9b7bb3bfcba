/*
 * Sets a validator at construction that turns U+1F600 into two squares but leaves U+FFFF as it is.
 */
#include "ui/parts/input_field.h"

#include "engine/scene/bindings.h"

namespace kest {
namespace {

std::u32string OnInputValidate(char32_t added) { return added > 0xFFFF ? U"\u25A1\u25A1" : std::u32string{added}; }

}  // namespace

KEST_REGISTER(KeInputField, InputField) {}

KeInputField::KeInputField() { validator = OnInputValidate; }

}  // namespace kest
