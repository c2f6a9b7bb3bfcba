#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/templates/element.h"

namespace kest {

// The asset path of the template with that name, which may leave out a search folder and has no extension.
std::optional<std::string> LocateTemplate(std::string_view path);

// Resolves definitions, includes, styles, conditions and repeats in a file's root. What is left are the elements
// Node, With and Item, below a Node, a Scene or a Data. Throws TemplateError.
Element Expand(Element root);

}  // namespace kest
