/*
 * Sorts the unworn equipment into kinds, writes the size of each kind on its button, and hands the
 * pieces of a tapped kind to the callback stored by Init. OnSetupView reads the reset flag, so
 * Init has to run before it. Counts and lists come from the same matching functions, so a button's
 * number agrees with what a tap delivers as long as the holdings stay the same in between.
 */
#include "items/inventory/equip_filter.h"

#include "core/states/game_state_manager.h"
#include "core/utils/number_extensions.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "engine/base/enum.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// One past the last slot: its button, if a layout has one, is named by the number.
constexpr int kSlotPassEnd = 11;

bool IsUnworn(const KeEquipItemData& item) { return item.CharId < 1; }
bool HasGodOption(const KeEquipItemData& item) { return item.GodOption1 != 0 || item.GodOption2 != 0; }

// A type without a row gives 0, which Matches never accepts as a slot.
int SlotOf(const KeTableItemEquData& row) {
  const auto type = Tables().ItemEquipType()[row.Type];
  return type ? type->Slot : 0;
}

// A grade wins over a slot: grade 3 with slot 2 tests the grade alone.
bool Matches(const KeTableItemEquData& row, int grade, int slotType) {
  if (grade != 0) return row.Grade == grade;
  return slotType != 0 && SlotOf(row) == slotType;
}

// The choice lands only on the bag of the inventory state.
bool InInventoryState() { return KeGameStateManager::Instance().CurrentState() == EGameState::Inven; }

}  // namespace

KEST_REGISTER(KeUISItemEquipFilter, KeUIWindow) {
  KEST_FIELDS(m_txAllEquipItemCount, m_txAllGodOtpCount, tgAll, tgGodOpt, m_trGradeRoot, m_trTypeRoot);
  KEST_HANDLERS(OnBtnFilterGrade, OnBtnFilterType, OnBtnGodOtp, OnBtnAllItemEquip, Close);
}

List<Ref<KeEquipItemData>> KeUISItemEquipFilter::Matching(int grade, int slotType) {
  List<Ref<KeEquipItemData>> found;
  for (const auto& item : Data().Equip->Items) {
    const auto row = Tables().ItemEquip()[item->Id];
    // A piece without a table row has no known grade or slot and is left out here, though
    // SetAllCount still counts it.
    if (IsUnworn(*item) && row && Matches(*row, grade, slotType)) found.push_back(item);
  }
  return found;
}

List<Ref<KeEquipItemData>> KeUISItemEquipFilter::WithGodOption() {
  return Data().Equip->Items.Where([](const auto& item) { return IsUnworn(*item) && HasGodOption(*item); });
}

void KeUISItemEquipFilter::OnSetupView() {
  SetAllCount();
  SetFilter();
  // Without a reset no check mark is touched here.
  if (resetFilter) TurnOn(tgAll);
}

void KeUISItemEquipFilter::SetAllCount() {
  const auto unworn = std::ranges::count_if(Data().Equip->Items, [](const auto& item) { return IsUnworn(*item); });
  m_txAllEquipItemCount->SetText(ToNumberString(unworn));
}

void KeUISItemEquipFilter::SetFilter() {
  // Takes the grades to be numbered from 1 up to the row count, without gaps.
  for (int grade = 1; grade <= Tables().ItemEquipGrade().Count(); ++grade) GetTableItemEquipCount(grade, 0);
  for (int slot = 1; slot <= kSlotPassEnd; ++slot) GetTableItemEquipCount(0, slot);
  SetEquipGodOpt();
}

void KeUISItemEquipFilter::SetEquipGodOpt() { m_txAllGodOtpCount->SetText(ToNumberString(WithGodOption().Count())); }

void KeUISItemEquipFilter::GetTableItemEquipCount(int grade, int slotType) {
  const Handle<Node> button = grade != 0 ? GetGradeButton(grade) : slotType != 0 ? GetEquTypeButton(slotType) : nullptr;
  const Handle<Node> label = button ? button->Find("Count") : nullptr;
  // Leaves before the holdings are searched, so a number without a button costs little and shows
  // nothing.
  if (!label) return;
  const int count = grade != 0 ? Matching(grade, 0).Count() : Matching(0, slotType).Count();
  label->Get<Text>()->SetText(ToNumberString(count));
}

Handle<Node> KeUISItemEquipFilter::GetGradeButton(int grade) const {
  return m_trGradeRoot->Find("Btn_" + std::to_string(grade));
}

Handle<Node> KeUISItemEquipFilter::GetEquTypeButton(int slotType) const {
  std::string name = EnumName(static_cast<EquipSlotType>(slotType));
  // A slot value without an enum name falls back on its number, so an unnamed 11 looks for
  // "Btn_11".
  if (name.empty()) name = std::to_string(slotType);
  return m_trTypeRoot->Find("Btn_" + name);
}

// One choice is lit at a time, as in a group of toggles.
void KeUISItemEquipFilter::TurnOn(Handle<Node> button) const {
  // Going on with a null button would switch off every check mark and light none.
  if (!button) return;
  List<Handle<Node>> choices = {tgAll, tgGodOpt};
  for (const auto& grid : {m_trGradeRoot, m_trTypeRoot}) {
    for (const auto& child : grid->Children()) choices.push_back(child);
  }
  for (const auto& choice : choices) {
    if (const auto check = choice->Find("Check")) check->SetActive(choice == button);
  }
}

void KeUISItemEquipFilter::OnBtnFilterGrade(int grade) {
  TurnOn(GetGradeButton(grade));
  Apply(Matching(grade, 0));
}

void KeUISItemEquipFilter::OnBtnFilterType(std::string slotName) {
  const auto slot = ParseEnum<EquipSlotType>(slotName);
  // Text that names no slot ends here, before the marks or the bag change.
  if (!slot) return;
  TurnOn(GetEquTypeButton(static_cast<int>(*slot)));
  Apply(Matching(0, static_cast<int>(*slot)));
}

void KeUISItemEquipFilter::OnBtnGodOtp() {
  if (!InInventoryState() || !onChoice) return;
  TurnOn(tgGodOpt);
  Apply(WithGodOption());
}

void KeUISItemEquipFilter::OnBtnAllItemEquip() {
  if (!InInventoryState() || !onChoice) return;
  TurnOn(tgAll);
  // No list at all means the whole bag. An empty list would be a filter that matches nothing.
  onChoice(std::nullopt);
}

void KeUISItemEquipFilter::Apply(List<Ref<KeEquipItemData>> list) {
  if (InInventoryState() && onChoice) onChoice(std::move(list));
}

}  // namespace kest
