#pragma once

#include "core/options/option_data.h"
#include "engine/async/observable.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeUIIcon;
class KeUISIconCharParty;
class StylePack;
struct KeCharacterCollectionItemData;

// Takes a collectible back to the awakening it came with, for diamonds (Character/CharReset_Main): pick one of the
// owned characters, see what would come back, and confirm. The collection book opens it.
class KeUICharResetMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  ReactiveProperty<ECharacterOrderBy> OrderBy{ECharacterOrderBy::BattlePoint};
  ReactiveProperty<ECharacterFilterBy> FilterBy{ECharacterFilterBy::All};

  void OnBtnResetPreview();
  void OnBtnFilterBy();
  void OnBtnResetReq();
  void OnBtnClose() { Close(); }
  int SelectedCharId() const;

 protected:
  void OnSetupView() override;

 private:
  void UpdateView();
  void RefreshSlots();
  void UpdateList();
  void RefreshSlots(Handle<Node> root, const List<Ref<KeCharacterCollectionItemData>>& entries,
                    List<Handle<Node>>& slots);
  void OnBtnSubCharIcon(Handle<KeUIIcon> icon);
  void SendReset();
  Task<> CharSubResetPreviewAsync();
  Task<> CharSubResetAsync();

  Handle<KeUISIconCharParty> m_goTargetIcon;
  Handle<Button> m_btnResetPreview;
  Handle<Node> m_trCharIconRoot;
  List<Handle<Node>> listSlots;
  Handle<KeUISIconCharParty> curSelectedChar;
  Handle<StylePack> styleFilterBy;
  List<Ref<KeCharacterCollectionItemData>> m_CharList;
};

}  // namespace kest
