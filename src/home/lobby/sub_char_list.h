#pragma once

#include "core/options/option_data.h"
#include "data/fwd.h"
#include "engine/async/disposable.h"
#include "engine/async/observable.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class KeUIIcon;
class KeUISIconCharSubAdult;
class KeUIScViewVertical;
class StylePack;

// Who stands on the home screen ("Home/PopUp_SubCharList"): the daughter, then the characters owned. A tap on the
// one standing there puts on her or his other outfit, once its story allows. The choice is sent when it closes.
class KeUISubCharList : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void ResetList();
  void FliterList();
  void OnUpdateSubChar(int index, Handle<Node> cell);
  void OnBtnSubCharIcon(Handle<KeUIIcon> icon);
  void OnBtnFilterBy();
  void OnBtnClose() { Close(); }
  int ShownCount() const { return m_filterCharList.Count() + 1; }

  ReactiveProperty<ECharacterFilterBy> FilterBy{ECharacterFilterBy::All};

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void FlipOutfit(Handle<KeUISIconCharSubAdult> icon);
  Routine CoFlip(Handle<KeUISIconCharSubAdult> icon);
  Task<> HomeCharChangeAsync();

  Handle<KeUIScViewVertical> m_ScvSubChar;
  Handle<StylePack> styleFilterBy;
  int m_iCharSubId = 0;
  bool isHomeCharIdChange = false;
  Handle<KeUISIconCharSubAdult> m_iconAdult;
  List<Ref<KeCharData>> m_filterCharList;
  CompositeDisposable subscriptions;
};

}  // namespace kest
