// The stats that awakening changes: the panel that compares them before an awakening, and the rows they share.
#pragma once

#include <array>

#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "protocol/fwd.h"

namespace kest {

class KeUISIconSubChar;

// One stat as a row shows it, with its value before or after and in the preview of the next awaken level.
struct AwakenStatRow {
  int nameId;
  float (*value)(const CharParamProto&);
  float (*next)(const CharSubParamInfoProto&);
};
const std::array<AwakenStatRow, 9>& AwakenStatRows();

class KeUICharAwakenStatCompare : public Component {
  KEST_COMPONENT;

 public:
  void UpdateStatInfo(int awakenLvl, int charId, Ref<CharParamProto> CurrParam, Ref<CharSubParamInfoProto> nextParam);
  void OnBtnShowDetail(bool value);
  void SetViewDetailMode(bool value);

 protected:
  void OnCreate() override;

 private:
  void SetTitle(const Handle<Node>& cell, int awakenLvl, int charId);
  static Handle<KeUISIconSubChar> CreateCharIcon(const Handle<Node>& parent, int charId);
  static void SetChangeInfo(const Handle<Node>& cell, int nameId, float LValue, float RValue);
  void SetStatArrowAnim(bool value);

  Handle<Node> _trScrollView;
  Handle<Node> _trButtonGroup;
  Handle<KeUISIconSubChar> _leftIcon;
  Handle<KeUISIconSubChar> _rightIcon;
};

}  // namespace kest
