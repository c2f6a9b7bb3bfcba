#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace kest {

class Image;
class KeEquipItemData;
class Text;
struct KeTableItemEquTypeData;

// The upgrades that a piece of equipment carries, in one row: its enchant, its two god options with what they add,
// and its four jewel sockets.
class KeUISItemEquip_OptReset : public Component {
  KEST_COMPONENT;

 public:
  void SetItemEquipOptReset(Ref<KeEquipItemData> equip, Ref<KeTableItemEquTypeData> typeRow);

 private:
  struct GodOpt {
    int level;
    int stat;
    float base;
    float add;
  };
  struct GodOptView {
    Handle<Node> closed;
    Handle<Node> open;
    Handle<Text> level;
    Handle<Text> status;
  };

  void SetEnchant();
  void GodOptInfo();
  void SetGotOpt(const GodOptView& view, const GodOpt& option) const;
  void SetJewelIcon();

  Handle<Text> m_txEnchant;
  Handle<Node> m_goGodOpt1_Close;
  Handle<Node> m_goGodOpt1_Open;
  Handle<Text> m_txGodOpt1_Lv;
  Handle<Text> m_txGodOpt1_Status;
  Handle<Node> m_goGodOpt2_Close;
  Handle<Node> m_goGodOpt2_Open;
  Handle<Text> m_txGodOpt2_Lv;
  Handle<Text> m_txGodOpt2_Status;
  // One of each to a socket.
  List<Handle<Image>> m_imgLock;
  List<Handle<Node>> m_goJewelEmpty;
  List<Handle<Image>> m_imgJewelIcon;

  Ref<KeEquipItemData> m_Equip;
  Ref<KeTableItemEquTypeData> m_tableItemEquType;
};

}  // namespace kest
