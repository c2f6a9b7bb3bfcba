#pragma once

#include <string>

#include "engine/scene/component.h"

namespace kest {

// Makes its node's button open a help page.
class KeHelpLink : public Component {
 public:
  // Empty when there is no such row.
  std::string GetHelpUrl() const;
  void OnOpenHelpLink();

  // A row of the HelpLink table.
  int IndexHelp = 0;

 protected:
  void Start() override;

 private:
  void ReportUnusable() const;
};

}  // namespace kest
