#pragma once

#include <span>

#include "engine/base/list.h"
#include "engine/templates/element.h"
#include "engine/templates/template.h"

namespace kest {

class TypeInfo;

// Makes a node below `parent` for each expanded element, not yet awake. Logs what is wrong, and leaves it out.
List<Handle<Node>> BuildNodes(std::span<const Element> roots, Handle<Node> parent, Instance instance);

// Sets a record's fields from an expanded element's attributes and items.
void FillRecord(const Element& element, const TypeInfo& type, void* record);

}  // namespace kest
