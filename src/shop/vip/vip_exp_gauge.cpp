/*
 * Turns a level and its experience into a bar fraction, and redraws the gauge when the experience
 * changes. The level is read at each draw but does not trigger one.
 */
#include "shop/vip/vip_exp_gauge.h"

#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/slider.h"
#include "tables/catalogue/shop_rows.h"

namespace kest {

KEST_REGISTER(KeUIVipExpGauge, Component) { KEST_FIELDS(txExp, sliderExp); }

KeVipProgress KeVipProgress::Of(int level, int exp) {
  // A level at or past the row count is never looked up and gives the default, a full bar.
  // Otherwise 50 of 200 gives 0.25, which is not clamped here.
  const auto row = level < Tables().Vip().Count() ? Tables().Vip()[level] : nullptr;
  if (!row || row->Exp <= 0) return {};
  return {.isTop = false,
          .exp = exp,
          .needed = row->Exp,
          .fraction = static_cast<float>(exp) / static_cast<float>(row->Exp)};
}

void KeUIVipExpGauge::Start() {
  if (!Data().User) return;
  Data().User->VipExp.Subscribe(this, [this](int) { Draw(); });
}

void KeUIVipExpGauge::Draw() {
  const KeVipProgress progress = KeVipProgress::Of(Data().User->VipLv.Value(), Data().User->VipExp.Value());
  txExp->SetText(progress.isTop ? std::string() : Format("{0} / {1}", progress.exp, progress.needed));
  sliderExp->SetValue(progress.fraction);
}

}  // namespace kest
