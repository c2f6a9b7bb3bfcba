#pragma once

#include <functional>
#include <string>

#include "core/utils/input_utils.h"
#include "ui/window/window.h"

namespace kest {

class InputField;
class Text;

// Asks for one line of text (KeDefine::UI_NAMECHANGE).
class KeUINameChange : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // The action hears only of a text that is new and meets the rule. One that captures `this` needs Guarded.
  void Init(EInputRule inputRule, std::function<void(std::string)> action, std::string text, std::string_view desc);

 private:
  void OnEndEdit();
  void OnClickChange();

  Handle<Text> txtDesc;
  Handle<InputField> m_inputName;
  EInputRule eInputRule = EInputRule::None;
  std::function<void(std::string)> onConfirm;
  std::string initText;
};

}  // namespace kest
