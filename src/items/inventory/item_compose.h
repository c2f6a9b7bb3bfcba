// Turning many items of one kind into fewer of another, at the tables' ratios and prices.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "data/fwd.h"
#include "engine/async/observable.h"
#include "engine/async/task.h"
#include "engine/base/geometry.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeControlCount;
class KeUISCost;
class KeUISIconItemMat;
class Text;

// The shared counts: so many sources for each result, and how many results to make.
class KeUIItemCompose : public KeUIWindow {
  KEST_COMPONENT;

 public:
  int ComposeCount() const { return composeCount.Value(); }

 protected:
  void OnSetupView() override;
  void UpdateUI();
  virtual void CheckCount(int step);
  // Does nothing here; the derived window supplies its own check and request.
  virtual void OnClickCompose() {}
  void OnClickMinus();
  void OnClickPlus();
  void OnClickMinus10();
  void OnClickPlus10();

  Handle<Text> txtBeforeItemCount;
  Handle<Text> txtAfterItemCount;
  Handle<Text> txtComposeCount;
  Handle<Node> trBeforeItemIconPos;
  Handle<Node> trAfterItemIconPos;
  Handle<KeControlCount> scCountControl;
  // How many sources are held. Setting this or composeCount redraws the window once OnSetupView
  // has subscribed.
  ReactiveProperty<int> itemCount;
  ReactiveProperty<int> composeCount;
  // Sources used up for each result. It is not observable, so it has to be set before the counts
  // are drawn.
  int mixCount = 1;
  // This and maxComposeCount are derived in UpdateUI and hold good for the counts last drawn. The
  // maximum is zero when the holdings do not reach one result.
  int requiredItemCount = 0;
  int maxComposeCount = 0;
};

class KeUIItemComposeEquipPiece : public KeUIItemCompose {
  KEST_COMPONENT;

 public:
  // Call before the view is set up, with a stack that is not null.
  void Init(Ref<KeEquipPieceItemData> stack);

 protected:
  void OnSetupView() override;

 private:
  void OnClickCompose() override;
  Task<> ComposeAsync(int pieceId, int count);

  Handle<Text> txtDesc;
  Ref<KeEquipPieceItemData> m_Stack;
  // Null when the table has no such piece; m_TableResult is then null as well.
  Ref<KeTableItemPieceEquData> m_TablePiece;
  Ref<KeTableItemEquData> m_TableResult;
};

// Skill scrolls, growth potions and the like, four of a kind at most to choose from.
class KeUIItemMatCompose : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUIItemMatCompose> Init(Ref<KeTableItemMatData> row);
  void Refresh() override;
  int ComposeCount() const { return composeCount.Value(); }

 protected:
  void OnSetupView() override;

 private:
  void InitSourceInfo();
  void UpdateSourceInfo();
  void UpdateComposeInfo();
  void CheckCount(int step);
  void OnBtn_Select(int index);
  void OnBtnCompose();
  void OnBtnComposeAll();
  int OwnedCount() const;
  bool HasEnough() const;
  // An empty expected list means a single compose, and a filled one is shown as the result of
  // composing everything.
  Task<> ComposeAsync(int materialId, int count, List<Ref<RwdItemProto>> expected);

  Handle<KeUISIconItemMat> m_ItemMatIcon;
  Handle<Text> m_txItemName;
  Handle<Text> m_txItemDesc;
  Handle<Text> txtComposeCount;
  Handle<Text> txtReqItemCount;
  Handle<Node> m_goResourceRoot;
  // Enabled and disabled together, depending on whether the selected source has a usable rule.
  List<Handle<Button>> m_btnCompose;
  List<Handle<KeUISIconItemMat>> m_ListItemMatIcon;
  Handle<KeUISCost> uiCost;
  List<Handle<Node>> m_trSelect;
  Handle<KeUISIconItemMat> m_ResultItemMatIcon;
  Handle<KeUISIconItemMat> m_SelectItemMatIcon;
  Handle<KeControlCount> scCountControl;

  // Follows selectedSourceIndex through UpdateSourceInfo, which must run before the rule and the
  // counts are read.
  Ref<KeTableItemMatData> selectedSource;
  // Sorted by id and cut to four. The last place may break the order when it was given to the row
  // the window was opened for.
  List<Ref<KeTableItemMatData>> sourceList;
  // The rule of selectedSource, or null if it cannot be composed; replaced whenever the source
  // changes.
  Ref<KeTableItemMatComposeData> itemMatComposeData;
  // A position in sourceList, not a material id.
  ReactiveProperty<int> selectedSourceIndex;
  ReactiveProperty<int> composeCount;
  // Bounds the count control. It is renewed only while there is a usable rule, and HasEnough does
  // not rely on it.
  int maxComposeCount = 0;
  // Empty until the requirement is first drawn, then holds the layout's colour for whenever the
  // holdings suffice.
  std::optional<Color> reqItemCountColor;
};

// Asks before everything is composed at once, with what it costs, uses up and gives.
class KeUIItemComposeMax : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // The first source decides the title. Call this and SetCost before the view is set up.
  void SetData(List<Ref<RwdItemProto>> sources, List<Ref<RwdItemProto>> results);
  void SetCost(CostType type, std::int64_t value);
  // An empty message stands for the default question.
  void SetText(std::string message) { strMessage = std::move(message); }
  // One flag for both sides: the marks at source and result appear together.
  void SetEquipMark(bool equipped) { isEquipped = equipped; }
  // Runs at most once, after the price check has passed and the popup has been closed.
  void SetOnConfirm(std::function<void()> action) { onConfirm = std::move(action); }

 protected:
  void OnSetupView() override;
  void OnUnload() override;

 private:
  void ShowIcons(const List<Ref<RwdItemProto>>& items, Handle<Node> root, Handle<Node> mark);
  void OnClickConfirm();

  Handle<Text> txtTitle;
  Handle<Text> txtMessage;
  Handle<Text> txtCostDesc;
  Handle<Node> trSourceItemPos;
  Handle<Node> trResultItemPos;
  Handle<Node> goEquippedSource;
  Handle<Node> goEquippedResult;
  Handle<KeUISCost> uiCost1;
  Handle<KeUISCost> uiCost2;
  Handle<KeUISCost> btnConfirmCost;
  CostType costType = CostType::Gold;
  // The total for the whole compose, not the price of one result.
  std::int64_t costValue = 0;
  List<Ref<RwdItemProto>> sourceItemList;
  List<Ref<RwdItemProto>> resultItemList;
  bool isEquipped = false;
  std::function<void()> onConfirm;
  std::string strMessage;
};

}  // namespace kest
