// A ticket buys a stretch of hunting at once, a few times a day.
#pragma once

#include <functional>

#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeUISIconItemMat;
class Text;

// One kind of ticket, with how many the player has.
class KeUISFastBattleItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableItemMatData> tableItem, std::function<void(int)> onBtnUseItem);

 private:
  void OnBtnUserItem();

  Handle<Text> m_txItemName;
  Handle<Node> m_trIconRoot;
  Handle<Button> m_btnUse;
  Handle<KeUISIconItemMat> m_uiItemIcon;
  int m_iItemMatId = 0;
  std::function<void(int)> m_OnBtnUserItem;
};

class KeUIFastBattle : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Refresh() override { UpdateItemList(); }

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void UpdateItemList();
  void OnBtnClose() { Close(); }

  Handle<Node> m_trItemRoot;
  Handle<Text> m_txTicketCount;
  Handle<Node> m_Win;
  // Where tickets come from, while she holds none.
  Handle<Node> m_goNoTicket;
  List<Handle<KeUISFastBattleItem>> m_uiFastBattleItem;
};

// Shows what may drop, and asks before the ticket is spent.
class KeUIFastBattleRwdPreview : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(int itemId);

 private:
  void OnBtnOK();
  void OnBtnCancel() { Close(); }
  Task<> FastHuntRewardAsync();

  Handle<Node> trRewardItems;
  int iItemId = 0;
};

}  // namespace kest
