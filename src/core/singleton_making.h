// Included by the file that defines a manager, alone: only it then compiles the manager's construction and
// destruction, which for the larger ones cost every file that names Instance a tenth of a second.
#pragma once

#include <string>

#include "core/singleton_manager.h"
#include "engine/base/errors.h"
#include "engine/scene/node.h"

namespace kest {

template <class T>
void KeSingletonManager<T>::Create() {
  Node::Create(std::string(TypeName(typeid(T))))->Add<T>();
}

}  // namespace kest

// Inside the namespace, in the manager's own file.
#define KEST_SINGLETON(Class) template void KeSingletonManager<Class>::Create()
