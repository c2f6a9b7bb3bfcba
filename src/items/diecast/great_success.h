// The end of a dismantling that gave equipment as well: the gains, and the bonus beyond the usual god points.
#pragma once

#include <cstdint>

#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class Text;

class KeUIGetRewardGreatSuccess : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr int kMoreThanShown = 10;

  void Init(Ref<KeUserDataChangeset> changeset);
  void SetGodPointBonus(std::int64_t value);
  // Called last: it decides whether the bonus lines show.
  void SetEquipBonus(int value);
  void OnBtnTotalItem();

 protected:
  void OnStart() override;

 private:
  List<Handle<Node>> m_trItemRoot;
  Handle<Node> m_goAllBtn;
  Handle<Text> txtGodPointBonus;
  Handle<Node> rtGodPointBonus;
  Handle<Text> txtEquipBonus;
  Ref<KeUserDataChangeset> changeset;
};

}  // namespace kest
