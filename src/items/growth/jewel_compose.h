// Two jewels of a level make one of the next: a chosen number of times, or as far as the held jewels of a kind go.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/async/task.h"
#include "items/tooltips/jewel_slots.h"
#include "items/tooltips/tooltip_item_equip_base.h"

namespace kest {

// Declared by name only, since the class holds them through handles; code that calls into either
// needs that type's own header.
class KeControlCount;
class KeUISIconItemJewel;

class KeUITooltip_ItemEquipJewelCompose : public KeUITooltip_ItemEquipBase {
  KEST_COMPONENT;

 public:
  static constexpr int kTopLevel = 9;

  // Equip may be null: the jewel tooltip opens this window with JewelTooltip and no equipment, so
  // code that reads the equipment has to allow for that.
  Handle<KeUITooltip_ItemEquipJewelCompose> Init(Ref<KeTableItemJewelData> tableItemJewel, Ref<KeJewelItemData> Jewel,
                                                 Ref<KeEquipItemData> Equip, EJewelComposeType eJewelComposeType);
  void CheckCount(int count);
  void OnBtnJewelCompose();
  void OnBtnJewelComposeMax();

  int ComposeCount() const { return m_iComposeCount; }
  std::int64_t MaxComposeGold() const { return m_iMaxComposeGold; }
  bool IsMaxCompose();
  // The held jewels of the kind and their result, each with the socketed jewel counted in.
  void SetDataForComposeMax();
  // The reference is to the window's own list, so it must not outlive the window, and a caller
  // that needs a fixed set takes a copy.
  const List<Ref<RwdItemProto>>& Results() const { return arrResultItem; }

 protected:
  void OnStart() override;
  void OnSetupView() override;
  // The empty body means that a Reinit call made through the base class leaves this window as it
  // is.
  void Reinit(Ref<KeEquipItemData> equip) override {}

 private:
  void SetBeforeJewelIcon();
  void SetAfterJewelIcon();
  void UpdateCompose();
  void SetBeforeJewelCount();
  void SetAfterJewelCount();
  void SortJewel(List<Ref<RwdItemProto>>& arr, bool equipFirst) const;
  std::string EquipIdx() const;
  void AfterCompose(Ref<EquipProto> equip, Ref<CharProto> charInfo);
  // The string is taken by value because a coroutine keeps its own copy of such a parameter; a
  // reference could dangle once the call has suspended.
  Task<> JewelComposeAsync(int jewelId, int count, std::string equipIdx);
  Task<> JewelComposeMaxAsync(int jewelId, std::string equipIdx);

  Handle<KeUISIconItemJewel> m_BeforeJewelIcon;
  Handle<KeUISIconItemJewel> m_AfterJewelIcon;
  Handle<Text> m_txBeforeJewelLv;
  Handle<Text> m_txAfterJewelLv;
  Handle<Text> m_txReqGold;
  Handle<Text> m_txComposeCount;
  Handle<Text> m_txBeforeJewelCount;
  Handle<Text> m_txAfterJewelCount;
  Handle<Node> goEnchantCount;
  Handle<KeControlCount> scCountControl;
  EJewelComposeType m_EJewelComposeType = EJewelComposeType::EquipTooltip;
  Ref<KeJewelItemData> m_Jewel;
  Ref<KeTableItemJewelData> m_tableItemJewel;
  // Starts at one, where the decompose window's count starts at zero.
  int m_iComposeCount = 1;
  int m_iUsedComposeCount = 0;
  // 64 bits wide, as a count times a price can pass the range of int.
  std::int64_t m_iReqComposeGold = 0;
  List<Ref<RwdItemProto>> arrSourceItem;
  List<Ref<RwdItemProto>> arrResultItem;
  std::int64_t m_iMaxComposeGold = 0;
};

}  // namespace kest
