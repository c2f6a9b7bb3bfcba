/*
 * Keeps spare copies of a template under an inactive root and lends them out until they are
 * returned. Handles of destroyed copies turn null and are swept out before the stock is counted.
 */
#include "ui/scroll/pool.h"

#include "core/debug.h"
#include "engine/templates/template.h"
#include "engine/text/format.h"

namespace kest {

Pool::Pool(std::string name, Ref<Template> source, Handle<Node> root) : poolName(std::move(name)), source(source) {
  if (!source) return;
  m_ObjRoot = Node::Create(poolName + "Pool", root);
  m_ObjRoot->SetActive(false);
  populatePool(2);
}

Handle<Node> Pool::NextAvailableObject() {
  if (!m_ObjRoot) return nullptr;
  const auto isGone = [](Handle<PoolObject> copy) { return !copy; };
  std::erase_if(m_StackObj, isGone);
  if (m_StackObj.Count() <= 1) {
    std::erase_if(copies, isGone);
    // From the initial two, the first request leaves one spare; the second finds one and adds two,
    // for four in all.
    populatePool(std::max(copies.Count(), 1));
  }
  const Handle<PoolObject> copy = m_StackObj.back();
  m_StackObj.pop_back();
  copy->isPooled = false;
  copy->SetActive(true);
  return copy->GetNode();
}

void Pool::ReturnObjectToPool(Handle<PoolObject> obj) {
  if (obj->poolName != poolName) {
    return KeDebug::LogError(Format("Trying to add object to incorrect pool {0} {1}", obj->poolName, poolName));
  }
  // A second return of the same copy is ignored, or it could be lent out twice.
  if (!obj->isPooled) AddObjectToPool(obj);
}

void Pool::AddObjectToPool(Handle<PoolObject> obj) {
  obj->isPooled = true;
  m_StackObj.push_back(obj);
  obj->SetActive(false);
  obj->GetNode()->SetName(poolName);
  obj->GetNode()->SetParent(m_ObjRoot);
}

void Pool::populatePool(int count) {
  for (int i = 0; i < count; ++i) {
    // Built when first needed, and again if it was destroyed.
    if (!pattern) pattern = source->BuildPattern(m_ObjRoot);
    const Handle<PoolObject> copy = pattern->Clone(m_ObjRoot)->GetOrAdd<PoolObject>();
    copy->poolName = poolName;
    copies.push_back(copy);
    AddObjectToPool(copy);
  }
}

}  // namespace kest
