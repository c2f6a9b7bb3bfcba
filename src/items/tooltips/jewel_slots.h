// The cells of the jewel windows: a jewel offered for a socket, and one of a piece's four sockets.
#pragma once

#include "assets/asset.h"
#include "data/fwd.h"
#include "engine/async/disposable.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

class Image;
class KeUISIconItemJewel;
class KeUITooltip_ItemEquipJewel;
class Text;

enum class EJewelState { Lock, Empty, EquipJewel };
// Where the jewel compose window was opened from.
enum class EJewelComposeType { EquipTooltip, JewelTooltip };

// One socket as the jewel window sees it. Open sockets are always the first ones.
struct JewelSlot {
  EJewelState m_EJewelState = EJewelState::Lock;
  int m_iJewelID = 0;
  int m_iSlot = 0;
};

// A socket change the server has made. It is applied whether or not its window is still open: the player has paid.
// Gives the updated piece. Putting a jewel in tells what it changed of her stats; taking one out tells nothing.
Ref<KeEquipItemData> ApplyJewelChange(Ref<EquipProto> equip, Ref<CharProto> charInfo,
                                      const List<Ref<ItemChangeBaseProto>>& changes, bool tellsStats);

// The jewel types that may go into a socket: those of the piece's type less those already in its other sockets.
List<int> AllowedJewelTypes(const KeEquipItemData& equip, int slot);

class KeUISTooltip_ItemEquipJewel : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetIcon(Ref<KeJewelItemData> jewel, Ref<KeEquipItemData> equip, int iSlot);
  void OnBtnEquJewel();

 private:
  Task<> EquipAsync(std::string equipIdx, int jewelId, int slot);

  Handle<Node> m_trIconPos;
  Handle<Text> m_txName;
  Handle<Text> m_txOpt;
  int m_iSlot = 0;
  Ref<KeJewelItemData> m_Jewel;
  Ref<KeEquipItemData> m_Equip;
};

class KeUISTooltip_ItemEquipJewelSlot : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetEquip(Ref<KeEquipItemData> equip) { m_Equip = std::move(equip); }
  // The tooltip that lays the slot out, told when a socket opens or a jewel comes off.
  void InitJewelSlot(JewelSlot jewelSlot, Handle<KeUITooltip_ItemEquipJewel> owner);
  void OnBtnOpenSlot();
  void OnBtnJewelEquip();
  void OnBtnJewelUnEquip();
  void OnBtnJewelCompose();

 protected:
  void OnUnload() override;

 private:
  void ShowJewel();
  void ShowCost();
  void ColourCost();
  // The socket's price: false, and a line message, when the player cannot pay it.
  bool CanPay(std::string& costName) const;
  Task<> OpenSlotAsync(std::string equipIdx);
  Task<> UnequipAsync(std::string equipIdx, int slot);

  Handle<Node> m_goLock;
  Handle<Image> m_imgReqImage;
  Handle<Text> m_txReqCount;
  Handle<Node> m_goEmpty;
  Handle<Node> m_goEquipJewel;
  Handle<Node> m_trJewelRoot;
  Handle<Text> m_txJewelName;
  Handle<Text> m_txJewelOpt;
  JewelSlot m_JewelSlot;
  int m_iSlot = 0;
  Ref<KeEquipItemData> m_Equip;
  Ref<KeTableItemJewelData> m_tableItemJewel;
  Ref<KeTableItemJewelSlotData> m_tableJewelSlot;
  Handle<KeUITooltip_ItemEquipJewel> m_UITooltip_ItemEquJewel;
  Handle<KeUISIconItemJewel> m_IconJewel;
  CompositeDisposable m_costWatch;
};

}  // namespace kest
