#pragma once

#include <array>
#include <string_view>

namespace kest {

class Node;
struct Element;

// The attributes that Place reads.
inline constexpr std::array<std::string_view, 10> kPlacementAttributes{"at",    "x",   "y",     "width", "height",
                                                                       "inset", "hug", "pivot", "scale", "rotation"};

// Gives a new node the rectangle that its element asks for. Throws std::invalid_argument on a bad value.
void Place(Node& node, const Element& element, bool parentLaysOut);

}  // namespace kest
