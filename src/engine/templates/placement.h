#pragma once

#include <string_view>

namespace kest {

class Node;
struct Element;

// Whether the attribute is one of those that Place reads.
bool IsPlacementAttribute(std::string_view name);

// Gives a new node the rectangle that its element asks for. Throws std::invalid_argument on a bad value.
void Place(Node& node, const Element& element, bool parentLaysOut);

}  // namespace kest
