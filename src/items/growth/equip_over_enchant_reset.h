// Keeping an over-enchant result, taking a better kept one back, or starting the tries over.
#pragma once

#include <functional>

#include "data/fwd.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "engine/scene/node.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Text;

class KeUITooltip_ItemEquipOverEnchantReset : public KeUIWindow {
  KEST_COMPONENT;

 public:
  using RefreshFunc = std::function<void(Ref<KeEquipItemData>, Ref<CharProto>, Ref<EquipProto>)>;

  Handle<KeUITooltip_ItemEquipOverEnchantReset> Init(Ref<KeEquipItemData> data, RefreshFunc act);
  void OnBtnSave();
  void OnBtnLoad();
  void OnBtnReset(bool useDia);
  // Counts the children of itemRoot, to which Init adds one icon for each refund amount above
  // zero.
  int RefundIconCount() const { return itemRoot->ChildCount(); }

 private:
  bool IsFinished() const;
  void SetTextUI();
  void HideEffects();
  // Shows the node for a fixed time and then hides it; save and load differ only in the node they
  // pass.
  Task<> PlayEffect(Handle<Node> effect);
  Task<> SaveEffect() { return PlayEffect(fxOverEnchantSaveEffect); }
  Task<> LoadEffect() { return PlayEffect(fxOverEnchantLoadEffect); }
  Task<> SaveAsync();
  Task<> LoadAsync();
  Task<> ResetAsync(bool useDia);

  Handle<Node> itemRoot;
  Handle<Text> currentOverEnchantSave;
  Handle<Text> currentOverEnchantUpgrade;
  Handle<Text> requestDia;
  Handle<Node> fxOverEnchantSaveEffect;
  Handle<Node> fxOverEnchantLoadEffect;
  // Null until Init is given a piece, and replaced by the updated record after a load.
  Ref<KeEquipItemData> equipData;
  // May be empty; load and reset then still update the data but skip their work on screen.
  RefreshFunc refreshFunc;
};

}  // namespace kest
