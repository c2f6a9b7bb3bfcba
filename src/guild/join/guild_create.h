#pragma once

#include <string>

#include "ui/window/window.h"

namespace kest {

class InputField;
class Text;

// Founding a guild: its name, checked here and by the server, for the diamonds of the constants.
class KeUIGuildCreate : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void OnEndInput(const std::string& text);
  void OnBtnCreate();

 private:
  void OnSetupView() override;
  Task<> GuildCreateAsync(std::string name);

  Handle<Text> m_txCnt;
  Handle<InputField> m_Input;
  Handle<Text> txtDesc;
};

}  // namespace kest
