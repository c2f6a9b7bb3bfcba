#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/async/disposable.h"
#include "tools/driver/driver.h"

namespace kest::test {

// A test that is its own driver: `Build("<Button .../>"); Tap("OnBtnOk");`.
class UiTest : public testing::Test, public Driver {
 protected:
  explicit UiTest(DriverOptions options = {});
  ~UiTest() override;

  // Instantiates the XML on the stage, with the real theme, and runs a frame. Errors name "Inline.xml".
  Handle<Node> Build(std::string_view xml);
  // The same, giving the first T in it.
  template <class T>
  Handle<T> Build(std::string_view xml) {
    return Build(xml)->GetInChildren<T>(Include::Inactive);
  }
  // Makes the XML a template that Template::Find and other templates can name.
  void AddTemplate(std::string_view path, std::string xml);

 private:
  class Files;
  std::shared_ptr<Files> files_;
  Disposable mount_;
};

}  // namespace kest::test
