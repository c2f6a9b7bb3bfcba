#pragma once

#include <functional>
#include <string_view>

#include "ui/window/window.h"

namespace kest {

class Text;
class Toggle;

// A title, one or two texts, and buttons. It answers once it has closed, so an action may open further windows.
class KeUIMessageBox : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void OnBtnOK();
  void OnBtnCancel() { Close(); }

 protected:
  void OnStart() override;
  void Fill(std::string_view title, std::string_view desc, std::string_view desc2);
  virtual void Answer(bool okay) = 0;

 private:
  Handle<Text> m_txTitle;
  Handle<Text> m_txDesc;
  Handle<Text> m_txDesc2;
  bool okaySelected = false;
};

class KeUIMessageOK : public KeUIMessageBox {
 public:
  // The action runs however the box closes.
  void DrawMessageBox(std::string_view title, std::string_view desc, std::string_view desc2 = {},
                      std::function<void()> onOkay = {});
  void OnBtnOk() { Close(); }

 protected:
  void OnSetupView() override;
  void Answer(bool okay) override;

 private:
  std::function<void()> okayAction;
};

class KeUIMessageOKCancel : public KeUIMessageBox {
 public:
  void DrawMessageBox(std::string_view title, std::string_view desc, std::string_view desc2,
                      std::function<void()> onOkay, std::function<void()> onCancel = {});

 protected:
  void Answer(bool okay) override;

 private:
  std::function<void()> okayAction;
  std::function<void()> cancelAction;
};

// Asks whether dismantling may take high-level equipment too. The check box is ticked to leave it out.
class KeUIMessageOkCancelToggle : public KeUIMessageBox {
  KEST_COMPONENT;

 public:
  // The action receives true when the check box is clear.
  void DrawMessageBox(std::string_view title, std::string_view desc, std::string_view desc2,
                      std::function<void(bool)> onOkay);

 protected:
  void Answer(bool okay) override;

 private:
  Handle<Toggle> m_Toggle;
  std::function<void(bool)> okayAction;
};

}  // namespace kest
