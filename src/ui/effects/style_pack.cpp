/*
 * Switches targets between numbered styles: a group passes one index to its packs, and each pack
 * looks it up in its own list. Packs join their group when they are created. An index without a
 * style is logged and leaves that pack's target as it was, while the other packs still switch.
 */
#include "ui/effects/style_pack.h"

#include "core/debug.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"

namespace kest {

KEST_REGISTER(StyleGroup, Component) { KEST_HANDLERS(Apply); }
KEST_REGISTER(StylePack, Component) { KEST_OPTIONAL_FIELDS(group); }
KEST_REGISTER(ColorPack, StylePack) { KEST_OPTIONAL_FIELDS(graphic, colors); }
KEST_REGISTER(OnOffPack, StylePack) { KEST_OPTIONAL_FIELDS(obj, flags); }
KEST_REGISTER_RECORD(ShadowStylePack::ShadowStyleSetting) { KEST_FIELDS(color, distance); }
KEST_REGISTER(ShadowStylePack, StylePack) { KEST_OPTIONAL_FIELDS(target, styles); }
KEST_REGISTER(SpritePack, StylePack) { KEST_OPTIONAL_FIELDS(image, sprites); }

void StyleGroup::Apply(int index) {
  // Goes through a copy, so that a pack joining during the loop cannot upset it; such a pack
  // misses this index. Packs never leave the list, hence the check for ones that are gone.
  for (const Handle<StylePack> pack : List(children)) {
    if (pack) pack->Apply(index);
  }
}

void StylePack::OnCreate() {
  if (group) group->AddChild(this);
}

bool StylePack::HasStyle(int index, int count) const {
  if (index >= 0 && index < count) return true;
  KeDebug::LogWarning(Format("{0}: out of index Name={1}", TypeName(typeid(*this)), Name()));
  return false;
}

void ColorPack::Apply(int index) {
  if (!graphic) graphic = Get<Graphic>();
  if (graphic && HasStyle(index, colors.Count())) graphic->SetColor(colors[index]);
}

void OnOffPack::Apply(int index) {
  if (HasStyle(index, flags.Count())) (obj ? obj : GetNode())->SetActive(flags[index] != 0);
}

void ShadowStylePack::Apply(int index) {
  if (!target) target = Get<Shadow>();
  if (!target || !HasStyle(index, styles.Count())) return;
  const auto [color, distance] = styles[index];
  // Colour and distance keep their old values when the style switches the shadow off.
  target->SetEnabled(color.a != 0 && distance != Vec2{});
  if (!target->IsEnabled()) return;
  target->SetEffectColor(color);
  target->SetEffectDistance(distance);
}

void SpritePack::Apply(int index) {
  if (!image) image = Get<Image>();
  if (image && HasStyle(index, sprites.Count())) image->SetSprite(sprites[index]);
}

}  // namespace kest
