/*
 * Lets the player edit a string and passes the confirmed result to the caller's action. Init has
 * to run first, as it sets the rule, the action and the text that OnClickChange compares with.
 */
#include "ui/parts/name_change.h"

#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/input_field.h"

namespace kest {

KEST_REGISTER(KeUINameChange, KeUIWindow) {
  KEST_FIELDS(txtDesc, m_inputName);
  KEST_HANDLERS(OnEndEdit, OnClickChange);
}

void KeUINameChange::Init(EInputRule inputRule, std::function<void(std::string)> action, std::string text,
                          std::string_view desc) {
  eInputRule = inputRule;
  onConfirm = std::move(action);
  initText = std::move(text);
  txtDesc->SetText(desc);
  m_inputName->SetText(initText);
  Options = EUIWindowOption::ExclusiveInLayer;
}

void KeUINameChange::OnEndEdit() { KeInputUtils::CheckInput(m_inputName->GetText(), eInputRule); }

void KeUINameChange::OnClickChange() {
  const std::string text = m_inputName->GetText();
  if (text == initText) return Close();
  // A refused text leaves the window open and the action in place for another try.
  if (!KeInputUtils::CheckInput(text, eInputRule)) return;
  // Taken out before closing, so the action runs once, after the window's Close.
  const auto action = std::exchange(onConfirm, nullptr);
  Close();
  if (action) action(text);
}

}  // namespace kest
