/*
 * Runs two option popups: one combines filter flags, the other picks a single sort key. Each keeps
 * a working copy of the choice given to Init, changes it on button presses and redraws its toggles
 * from it. OnBtnClose hands the copy to the stored action. Buttons and toggles are matched to enum
 * values by name, so scene names and enum member names have to agree.
 */
#include "character/collection/list_options.h"

#include "engine/scene/bindings.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

// Ignores case and returns the first match; an unknown name gives nullopt, which the callers have
// to handle.
template <class Enum>
std::optional<Enum> ValueNamed(std::string_view name) {
  for (const auto& member : DescribeEnum(Enum{}).Members()) {
    if (EqualsIgnoreCase(member.name, name)) return static_cast<Enum>(member.value);
  }
  return std::nullopt;
}

// Each child of a group is named after the value that it stands for.
template <class Enum, class IsOn>
void ShowGroup(Handle<Node> group, IsOn isOn) {
  for (const Handle<Node> toggle : group->Children()) {
    const std::optional<Enum> value = ValueNamed<Enum>(toggle->Name());
    // A child whose name matches no enum member is drawn as off; testing value first also keeps
    // the empty optional from being read.
    const bool on = value && isOn(*value);
    toggle->Find("Bg")->SetActive(!on);
    toggle->Find("Bg_Select")->SetActive(on);
  }
}

}  // namespace

KEST_REGISTER(KeUICharFilterOption, KeUIWindow) {
  KEST_FIELDS(attributeGroup, jobGroup);
  KEST_HANDLERS(OnBtnAttribute, OnBtnJob, OnBtnClose);
}

void KeUICharFilterOption::Init(ECharacterFilterBy option, std::function<void(ECharacterFilterBy)> action) {
  filterOption = option;
  applyAction = std::move(action);
  ShowToggles();
}

void KeUICharFilterOption::Toggle(std::string_view fieldName) {
  const auto flag = ValueNamed<ECharacterFilterBy>(fieldName);
  if (!flag) return;
  // XOR flips the flag: 5 with flag 4 gives 1, and a second press gives 5 again.
  filterOption = static_cast<ECharacterFilterBy>(static_cast<int>(filterOption) ^ static_cast<int>(*flag));
  ShowToggles();
}

void KeUICharFilterOption::ShowToggles() const {
  for (const Handle<Node> group : {attributeGroup, jobGroup}) {
    ShowGroup<ECharacterFilterBy>(group, [this](ECharacterFilterBy flag) { return HasAny(filterOption, flag); });
  }
}

void KeUICharFilterOption::OnBtnClose() {
  // An empty std::function throws when called, hence the test.
  if (applyAction) applyAction(filterOption);
  Close();
}

KEST_REGISTER(KeUICharSortingOption, KeUIWindow) {
  KEST_FIELDS(orderGroup);
  KEST_HANDLERS(OnBtnOrderField, OnBtnClose);
}

void KeUICharSortingOption::Init(ECharacterOrderBy option, std::function<void(ECharacterOrderBy)> action) {
  orderOption = option;
  applyAction = std::move(action);
  ShowToggles();
}

void KeUICharSortingOption::OnBtnOrderField(std::string fieldName) {
  // An unknown name leaves the current key in place.
  orderOption = ValueNamed<ECharacterOrderBy>(fieldName).value_or(orderOption);
  ShowToggles();
}

void KeUICharSortingOption::ShowToggles() const {
  ShowGroup<ECharacterOrderBy>(orderGroup, [this](ECharacterOrderBy key) { return key == orderOption; });
}

void KeUICharSortingOption::OnBtnClose() {
  if (applyAction) applyAction(orderOption);
  Close();
}

}  // namespace kest
