/*
 * Fills one line with an icon, an amount and a caption, either as a fixed number or as a balance
 * that follows the player's holdings. The three setters can be called in turn on the same object.
 * Each drops the former subscription before it writes its amount, or a later balance change would
 * overwrite the new content.
 */
#include "ui/purchase/cost.h"

#include "core/utils/number_extensions.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/client/text.h"
#include "ui/utils/balance.h"
#include "ui/utils/images.h"

namespace kest {
namespace {

constexpr int kTextFree = 2001701;
constexpr int kTextPaid = 2001702;

}  // namespace

KEST_REGISTER(KeUISCost, KeAssetUI) { KEST_FIELDS(imgCostType, txtCostValue, txtPayType); }

void KeUISCost::SetAsset(CostType type, int itemId, bool useTotal) {
  KeUIUtils::SetCostIcon(imgCostType, type, itemId);
  // With useTotal the amount is not free diamonds alone, so the free caption is left out.
  SetCaption(type == CostType::DiaFreeFirst && !useTotal, type == CostType::DiaPaidOnly);
  balance.Dispose();
  balance = KeUIUtils::ObserveOwnAsset(type, itemId, useTotal).Subscribe(this, [this](std::int64_t amount) {
    txtCostValue->SetText(ToNumberString(amount));
  });
}

void KeUISCost::SetCost(CostType type, std::int64_t amount, int itemId, bool useColor) {
  balance.Dispose();
  KeUIUtils::SetCostIcon(imgCostType, type, itemId);
  SetCaption(false, type == CostType::DiaPaidOnly);
  txtCostValue->SetText(ToNumberString(amount));
  if (!useColor) return;
  // Read once, before the first red is set; a later read could take the red for the normal colour.
  if (!originalColor) originalColor = txtCostValue->GetColor();
  txtCostValue->SetColor(KeUIUtils::ReqCheckUserData(type, itemId, amount, false) ? *originalColor : kShortfallColor);
}

void KeUISCost::SetRwd(RwdType type, std::int64_t amount, int itemId) {
  balance.Dispose();
  KeUIUtils::SetRwdTypeIcon(imgCostType, type, itemId);
  SetCaption(type == RwdType::DiaFree, type == RwdType::DiaPaid);
  txtCostValue->SetText(ToNumberString(amount));
}

void KeUISCost::SetCaption(bool isFree, bool isPaid) {
  txtPayType->SetText(isFree ? GetString(kTextFree) : isPaid ? GetString(kTextPaid) : "");
  txtPayType->SetActive(isFree || isPaid);
}

}  // namespace kest
