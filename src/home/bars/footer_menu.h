#pragma once

#include "core/states/game_state.h"
#include "ui/window/window.h"

namespace kest {

// The tab of one game state.
struct KeUISFooterMenu {
  EGameState m_eState = EGameState::None;
  Handle<Node> m_goBtn;
  Handle<Node> m_goSelected;
  int m_iTweenId = 0;
};

// The tab bar below every main screen. Its marks follow the player's data, the game's states and the tutorial; the
// window manager shows it and lends its bag tab to the loot that flies there.
class KeUIFooterMenu : public KeUIMain {
  KEST_COMPONENT;

 public:
  void SetVisibility(bool visible) override;

 protected:
  void OnStart() override;

 private:
  static void OfferMainStory(int number);
  static bool IsFullInventory();
  void FollowData();
  // Makes the current state's tab stand out.
  void ButtonSelected();
  void StartInvenEffect();
  // Every mark that the client works out.
  void SetNewIcon();
  void UpdateCharAndBagMarks();
  // The mark that leads a new player to the next boss.
  void UpdateNewMark();
  void UpdateNewIconAcademy();
  void UpdateFullInventory();
  void OnBtnHome();
  void OnBtnBattle();
  void OnBtnCharacter();
  void OnBtnInven();
  void OnBtnGacha();
  void OnBtnAcademy();
  void OnBtnShop();

  Handle<Node> m_goNewChar;
  Handle<Node> m_goNewGacha;
  Handle<Node> m_goNewAcademy;
  Handle<Node> m_goMenuCommandRoot;
  // Where the hunt's loot flies to.
  Handle<Node> m_goInvenIcon;
  Handle<Node> m_goFullInvenIcon;
  Handle<Node> m_goInvenEffect;
  Handle<Node> m_goInvenNewIcon;
  List<KeUISFooterMenu> m_UIFooterMenu;
  Handle<Node> m_goNotiMark;
};

}  // namespace kest
