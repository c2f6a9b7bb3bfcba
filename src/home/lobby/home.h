#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/user_setting.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KePagingScrollViewController;
class KeUISSubMenuItem;
class Skeleton;
class Text;
class Toggle;
enum class EventSystemType;
enum class ShortCutType;

enum class ESwipeDirection { None, Left, Right };

// The lobby. Once made it stays registered, and follows the data while it is closed too.
class KeUIHome : public KeUIMain {
  KEST_COMPONENT;

 public:
  static constexpr int kOrdinaryImage = 1;
  static constexpr int kAlternateImage = 2;

  // Asks the server for the marks and events again.
  void Refresh() override { EnterHomeAsync(); }
  void DoEnd() override;

  // Shows the player's present home character; out of sight, as soon as the lobby is back.
  void SetChar(ESwipeDirection direction);
  bool HasChar() const { return bool(m_goChar); }

 protected:
  void OnCreate() override { InitBG(); }
  void OnEnable() override;
  void OnStart() override;
  void OnSetupView() override;
  void OnActivateWindow() override;

 private:
  struct EventEntry {
    Handle<KeUISSubMenuItem> item;
    Handle<Text> time;
    RoutineHandle timer;
  };
  struct GuildBadge {
    Handle<Node> button;
    Handle<Text> time;
    bool isReceived = false;
    RoutineHandle timer;
  };

  // home.cpp
  void InitBG();
  void SetUIVisible(bool bIsVisible);
  void OnClosed();
  Task<> EnterHomeAsync();
  Task<> StoryClearInfoAsync();
  void InitUIVisible();
  void OnToggleUI();
  void CheckMemorialDay();
  // Whether the choice of her day opened: once a login. The greetings follow it as it closes.
  bool OpenUIMemorialSelect();
  void OpenUIAttendance();
  // The memorial entry shows today's cake on her day.
  void ShowMemorialDayIcon();
  // Null, with a word to the player, for a screen that this build lacks.
  Handle<KeUIWindow> OpenScreen(std::string_view path, EUIOpenType layer);
  void OnBtnAttendance();
  void OnBtnMemorialDay();
  void OnBtnSpecialMission();
  void OnBtnAchieveMission();
  void OnBtnStarterMission();
  void OnBtnEventMission();
  void OnBtnMail();
  void OnBtnBenefit();
  void OnBtnRank();
  void OnBtnBlackMarket();
  void OnBtnShop();
  void OnBtnPayShop();
  void OnBtnQuest();

  // home_character.cpp
  void SubwayModeRefresh();
  // Never for the main character.
  bool IsAlternateImageChosen() const;
  Routine CoSetChar(ESwipeDirection direction);
  Routine CoSlideChar(std::string clip);
  std::string ChooseIllustration() const;
  Ref<KeTableStoryModeData> UnlockingStory() const;
  Ref<HomeCharImageProto> ImageChoice() const;
  void SetSpineInteract();
  void SetupSwipe();
  void RemoveSwipeHandlers() { m_swipeHandlers.Clear(); }
  bool GetIsEnableSwipeHomeChar(int fingerCount) const;
  void OnSwipe(ESwipeDirection direction, int fingerCount);
  void OnBtnCutInDead();
  void OnBtnCutInDeadOkay();
  void SetCutInDeadChar(int charShowId, const std::string& text);
  void SetCutInDeadInfoUI(bool bSet);
  Task<> HomeCharChangeAsync();

  // home_menus.cpp
  void UpdateNewMark();
  void UpdatePayShopNewMark();
  void SetTriggerShop();
  void StartBlackMarektTimer();
  // The guild's badges, for LandWarAttack, ExploreOpen and GuildRaidOpen.
  void FollowGuildNews();
  // A push has announced it: the badge shows now or at the next visit, as the player's settings allow.
  void OnGuildNoti(NotiType type);
  void SetActiveBadge(NotiType type);
  void HideBadges();
  // Hides those that have been tapped.
  void CheckBadgeState();
  void OnNoticeSettingsSaved();
  void FollowDailyMarks();
  void SetNewIcon();
  void SetEventInfo();
  void SetEventEntry(EventEntry& entry, EventSystemType type);
  void GoToEvent(const EventEntry& entry, ShortCutType shortcut);
  void OnBtnEventDungeon();
  void OnBtnEventExchange();
  void OnBtnEventRoulette();
  void ResetTriggerShop();
  Routine UpdateBlackMarketIcon();
  Routine FollowMailExpiry();
  GuildBadge& BadgeOf(NotiType type);
  void RefreshBadgeUI();
  void FollowBadge(GuildBadge& badge, int gameAlertId);
  void OnBtnLandWarBadge();
  void OnBtnExploreBadge();
  void OnBtnGuildRaidBadge();
  void Restart(RoutineHandle& running, Routine routine);

  Handle<KeUISSubMenuItem> m_uiItemAchieveMission;
  Handle<KeUISSubMenuItem> m_uiItemMemorial;
  Handle<KeUISSubMenuItem> m_uiItemAttendance;
  Handle<KeUISSubMenuItem> m_uiTimeMission;
  Handle<KeUISSubMenuItem> m_uiStarterMission;
  Handle<KeUISSubMenuItem> m_uiItemMail;
  Handle<KeUISSubMenuItem> m_uiItemShop;
  Handle<KeUISSubMenuItem> m_uiItemPayShop;
  Handle<KeUISSubMenuItem> m_uiItemStory;
  Handle<KeUISSubMenuItem> m_uiSepcailMission;
  Handle<KeUISSubMenuItem> m_uiItemBenefit;
  Handle<KeUISSubMenuItem> m_uiItemAlba;
  Handle<KeUISSubMenuItem> m_uiItemQuest;
  EventEntry m_eventDungeon;
  EventEntry m_eventExchange;
  EventEntry m_eventRoulette;
  GuildBadge m_landWarBadge;
  GuildBadge m_exploreBadge;
  GuildBadge m_raidBadge;
  Handle<Node> m_goTriggerObj;
  Handle<Text> m_txTriggerRemainTime;
  Handle<Node> m_goBlackMarketIcon;
  Handle<Node> m_trBG;
  Handle<Node> m_trChar;
  Handle<Node> m_trCharAdult;
  Handle<Toggle> m_toggleUI;
  List<Handle<Node>> m_goUIVisible;
  Handle<KePagingScrollViewController> m_uiBannerScrollview;
  Handle<Button> m_btnDeadCutIn;
  Handle<Node> m_goStoryClearInfo;
  Handle<Text> m_txStoryClearInfo;

  RoutineHandle CoTriggerTimer;
  RoutineHandle CoBlackMarektTimer;
  RoutineHandle m_mailExpiry;
  std::int64_t mailExpiryAsked = 0;
  RoutineHandle m_charChange;
  CompositeDisposable m_swipeHandlers;

  Ref<KeTableCharacterData> m_TableChar;
  int m_iShowCharId = 0;
  Handle<Node> m_goChar;
  Handle<Skeleton> m_spineAni;
  Handle<Node> m_goCharAdult;
  // The figure on the stage is not the one asked for, because the lobby was hidden first.
  bool m_isCharStale = false;
  // The home character at the last opening.
  int m_iCharSubId = 0;
};

}  // namespace kest
