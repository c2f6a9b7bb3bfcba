#pragma once

#include "content/hunt/map_scv.h"

namespace kest {

// The land-war map, dragged and glided like the hunting grounds'. Its anchors are the lands, named by their indices.
class KeUILandWarMapScv : public KeUIMapScv {
  KEST_COMPONENT;

  Handle<Node> Anchor(int index) const override { return spotRoot ? spotRoot->Find(std::to_string(index)) : nullptr; }

  Handle<Node> spotRoot;
};

}  // namespace kest
