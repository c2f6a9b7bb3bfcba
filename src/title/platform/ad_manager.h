#pragma once

#include <functional>

#include "core/singleton_manager.h"

namespace kest {

enum class EAdResult { Finished, Skipped, Failed, Closed };
using AdResultHandler = std::function<void(EAdResult)>;

// One advertising service.
class IAdAdapter {
 public:
  virtual void Initialize() = 0;
  virtual bool IsReady() = 0;
  virtual void Show(AdResultHandler showHandler) = 0;
};

// Shows rewarded adverts through the first of the adapters below its node that has one. The title scene supplies it.
class KeAdManager : public KeSingletonManager<KeAdManager> {
 public:
  bool IsReady() const { return bool(ReadyAdapter()); }
  // False when no advert is ready. The handler may also never run when the player leaves early.
  bool Show(AdResultHandler showHandler) const;

 private:
  void Start() override;
  Handle<IAdAdapter> ReadyAdapter() const;

  List<Handle<IAdAdapter>> adAdapters;
};

}  // namespace kest
