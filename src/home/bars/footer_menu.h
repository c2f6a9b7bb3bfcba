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

// The tab bar below every main screen.
class KeUIFooterMenu : public KeUIMain {
  KEST_COMPONENT;

 public:
  // Null outside the main scene.
  static Handle<KeUIFooterMenu> Existing();
  static bool IsFullInventory();

  void SetVisibility(bool visible) override;
  // Makes the current state's tab stand out.
  void ButtonSelected();
  // Battles hide the tabs.
  void ShowMenuCommand(bool show) { m_goMenuCommandRoot->SetActive(show); }
  void StartInvenEffect();

  // Every mark that the client works out.
  void SetNewIcon();
  // The mark that leads a new player to the next boss.
  void UpdateNewMark();
  void UpdateNewIconAcademy();
  void UpdateNewIconInventory(bool isNew) { m_goInvenNewIcon->SetActive(isNew); }
  void UpdateNewIconChar(bool isNew) { m_goNewChar->SetActive(isNew); }

  // Where the hunt's loot flies to.
  Handle<Node> m_goInvenIcon;
  Handle<Node> m_goChatView;

 protected:
  void OnStart() override;

 private:
  static void OfferMainStory(int number);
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
  Handle<Node> m_goFullInvenIcon;
  Handle<Node> m_goInvenEffect;
  Handle<Node> m_goInvenNewIcon;
  List<KeUISFooterMenu> m_UIFooterMenu;
  Handle<Node> m_goNotiMark;
};

}  // namespace kest
