#pragma once

#include "engine/scene/component.h"

namespace kest {

// Gives the text on its node a string of the table, once.
class KeUIApplyString : public Component {
 public:
  void ApplyStringTableText();

  // 0 for none.
  int m_iStrID = 0;

 protected:
  void Start() override { ApplyStringTableText(); }
};

}  // namespace kest
