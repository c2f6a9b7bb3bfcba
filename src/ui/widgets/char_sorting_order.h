#pragma once

#include "engine/scene/component.h"

namespace kest {

// Lifts a figure just above the sorted canvas that holds it. Outside one it stays in the order of the tree, where it
// cannot show through a later window.
class KeCharSortingOrder : public Component {
 public:
  void SetSortingOrder();

  int m_iAddSortingOrder = 1;
};

}  // namespace kest
