// Selling one piece of equipment, or part of a stack of equipment pieces or materials, for what the tables pay.
#pragma once

#include <functional>
#include <string>

#include "data/fwd.h"
#include "engine/async/observable.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/core/enums.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeControlCount;
class KeUISCost;
class Text;

// The shared count and reward cells; each kind fills the rewards of one unit, shows its icon and sends its request.
class KeUIItemSell : public KeUIWindow {
  KEST_COMPONENT;

 public:
  int SellCount() const { return sellCount.Value(); }

 protected:
  void OnSetupView() override;
  virtual void SetCost() = 0;
  virtual void SetItem() = 0;
  // The steps of the held stepper; the buttons' own clicks go through the handlers below.
  virtual void CheckCount(int step);
  virtual void OnClickSell() {}
  virtual void OnClickSellMax() {}
  void UpdateRwd();
  // A fresh set of cells, all empty.
  void ClearRewards();
  // Opens the confirmation of selling all, with the unit rewards of this window.
  void OpenSellMax(int descText, std::function<void()> confirm);

  void OnClickMinus();
  void OnClickPlus();
  void OnClickMinus10();
  void OnClickPlus10();

  Handle<Text> txtItemCount;
  Handle<Text> txtSellCount;
  Handle<Node> trItemIconPos;
  List<Handle<KeUISCost>> uiRwdList;
  Handle<KeControlCount> scCountControl;
  List<RwdType> rwdTypeList;
  List<int> rwdValueList;
  List<int> rwdItemIDList;
  int itemCount = 1;
  ReactiveProperty<int> sellCount;
};

class KeUIItemSellEquip : public KeUIItemSell {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeEquipItemData> equip);
  // What a unit of that piece fetches, gold second.
  static std::pair<int, int> UnitPrice(const KeTableItemEquData& row);

 private:
  void SetCost() override;
  void SetItem() override;
  void OnClickSell() override { SellAsync(equipIdxList); }
  Task<> SellAsync(List<std::string> idx);

  Ref<KeEquipItemData> equipItemData;
  Ref<KeTableItemEquData> itemEquData;
  List<std::string> equipIdxList;
};

// Part of a stack: the stepper stops at what is held, and selling all sells what is held when the player confirms,
// which may be more than when the window opened.
class KeUIItemSellStack : public KeUIItemSell {
  KEST_COMPONENT;

 protected:
  virtual int Held() const = 0;
  // The question before selling all.
  virtual int SellAllText() const = 0;
  virtual Task<> SellAsync(int count) = 0;

 private:
  void CheckCount(int step) final;
  void OnClickSell() final { SellAsync(SellCount()); }
  void OnClickSellMax() final;
};

class KeUIItemSellEquipPiece : public KeUIItemSellStack {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeEquipPieceItemData> stack);

 private:
  void SetCost() override;
  void SetItem() override;
  int Held() const override;
  int SellAllText() const override;
  Task<> SellAsync(int count) override;

  Ref<KeEquipPieceItemData> equipPieceItemData;
  Ref<KeTableItemPieceEquData> itemPieceEquData;
};

class KeUIItemSellMaterial : public KeUIItemSellStack {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeMaterialItemData> stack);

 private:
  void SetCost() override;
  void SetItem() override;
  int Held() const override;
  int SellAllText() const override;
  Task<> SellAsync(int count) override;

  Ref<KeMaterialItemData> itemMatData;
  Ref<KeTableItemMatData> tableItemMatData;
};

// Asks before a whole stack is sold, showing what it brings.
class KeUIItemSellMax : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetRwd(const List<RwdType>& types, const List<int>& amounts, const List<int>& itemIds, int count);
  void SetDesc(const std::string& text);
  void SetAction(std::function<void()> action) { onConfirm = std::move(action); }

 private:
  void OnBtnConfirm();

  List<Handle<KeUISCost>> uiRwdList;
  Handle<Text> txtDesc;
  std::function<void()> onConfirm;
};

}  // namespace kest
