/*
 * Lends and takes back list cells through one pool for each template path. A request makes the
 * pool on first use; a return finds it by the name in the cell's PoolObject mark, so callers need
 * not pass the path again.
 */
#include "ui/scroll/sc_view_pool_manager.h"

#include "assets/asset_manager.h"
#include "core/debug.h"
#include "core/singleton_making.h"

namespace kest {

KEST_SINGLETON(KeUIScViewPoolManager);

void KeUIScViewPoolManager::InitPool(const std::string& stUIAssetPath) {
  if (m_DicPool.contains(stUIAssetPath)) return;
  const Ref<Template> source = KeAssetManager::Instance().LoadAsset(EAssetType::UI, stUIAssetPath);
  if (!source) return KeDebug::LogError("[KeUIScViewPoolManager] Invalide prefab name for pooling :" + stUIAssetPath);
  m_DicPool.try_emplace(stUIAssetPath, stUIAssetPath, source, GetNode());
}

Handle<Node> KeUIScViewPoolManager::GetObjectFromPool(const std::string& path) {
  // A failed load leaves no entry in the map, so the lookup below gives null and the next request
  // tries the load again.
  InitPool(path);
  const auto pool = m_DicPool.find(path);
  return pool == m_DicPool.end() ? nullptr : pool->second.NextAvailableObject();
}

void KeUIScViewPoolManager::ReturnObjectToPool(Handle<Node> object) {
  const Handle<PoolObject> mark = object->Get<PoolObject>();
  if (!mark) return;
  if (const auto pool = m_DicPool.find(mark->poolName); pool != m_DicPool.end()) pool->second.ReturnObjectToPool(mark);
}

void KeUIScViewPoolManager::ReturnTransformToPool(Handle<Node> object) {
  if (!object) return;
  object->SetActive(false);
  object->SetParent(nullptr);
  ReturnObjectToPool(object);
}

}  // namespace kest
