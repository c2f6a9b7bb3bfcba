#pragma once

#include <map>
#include <string>

#include "core/singleton_manager.h"
#include "ui/scroll/pool.h"

namespace kest {

// The cells of all recycling lists of a scene, a pool to each template.
class KeUIScViewPoolManager : public KeSingletonManager<KeUIScViewPoolManager> {
 public:
  void InitPool(const std::string& stUIAssetPath);
  // Null, with an error, when the template does not load.
  Handle<Node> GetObjectFromPool(const std::string& path);
  // What belongs to no pool is left where it is.
  void ReturnObjectToPool(Handle<Node> object);
  // What belongs to no pool is left hidden and without a parent.
  void ReturnTransformToPool(Handle<Node> object);

  bool BelongToScene() const override { return true; }

 private:
  std::map<std::string, Pool> m_DicPool;
};

}  // namespace kest
