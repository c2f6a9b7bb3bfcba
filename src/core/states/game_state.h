#pragma once

#include <any>

#include "engine/base/enum.h"
#include "engine/base/geometry.h"
#include "engine/base/list.h"
namespace kest {

enum class EGameState { Load, Home, Battle, Character, Inven, Gacha, Guild, Quest, None };
KEST_ENUM(EGameState, Load, Home, Battle, Character, Inven, Gacha, Guild, Quest, None);

// Each state says what it takes, and wants exactly those types.
using KeGameStateData = List<std::any>;

// One main tab of the game.
class KeBaseGameState {
 public:
  virtual ~KeBaseGameState() = default;

  virtual void Initialize() {}
  // When false, a request for the state changes nothing.
  virtual bool CanEnter() const { return true; }
  // True puts off the entry until the state calls WarmedUp. If another request comes first, the state gets DoEnd.
  virtual bool DoWarmUp(const KeGameStateData& data) { return false; }
  virtual void DoStart(const KeGameStateData& data) {}
  virtual void DoEnd() {}
  // It was requested while current.
  virtual void DoRefresh() {}
  virtual void Update(float fDeltaTime) {}

  virtual void OnScreenTouchDown() {}
  virtual void OnScreenTouchUp() {}
  virtual void OnMultiTouchDown(Vec2 vecPos1, Vec2 vecPos2) {}
  virtual void MultiTouchDownEnd() {}
  virtual void SetVisibility(bool bVisible) {}
};

}  // namespace kest
