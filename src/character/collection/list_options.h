// The popups that choose how a list of characters is filtered and sorted. Their buttons hand the choice to the opener,
// changed or not; the back key drops it. An action that captures `this` needs Guarded.
#pragma once

#include <functional>
#include <string>

#include "core/options/option_data.h"
#include "ui/window/window.h"

namespace kest {

// KeDefine::UI_CHAR_FILTER_OPTION
class KeUICharFilterOption : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(ECharacterFilterBy option, std::function<void(ECharacterFilterBy)> action);

 private:
  void OnBtnAttribute(std::string fieldName) { Toggle(fieldName); }
  void OnBtnJob(std::string fieldName) { Toggle(fieldName); }
  void OnBtnClose();
  void Toggle(std::string_view fieldName);
  void ShowToggles() const;

  Handle<Node> attributeGroup;
  Handle<Node> jobGroup;
  ECharacterFilterBy filterOption = ECharacterFilterBy::All;
  std::function<void(ECharacterFilterBy)> applyAction;
};

// KeDefine::UI_CHAR_SORTING_OPTION
class KeUICharSortingOption : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(ECharacterOrderBy option, std::function<void(ECharacterOrderBy)> action);

 private:
  void OnBtnOrderField(std::string fieldName);
  void OnBtnClose();
  void ShowToggles() const;

  Handle<Node> orderGroup;
  ECharacterOrderBy orderOption = ECharacterOrderBy::BattlePoint;
  std::function<void(ECharacterOrderBy)> applyAction;
};

}  // namespace kest
