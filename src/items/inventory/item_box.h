// The select box, and the titled list of rewards that several windows show.
#pragma once

#include <functional>
#include <string>

#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUISIconItemMat;
class KeUIIcon;
class Text;
class Toggle;

// A box that gives exactly one of its choices.
class KeUIItemSelectOpenBox : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUIItemSelectOpenBox> Init(Ref<KeTableItemMatData> row);

  // The reward a choice shows: the first of the first pool of its group.
  static Ref<KeTableRwdElementData> ChoiceOf(int rewardGroupId);

 private:
  void Clear();
  void OnToggle_Select(int index);
  void OnBtn_Select(Handle<KeUIIcon> icon);
  void OnBtn_Pick();
  Task<> PickAsync(int materialId, int index);

  Handle<KeUISIconItemMat> m_ItemMatIcon;
  Handle<Text> m_txItemMatDesc;
  List<Handle<Node>> m_trItemRoot;
  List<Handle<Toggle>> m_tgItem;
  Ref<KeTableItemMatData> m_TableItemMat;
  List<Handle<Node>> m_listRewadIcon;
  List<RwdType> m_RwdType;
  int m_iSelectFuncValId = 0;
};

// A titled list of rewards, closed with OK, or with a priced button that runs the caller's action.
class KeUIItemList : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUIItemList> Init(const std::string& stTitle, const List<Ref<RwdItemProto>>& rewards, bool equipped);
  void SetResetBtn(std::function<void()> action, std::int64_t cost);
  void PutAssetChild(Handle<Node> parent);

 private:
  void OnBtnResetReq();

 protected:
  Handle<Text> title;
  Handle<Node> trItemRoot;
  Handle<Node> goEquippedResult;
  Handle<Node> btnOk;
  Handle<Node> btnResetReq;
  std::function<void()> onReset;
};

class KeUIItemListDesc : public KeUIItemList {
  KEST_COMPONENT;

 public:
  Handle<KeUIItemListDesc> Init(const std::string& stTitle, const List<Ref<RwdItemProto>>& rewards,
                                const std::string& description, bool equipped);

 private:
  Handle<Text> m_txtDesc;
};

}  // namespace kest
