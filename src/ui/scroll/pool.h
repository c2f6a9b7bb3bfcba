#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace kest {

class Template;

// Marks a copy with the pool that it belongs to.
class PoolObject : public Component {
 public:
  std::string poolName;
  bool isPooled = false;
};

// Spare copies of one template. It starts with two, and doubles its total before it runs out.
class Pool {
 public:
  // Without a template it stays empty.
  Pool(std::string name, Ref<Template> source, Handle<Node> root);

  // Active, and still below the pool's root.
  Handle<Node> NextAvailableObject();
  void ReturnObjectToPool(Handle<PoolObject> obj);

 private:
  void AddObjectToPool(Handle<PoolObject> obj);
  void populatePool(int count);

  std::string poolName;
  Ref<Template> source;
  Handle<Node> m_ObjRoot;
  // The template built once below the root, which is never shown: each copy costs about half a build.
  Handle<Node> pattern;
  List<Handle<PoolObject>> m_StackObj;
  // Parked or in use. Copies that were destroyed with their window do not count towards the next growth.
  List<Handle<PoolObject>> copies;
};

}  // namespace kest
