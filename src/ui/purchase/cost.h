#pragma once

#include <cstdint>
#include <optional>

#include "assets/asset.h"
#include "protocol/core/enums.h"

namespace kest {

class Image;
class Text;

// Of an amount that the player cannot pay.
inline constexpr Color kShortfallColor = Color::FromBytes(255, 64, 48);

// A currency's icon, an amount, and a caption for free or paid diamonds. The theme's element is CostLine.
class KeUISCost : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // The player's balance, kept up to date. `itemId` names a material.
  void SetAsset(CostType type, int itemId = 0, bool useTotal = true);
  // With `useColor`, red when the player cannot pay it.
  void SetCost(CostType type, std::int64_t amount, int itemId = 0, bool useColor = true);
  void SetRwd(RwdType type, std::int64_t amount, int itemId = 0);

 private:
  void SetCaption(bool isFree, bool isPaid);

  Handle<Image> imgCostType;
  Handle<Text> txtCostValue;
  Handle<Text> txtPayType;
  std::optional<Color> originalColor;
  Disposable balance;
};

}  // namespace kest
