#pragma once

#include "engine/async/observable.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

enum class ECharacterFilterBy;
class KeUIScViewVertical;
class KeUISIconUser;
class StylePack;

// Lists the portraits, filtered by attribute and job, and sends the chosen one. Locked ones cannot be chosen.
class KeUIUserInfoPortChange : public KeUIWindow {
  KEST_COMPONENT;

 public:
  KeUIUserInfoPortChange();
  ~KeUIUserInfoPortChange() override;

  ReactiveProperty<ECharacterFilterBy> FilterBy;

 private:
  void OnSetupView() override;
  void OnBtnFilterBy();
  void OnBtnUIChar(Handle<KeUISIconUser> icon);
  void OnBtnChangePortrait();
  Task<> ChangePortraitAsync();
  void ResetList();
  void FliterList();
  void OnUpdateChar(int index, Handle<Node> cell);

  Handle<KeUIScViewVertical> m_ScvIconChar;
  // StyleGroup's part: plain while nothing is filtered out.
  Handle<StylePack> styleFilterBy;
  List<Ref<KeTablePortraitData>> m_filterPortraitList;
  int selectPortraitId = 0;
};

}  // namespace kest
