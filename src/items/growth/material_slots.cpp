/*
 * Fills the material slots of a step-raising window and words its refusals. Parts of a slot are
 * found by child name, and a part that is absent is skipped. ShowHeldOfNeeded hands back the text
 * it wrote so that the window can pass it to ColourHeld with colours of its own. CanTakeSteps
 * guards the final confirmation, while SayWhyStepsStopped explains a limit met as steps are added.
 */
#include "items/growth/material_slots.h"

#include "core/utils/number_extensions.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/widgets/button.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"

namespace kest {
namespace {

constexpr int kTextHeldOfNeeded = 2000132;
constexpr int kTextShort = 2000291;
constexpr int kTextPastPlayerLevel = 2000292;
constexpr int kTextHighest = 2000293;
constexpr int kTextAsFarAsPaid = 2000294;

// Gives null both when the child is missing and when it lacks the component; the slot itself must
// not be null.
template <class T>
Handle<T> PartOf(const Handle<Node>& slot, std::string_view name) {
  const auto part = slot->Find(name);
  return part ? part->Get<T>() : Handle<T>{};
}

}  // namespace

Handle<Text> ShowHeldOfNeeded(const Handle<Node>& slot, std::int64_t held, std::int64_t needed) {
  const auto qty = PartOf<Text>(slot, "Qty");
  if (needed <= 0 || !qty) return {};
  qty->SetText(GetString(kTextHeldOfNeeded, ToNumberString(held), ToNumberString(needed)));
  return qty;
}

// An exact match counts as enough: 10 held of 10 needed takes the second colour. The text must not
// be null, so a result of ShowHeldOfNeeded has to be tested first.
void ColourHeld(const Handle<Text>& text, std::int64_t held, std::int64_t needed, const HeldColours& colours) {
  text->SetColor(held < needed ? colours.isShort : colours.enough);
}

void ShowMaterial(const Owner& owner, const Handle<Node>& slot, int materialId) {
  const auto material = Tables().ItemMat()[materialId];
  if (const auto icon = PartOf<Image>(slot, "Icon"); icon && material) {
    KeUIUtils::SetTableIconImage(material->Icon, icon);
  }
  // The button doubles as the mark that the slot is already bound. Without this test, each redraw
  // would subscribe another tap handler.
  if (slot->Get<Button>()) return;
  const auto button = slot->Add<Button>();
  button->transition = false;
  button->onClick.Subscribe(owner, [materialId] { KeUIUtils::OpenShortcut(ItemMethodType::Material, materialId); });
}

bool CanTakeSteps(int last, std::span<const std::int64_t> held, std::span<const std::int64_t> needed) {
  // The level is tested first, so a player short of both level and materials sees one line, about
  // the level.
  if (Data().User->Lv.Value() < last) {
    KeUIUtils::DrawLineMsg(GetString(kTextPastPlayerLevel));
    return false;
  }
  for (std::size_t slot = 0; slot < needed.size(); ++slot) {
    // A slot with no entry in held counts as short even if it needs nothing: held {100} against
    // needed {50, 0} is refused at the second slot.
    if (slot < held.size() && held[slot] >= needed[slot]) continue;
    KeUIUtils::DrawLineMsg(GetString(kTextShort));
    return false;
  }
  return true;
}

void SayWhyStepsStopped(StepLimit limit) {
  switch (limit) {
    case StepLimit::Top: return KeUIUtils::DrawLineMsg(GetString(kTextHighest));
    case StepLimit::PlayerLevel: return KeUIUtils::DrawLineMsg(GetString(kTextPastPlayerLevel));
    // The choice stands and can be paid: a refusal would read as though it could not.
    case StepLimit::PaidUpTo: return KeUIUtils::DrawLineMsg(GetString(kTextAsFarAsPaid));
    case StepLimit::Unpaid: return KeUIUtils::DrawLineMsg(GetString(kTextShort));
    case StepLimit::None: return;
  }
}

}  // namespace kest
