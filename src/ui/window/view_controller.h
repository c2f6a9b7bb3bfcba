#pragma once

#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace kest {

// The base of a component that runs a view inside a window.
class KeViewController : public Component {
 public:
  virtual std::string Title() const { return {}; }
  virtual void SetTitle(std::string_view title) {}
};

}  // namespace kest
