// A warm start should reach the start button in a second, and a window should open in 8 ms outside the graphics driver.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string_view>
#include <utility>

#include "assets/asset_manager.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/painter.h"
#include "missions/story/story_main.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/table_manager.h"
#include "thread_time.h"
#include "tools/driver/driver.h"
#include "tools/driver/way_back.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// By the wall clock at 60 frames a second, with everything downloaded and the server already up.
void WarmStart(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("kest-bench-" + std::to_string(getpid()));
  Driver({.dataFolder = folder, .demo = true}).Login();
  for (auto _ : state) {
    Driver driver({.dataFolder = folder, .demo = true, .realTime = true});
    driver.Server();
    const auto start = std::chrono::steady_clock::now();
    driver.Launch();
    driver.Wait("OnBtnGameStart");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(WarmStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

double PaintedFrame(Driver& driver) {
  const double start = bench::ThreadSeconds();
  driver.Frame();
  Painter& painter = Display::Current()->GetPainter();
  painter.Begin();
  PaintScene(painter);
  return bench::ThreadSeconds() - start;
}

// The frames from `open` until a new window, or `shown` when it names one, has been up for a while, less what they
// cost before.
double OpeningSeconds(Driver& driver, const std::function<void()>& open, std::string_view shown = {}) {
  // Enough for the server's answer to come and fill the window.
  constexpr int kFrames = 10;
  PaintedFrame(driver);
  const double idle = std::min(PaintedFrame(driver), PaintedFrame(driver));

  // A tooltip over a fight opens on the notice layer, which keeps a current window of its own.
  const auto current = [] {
    const KeUIManager& windows = KeUIManager::Instance();
    return std::pair(windows.CurrentWindow(), windows.CurrentWindowInNotice());
  };
  const auto before = current();
  const auto opened = [&] { return shown.empty() ? current() != before : driver.Visible(shown) != nullptr; };
  open();
  double seconds = 0;
  for (int frames = 0, shownFrames = 0; shownFrames < kFrames; ++frames) {
    if (frames * Driver::kFrameSeconds > Driver::kPatience) throw DriverError("no window opened");
    seconds += std::max(PaintedFrame(driver) - idle, 0.0);
    if (opened()) ++shownFrames;
  }
  driver.Step(3);
  return seconds;
}

// Lets go of the button that was pressed.
void Release() { Input::Post({InputEvent::Kind::Up, Input::PointerPosition()}); }

// A step is a tap, or a driver command such as "drag Map -600 0" for what lies beyond the screen.
void Go(Driver& driver, std::string_view step) {
  if (step.find(' ') == std::string_view::npos) return driver.Tap(step);
  std::ostringstream output;
  driver.Execute(step, output);
}

// Goes from the lobby by `taps`, and measures the release of the last. A tab opens no window: its line ends with
// "wait NAME", what the tab shows.
double TappedSeconds(Driver& driver, std::vector<const char*> taps) {
  // The chest opens only when the hunt has put something in it.
  constexpr double kRestSeconds = 120;
  // From the lobby, so that the rest does not play on in the last window: a raid room would start its fight.
  FindWayToLobby(driver);
  driver.Step(kRestSeconds);
  FindWayToLobby(driver);
  constexpr std::string_view kWait = "wait ";
  std::string_view shown;
  if (const std::string_view last = taps.back(); last.starts_with(kWait)) {
    shown = last.substr(kWait.size());
    taps.pop_back();
  }
  for (std::size_t i = 0; i + 1 < taps.size(); ++i) Go(driver, taps[i]);
  driver.Step(1);
  driver.PointerDown(driver.CenterOf(taps.back()));
  return OpeningSeconds(driver, &Release, shown);
}

// The time is that of opening it again; `firstMs` includes reading its template, pictures and glyphs.
// A window that only a change to the account opens cannot be opened again the same way: its time is the first.
void Measure(benchmark::State& state, const std::function<double()>& opening, bool repeatable = true) {
  try {
    const double first = opening();
    state.counters["firstMs"] = 1000 * first;
    for (auto _ : state) state.SetIterationTime(repeatable ? opening() : first);
  } catch (const DriverError& error) {
    state.SkipWithError(error.what());
  }
}

// Gives what the title sets going, glyphs and templates, the time that a player takes to reach a window.
void WaitForPreparations(Driver& driver) {
  driver.WaitUntil([] { return !Font::IsPreparing() && !KeAssetManager::Instance().IsPreloading(); },
                   "the glyphs and templates to be ready");
}

void LogIn(Driver& driver) {
  driver.Login();
  WaitForPreparations(driver);
}

void Open(benchmark::State& state, const std::vector<const char*>& taps, bool repeatable) {
  Display display({.headless = true});
  Driver driver({.demo = true});
  LogIn(driver);
  Measure(state, [&] { return TappedSeconds(driver, taps); }, repeatable);
}

void Opening(benchmark::State& state, std::vector<const char*> taps) { Open(state, taps, true); }
void FirstOpening(benchmark::State& state, std::vector<const char*> taps) { Open(state, taps, false); }

#define KEST_OPENING(name, ...) \
  BENCHMARK_CAPTURE(Opening, name, {__VA_ARGS__})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)

// For the windows that the taps open by changing the account (a summon, an awakening): one fresh account each.
#define KEST_FIRST_OPENING(name, ...) \
  BENCHMARK_CAPTURE(FirstOpening, name, {__VA_ARGS__})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)

KEST_OPENING(Mail, "OnBtnMail");
KEST_OPENING(Attendance, "OnBtnAttendance");
KEST_OPENING(MemorialDay, "OnBtnMemorialDay");
KEST_OPENING(TimeMissions, "OnBtnEventMission");
KEST_OPENING(Hub, "OnBtnQuest");
KEST_OPENING(Hunt, "OnBtnBattle");
KEST_OPENING(Drops, "OnBtnBattle", "Drops");
KEST_OPENING(FastHunt, "OnBtnBattle", "FastHunt");
KEST_OPENING(Decks, "OnBtnBattle", "Decks");
KEST_OPENING(HuntList, "OnBtnBattle", "HuntList");
KEST_OPENING(HuntMap, "OnBtnBattle", "HuntMap");
KEST_OPENING(HuntReport, "OnBtnBattle", "Chest");
KEST_OPENING(BossFight, "OnBtnBattle", "OnBtnTryBoss");
KEST_OPENING(Shop, "OnBtnShop");
KEST_OPENING(GearBook, "OnBtnShop", "OnBtnEquipBook");
KEST_OPENING(Bag, "OnBtnInven");
KEST_OPENING(PaidShop, "OnBtnPayShop");
KEST_OPENING(VipBenefits, "OnBtnPayShop", "NextBanner", "m_tgDiaShop", "VipBenefits");
KEST_OPENING(BattlePass, "OnBtnPayShop", "NextBanner", "BattlePass");
KEST_OPENING(Missions, "OnBtnAchieveMission");
KEST_OPENING(StarterMissions, "OnBtnStarterMission");
KEST_OPENING(Profile, "OnBtnUserInfo");
KEST_OPENING(Settings, "OnBtnUserInfo", "PopUp_UserInfo_Main/Settings");
KEST_OPENING(EventExchange, "OnBtnEventExchange");
KEST_OPENING(EventRoulette, "OnBtnEventRoulette");
KEST_OPENING(AttrDungeon, "OnBtnQuest", "AttrDungeon/Open");
KEST_OPENING(AttrDungeonStages, "OnBtnQuest", "AttrDungeon/Open", "Today");
KEST_OPENING(AttrDungeonParty, "OnBtnQuest", "AttrDungeon/Open", "Today", "OnBtnEnterAttrDungeon");
KEST_OPENING(TrialTower, "OnBtnQuest", "TrialTower/Open");
KEST_OPENING(TrialTowerParty, "OnBtnQuest", "TrialTower/Open", "OnBtnChallenge");
KEST_OPENING(GuildHall, "OnBtnAcademy");
KEST_OPENING(GuildMember, "OnBtnAcademy", "OnBtnMemberList", "m_ScvMember/Com_Icon_User");
KEST_OPENING(GuildSettings, "OnBtnAcademy", "OnBtnSetting");
KEST_OPENING(GuildNotice, "OnBtnAcademy", "OnBtnNotice");
KEST_OPENING(GuildHistory, "OnBtnAcademy", "OnBtnMail");
KEST_OPENING(GuildDonate, "OnBtnAcademy", "OnBtnGuildDonate");
KEST_OPENING(GuildPicnics, "OnBtnAcademy", "OnBtnGuildExplore");
KEST_OPENING(GuildRaid, "OnBtnAcademy", "drag Map -600 0", "OnBtnGuildRaid");
KEST_OPENING(PartyRaidRoom, "OnBtnQuest", "PartyRaid/Open", "Start", "OnBtnAutoSetting", "Party");
KEST_OPENING(PartyRaidRewards, "OnBtnQuest", "PartyRaid/Open", "OnBtnPartyRaidReward");
// The land war's building stands at the far end of the hall's road, which the player drags into view first.
KEST_OPENING(LandWarMap, "OnBtnAcademy", "drag Road 600 0", "OnBtnLandWar");
KEST_OPENING(LandWarLand, "OnBtnAcademy", "drag Road 600 0", "OnBtnLandWar", "trSpotRoot/7");
KEST_OPENING(LandWarRecords, "OnBtnAcademy", "drag Road 600 0", "OnBtnLandWar", "btnBattleLog");
KEST_OPENING(Tournament, "OnBtnAcademy", "OnBtnGuildBattle");
KEST_OPENING(TournamentEntryOrder, "OnBtnAcademy", "OnBtnGuildBattle", "EntryOrder");
KEST_OPENING(TournamentParty, "OnBtnAcademy", "OnBtnGuildBattle", "Party");
KEST_OPENING(TournamentRankRewards, "OnBtnAcademy", "OnBtnGuildBattle", "RankRewards");
KEST_OPENING(TournamentRecords, "OnBtnAcademy", "OnBtnGuildBattle", "Records");
KEST_OPENING(TournamentPrevious, "OnBtnAcademy", "OnBtnGuildBattle", "Previous");
KEST_OPENING(TournamentBattles, "OnBtnAcademy", "OnBtnGuildBattle", "Previous", "OnBtnBattleRecord", "OnBtnShowDetail");
KEST_OPENING(TournamentReplay, "OnBtnAcademy", "OnBtnGuildBattle", "Previous", "OnBtnBattleRecord", "OnBtnShowDetail",
             "Watch");
KEST_OPENING(DefenseMap, "OnBtnQuest", "Defense/Open");
KEST_OPENING(DefenseSet, "OnBtnQuest", "Defense/Open", "OnClickSpot");
KEST_OPENING(DefenseShop, "OnBtnQuest", "Defense/Open", "OnBtnExchange");
KEST_OPENING(PartyRaid, "OnBtnQuest", "PartyRaid/Open");
KEST_OPENING(Arena, "OnBtnQuest", "Pvp/Open");
KEST_OPENING(ArenaParty, "OnBtnQuest", "Pvp/Open", "OnBtnBattleStart");
KEST_OPENING(ArenaRanking, "OnBtnQuest", "Pvp/Open", "OnBtnTabRanking", "wait m_goPvpRankingRoot");
KEST_OPENING(ArenaRecords, "OnBtnQuest", "Pvp/Open", "OnBtnPvpRecord");
KEST_OPENING(ArenaRankRewards, "OnBtnQuest", "Pvp/Open", "OnBtnPvpRangkingRwd");
KEST_OPENING(ArenaTickets, "OnBtnQuest", "Pvp/Open", "OnBtnPvpTiketRefill");
KEST_OPENING(EventDungeonStages, "OnBtnEventDungeon", "PopUp_Event_Banner/Ok", "OnBtnDungeonMain", "Group1");
KEST_OPENING(EventStory, "OnBtnEventDungeon", "PopUp_Event_Banner/Ok", "OnBtnReplay");
KEST_OPENING(EventDungeonParty, "OnBtnEventDungeon", "PopUp_Event_Banner/Ok", "OnBtnDungeonMain", "Group1",
             "Step1/Enter");
KEST_OPENING(Credits, "OnBtnUserInfo", "Settings", "Credits");
KEST_OPENING(StoryLibrary, "m_uiItemStory");
KEST_OPENING(CharacterStories, "m_uiItemStory", "OnBtnCharStory", "CharGroup1", "wait m_goCharStoryListView");
KEST_OPENING(FriendshipStories, "m_uiItemStory", "OnBtnRelationshipStory", "wait m_goRelationshipStory");
KEST_OPENING(CreditArtists, "OnBtnUserInfo", "Settings", "Credits", "Artist");
KEST_OPENING(Ranking, "OnBtnRank");
KEST_OPENING(OthersProfile, "OnBtnRank", "scv/Com_Icon_User");
KEST_OPENING(OthersParty, "OnBtnRank", "scv/Com_Icon_User", "OnBtnDetailView");
KEST_OPENING(OthersCharacter, "OnBtnRank", "scv/Com_Icon_User", "OnBtnDetailView", "OnBtnDetail");
KEST_OPENING(OthersStatus, "OnBtnRank", "scv/Com_Icon_User", "OnBtnDetailView", "OnBtnDetail", "OnBtnPopupState");
KEST_OPENING(OthersCollection, "OnBtnRank", "scv/Com_Icon_User", "OnBtnDetailView", "OnBtnDetail", "OnBtnCollection");
KEST_OPENING(ArenaOpponentParty, "OnBtnQuest", "Pvp/Open", "m_trIconChar/Com_Icon_User");
KEST_OPENING(CollectionBook, "OnBtnCharacter");
KEST_OPENING(CharacterTab, "OnBtnCharacter", "OnBtnDaughter");
KEST_OPENING(Outfits, "OnBtnCharacter", "OnBtnDaughter", "OnBtnAvatar");
KEST_OPENING(Jobs, "OnBtnCharacter", "OnBtnDaughter", "OnBtnJobChange");
KEST_OPENING(Lessons, "OnBtnCharacter", "OnBtnDaughter", "Education");
KEST_OPENING(HeroReset, "OnBtnCharacter", "OnBtnReset");
KEST_OPENING(Relations, "OnBtnCharacter", "OnBtnRelation");
KEST_OPENING(HeroSkills, "OnBtnCharacter", "Completed/CharCollection_Icon", "SubSkillInfo");
KEST_OPENING(HeroSkillUpgrade, "OnBtnCharacter", "Completed/CharCollection_Icon", "SubSkillInfo", "OnBtnUpgrade");
KEST_OPENING(HeroAwakening, "OnBtnCharacter", "Completed/CharCollection_Icon", "Awaken");
KEST_OPENING(HeroAttributeEnchant, "OnBtnCharacter", "Completed/CharCollection_Icon", "OnBtnAttr", "OnBtnEnchant");
KEST_OPENING(DaughterSkills, "OnBtnCharacter", "OnBtnDaughter", "MainSkillInfo");
KEST_OPENING(DaughterSkillSet, "OnBtnCharacter", "OnBtnDaughter", "MainSkillInfo", "OnBtnSklEquEdit");
KEST_OPENING(DaughterSkillUpgrade, "OnBtnCharacter", "OnBtnDaughter", "MainSkillInfo", "OnBtnUpgrade");
KEST_OPENING(StarTraining, "OnBtnCharacter", "Completed/CharCollection_Icon", "OnBtnTraining");
KEST_OPENING(TrainingMulti, "OnBtnCharacter", "Completed/CharCollection_Icon", "OnBtnTraining",
             "Icon_Item_Mat_Training", "OnBtnClickTrainingMulty");
KEST_OPENING(GrowthPotions, "OnBtnCharacter", "Completed/CharCollection_Icon", "OnBtnGrowth");
KEST_OPENING(StatTree, "OnBtnCharacter", "OnBtnDaughter", "OnBtnCharStatTree");
KEST_OPENING(Summon, "OnBtnGacha");
KEST_OPENING(SummonRewards, "OnBtnGacha", "ArrowLeft", "ArrowLeft", "BtnPickCenter/BtnPick", "Buy", "BtnSkip");
KEST_OPENING(HomeFriend, "HomeFriend");
KEST_OPENING(GearEnchant, "OnBtnInven", "IconItem/Icon_Item_Equ", "OnBtnEnchant");
KEST_OPENING(GearReforge, "OnBtnInven", "Icon_Item_Equ", "OnBtnReforge");
KEST_OPENING(GearBlessings, "OnBtnInven", "IconItem/Icon_Item_Equ", "OnBtnGodOpt");
KEST_OPENING(GearReroll, "OnBtnInven", "OnBtnItemFilter", "Btn_4", "IconItem/Icon_Item_Equ", "OnBtnOptReset");
KEST_OPENING(GearJewels, "OnBtnInven", "Icon_Item_Equ", "OnBtnJewel");
KEST_OPENING(GearJewelList, "OnBtnInven", "Icon_Item_Equ", "OnBtnJewel", "OnBtnJewelEquip");
// From a piece that holds a jewel already: composing one just put in would leave it there for the next round.
KEST_OPENING(GearJewelCompose, "OnBtnInven", "OnBtnTab(1)", "OnBtnItemFilter", "Btn_9", "IconItem/Icon_Item_Equ",
             "OnBtnJewel", "OnBtnJewelCompose");
KEST_OPENING(GearOverEnchant, "OnBtnInven", "OnBtnItemFilter", "Btn_9", "IconItem/Icon_Item_Equ", "OnBtnOverEnchant");
KEST_OPENING(GearGradeSell, "OnBtnInven", "GradeSell");
KEST_OPENING(HeroPieceGradeSell, "OnBtnInven", "OnBtnTab(5)", "OnBtnItemGradeSell");
KEST_OPENING(GearPieceSetSell, "OnBtnInven", "OnBtnTab(4)", "OnBtnGradeSell");
KEST_OPENING(JewelTooltip, "OnBtnInven", "OnBtnTab(3)", "IconItem/Icon_Item_Jewel");
KEST_OPENING(JewelDecompose, "OnBtnInven", "OnBtnTab(3)", "IconItem/Icon_Item_Jewel", "Decompose");
KEST_OPENING(PartTimeJobs, "Alba");
KEST_OPENING(PartTimeWork, "Alba", "Location2");
KEST_OPENING(PartTimeSpeedUp, "Alba", "Location1", "OnBtnTicket");
KEST_OPENING(PartTimeBatch, "Alba", "OnClickAlbaEasyStart");
KEST_OPENING(PedlarCart, "Alba", "OnClickBlackMarketBtn");
KEST_OPENING(GearExchange, "OnBtnCharacter", "OnBtnDaughter", "MAIN_WPN", "OnBtnEquExchange");
KEST_OPENING(GearInherit, "OnBtnInven", "IconItem/Icon_Item_Equ", "OnBtnInherit");
KEST_OPENING(GearInheritList, "OnBtnInven", "IconItem/Icon_Item_Equ", "OnBtnInherit", "OnBtnTargetList");
KEST_OPENING(GearDismantle, "OnBtnInven", "OnBtnDieCase");
KEST_OPENING(GearDismantlePick, "OnBtnInven", "OnBtnDieCase", "OnBtnSlot");
KEST_OPENING(GearDismantleGrades, "OnBtnInven", "OnBtnDieCase", "OnBtnGradeDieCast");
KEST_OPENING(PackageContents, "OnBtnPayShop", "NextBanner", "Contents");

// Battle, content, guild and home windows.
KEST_OPENING(SettingSound, "OnBtnUserInfo", "Settings", "Sound");
KEST_OPENING(SettingIllust, "OnBtnUserInfo", "Settings", "Illust");
KEST_OPENING(SettingPush, "OnBtnUserInfo", "Settings", "Push");
KEST_OPENING(SettingAlarms, "OnBtnUserInfo", "Settings", "GameAlarm");
KEST_OPENING(SettingGear, "OnBtnUserInfo", "Settings", "Equipment");
KEST_OPENING(SettingAccount, "OnBtnUserInfo", "Settings", "Account");
// The language list hides behind taps on the settings' corners, in order.
KEST_OPENING(SettingLocale, "OnBtnUserInfo", "Settings", "Spot1", "Spot1", "Spot1", "Spot2", "Spot2", "Spot3", "Spot3",
             "Spot3", "Spot4", "Spot4", "Spot5");
KEST_OPENING(ProfileCoupon, "OnBtnUserInfo", "OnBtnCoupon");
KEST_OPENING(ProfileName, "OnBtnUserInfo", "ChangeUserName");
KEST_OPENING(ProfilePortrait, "OnBtnUserInfo", "ChangePortrait");
KEST_OPENING(TrialTowerRewards, "OnBtnQuest", "TrialTower/Open", "Rewards");
KEST_OPENING(AttrDungeonTickets, "OnBtnQuest", "AttrDungeon/Open", "AddTicket");
KEST_OPENING(DefenseTickets, "OnBtnQuest", "Defense/Open", "AddTicket");
KEST_OPENING(PartTimeRewards, "Alba", "Location2", "Rewards");
KEST_OPENING(PartTimeHelpers, "Alba", "Location2", "Slot1");
KEST_OPENING(HuntTickets, "OnBtnBattle", "HuntList", "AddTicket");
KEST_OPENING(FastHuntRewards, "OnBtnBattle", "FastHunt", "Use");
KEST_OPENING(TournamentGuild, "OnBtnAcademy", "OnBtnGuildBattle", "Records", "m_goAttackInfo");
KEST_OPENING(GuildRaidLast, "OnBtnAcademy", "drag Map -600 0", "OnBtnGuildRaid", "BtnRecord");
KEST_OPENING(GuildShop, "OnBtnAcademy", "OnBtnGuildShop");
KEST_OPENING(GuildGifts, "OnBtnAcademy", "OnBtnGuildShop", "OnBtnGuildGiftShop", "OnBtnBuy");
KEST_OPENING(GuildMemberOrder, "OnBtnAcademy", "OnBtnMemberList", "BtnOrder");
KEST_OPENING(LandWarDefenseDeck, "OnBtnAcademy", "drag Road 600 0", "OnBtnLandWar", "btnDefenseDeck");
KEST_OPENING(DeckEditor, "OnBtnBattle", "Decks", "btnSetting");
KEST_OPENING(ArenaFight, "OnBtnQuest", "Pvp/Open", "OnBtnBattleStart", "Attack");
KEST_OPENING(BossFightStart, "OnBtnBattle", "OnBtnTryBoss", "OnBtnBattleStart");
KEST_OPENING(BossFightResult, "OnBtnBattle", "OnBtnTryBoss", "OnBtnBattleStart", "step 2", "Skip");
KEST_OPENING(ArenaFightResult, "OnBtnQuest", "Pvp/Open", "OnBtnBattleStart", "Attack", "step 2", "Skip");
KEST_OPENING(EventDungeonFight, "OnBtnEventDungeon", "PopUp_Event_Banner/Ok", "OnBtnDungeonMain", "Group1",
             "Step1/Enter", "OnBtnEventDungeonEnter");
KEST_OPENING(TrialTowerFight, "OnBtnQuest", "TrialTower/Open", "OnBtnChallenge", "OnBtnTrialTowerEnter");
// These two answer only while a fight is on, which an arena fight is a few seconds after it starts.
KEST_OPENING(FightAttributes, "OnBtnQuest", "Pvp/Open", "OnBtnBattleStart", "Attack", "step 3", "AttrButton");
KEST_OPENING(FightBuffs, "OnBtnQuest", "Pvp/Open", "OnBtnBattleStart", "Attack", "step 3", "BuffButton");
KEST_OPENING(PartyAttributes, "OnBtnQuest", "TrialTower/Open", "OnBtnChallenge", "OnBtnAttrInfo");

// The popups, tooltips and options of the heroes, the bag, the shops, the credits and the shared boxes.
KEST_OPENING(HeroSorting, "OnBtnCharacter", "OnBtnOrderBy");
KEST_OPENING(HeroFilter, "OnBtnCharacter", "OnBtnFilterBy");
// The heroes not yet met are below those the player has.
KEST_OPENING(HeroPreview, "OnBtnCharacter", "drag Scv 0 800", "Uncompleted/CharCollection_Icon");
KEST_OPENING(AttributeTooltip, "OnBtnCharacter", "Uncompleted/CharCollection_Icon", "OnBtnAttr");
KEST_OPENING(JobTooltip, "OnBtnCharacter", "OnBtnDaughter", "OnBtnJobTooltip");
KEST_OPENING(RelationReroll, "OnBtnCharacter", "OnBtnRelation", "OnBtnReset");
KEST_OPENING(NothingToReset, "OnBtnCharacter", "OnBtnDaughter", "MainSkillInfo", "OnBtnSklInitPreview");
KEST_OPENING(SummonOdds, "OnBtnGacha", "OnBtnReward");
KEST_OPENING(BossSkills, "OnBtnBattle", "OnBtnTryBoss", "Com_PartySetting_Enemy/Com_Icon_PartyCharSub");
KEST_OPENING(BagSlots, "OnBtnInven", "OnBtnAddSlot");
KEST_OPENING(GearTooltip, "OnBtnInven", "IconItem/Icon_Item_Equ");
KEST_OPENING(GearFilter, "OnBtnInven", "OnBtnItemFilter");
KEST_OPENING(GearSell, "OnBtnInven", "IconItem/Icon_Item_Equ", "OnBtnInvenItemSell");
KEST_OPENING(SellWarning, "OnBtnInven", "GradeSell", "Legendary", "OnBtnEquipGradeSell");
KEST_OPENING(WhereToFind, "OnBtnInven", "Icon_Item_Equ", "OnBtnJewel", "OnClickShortCut");
KEST_OPENING(GoodsTooltip, "OnBtnInven", "OnBtnTab(2)", "IconItem/Icon_Item_Mat");
KEST_OPENING(GoodsSell, "OnBtnInven", "OnBtnTab(2)", "IconItem/Icon_Item_Mat", "OnBtnSell");
KEST_OPENING(GoodsSellAll, "OnBtnInven", "OnBtnTab(2)", "IconItem/Icon_Item_Mat", "OnBtnSell", "OnClickSellMax");
// The box to pick from and the VIP tickets are told apart in the bag by how many of them it holds.
KEST_OPENING(PickBox, "OnBtnInven", "OnBtnTab(2)", "7", "OnBtnUsedFunc1");
KEST_OPENING(VipTicket, "OnBtnInven", "OnBtnTab(2)", "12", "OnBtnUsedFunc1");
KEST_OPENING(GearPieceTooltip, "OnBtnInven", "OnBtnTab(4)", "IconItem/Icon_Item_EquPiece");
KEST_OPENING(GearPieceSets, "OnBtnInven", "OnBtnTab(4)", "IconItem/Icon_Item_EquPiece", "OnBtnSetInfo");
KEST_OPENING(GearPieceCompose, "OnBtnInven", "OnBtnTab(4)", "IconItem/Icon_Item_EquPiece", "OnBtnCompose");
KEST_OPENING(GearPieceSell, "OnBtnInven", "OnBtnTab(4)", "IconItem/Icon_Item_EquPiece", "OnBtnSell");
KEST_OPENING(HeroPieceTooltip, "OnBtnInven", "OnBtnTab(5)", "IconItem/Icon_Item_CharPiece");
KEST_OPENING(HeroPieceBreak, "OnBtnInven", "OnBtnTab(5)", "IconItem/Icon_Item_CharPiece", "OnBtnDecompose");
KEST_OPENING(ShopBuy, "OnBtnShop", "OnBtnBuy");
KEST_OPENING(JewelShopBuy, "OnBtnShop", "OnBtn_JewelShop", "OnBtnBuy");
KEST_OPENING(Benefits, "OnBtnBenefit");
KEST_OPENING(EventHub, "OnBtnEventDungeon");
KEST_OPENING(PassPremium, "OnBtnPayShop", "NextBanner", "BattlePass", "OnClickBuy");
KEST_OPENING(DeckName, "OnBtnBattle", "Decks", "OnClickBtnEditName");
KEST_OPENING(StaffRoll, "OnBtnUserInfo", "Settings", "Credits", "OnClickStaffRoll");
KEST_OPENING(IntroMovie, "OnBtnUserInfo", "Settings", "Credits", "OnClickIntroMovie");

// The windows that only a change to the account opens: a summon, a new job, a story's first reward.
KEST_FIRST_OPENING(SummonCutScene, "OnBtnGacha", "ArrowLeft", "ArrowLeft", "BtnPickCenter/BtnPick", "Buy");
KEST_FIRST_OPENING(NewJob, "OnBtnCharacter", "OnBtnDaughter", "OnBtnJobChange", "Job3", "OnBtnJobTypeOpen",
                   "OnBtnJobTypeBuy", "PopUp_BuyAlert/Buy");
KEST_FIRST_OPENING(StoryReward, "m_uiItemStory", "Story2", "OnBtn_Skip", "Com_Msg_YesNo/Ok");

KEST_OPENING(HeroResetPreview, "OnBtnCharacter", "OnBtnReset", "Hero2", "OnBtnResetPreview");
KEST_FIRST_OPENING(HeroResetRefund, "OnBtnCharacter", "OnBtnReset", "Hero2", "OnBtnResetPreview",
                   "Popup_ItemList/Reset", "PopUp_BuyAlert/Buy");

// The tree's reset shows what would come back only once a node is raised; the raise's notice fades first.
KEST_FIRST_OPENING(StatTreeResetPreview, "OnBtnCharacter", "OnBtnDaughter", "OnBtnCharStatTree", "Node1",
                   "OnBtnStatTreeUpgrade", "step 3", "OnClickReset");
KEST_FIRST_OPENING(StatTreeRefund, "OnBtnCharacter", "OnBtnDaughter", "OnBtnCharStatTree", "Node1",
                   "OnBtnStatTreeUpgrade", "step 3", "OnClickReset", "Popup_ItemList_Desc/Reset");

// Starting an over-enchant over needs one try spent on it first.
KEST_FIRST_OPENING(OverEnchantReset, "OnBtnInven", "OnBtnItemFilter", "Btn_9", "IconItem/Icon_Item_Equ",
                   "OnBtnOverEnchant", "OverEnchant", "step 2", "Reset");

// The mail's gifts are claimed once.
KEST_FIRST_OPENING(MailRewards, "OnBtnMail", "wait Mail_Cell_New", "OnBtnAllReward");

// Each fight uses one of the day's dungeon tickets.
KEST_FIRST_OPENING(AttrDungeonFight, "OnBtnQuest", "AttrDungeon/Open", "Today", "OnBtnEnterAttrDungeon",
                   "OnBtnAttrDungeonEnter");

// The running guild raid and the picnic under way. Setting either out costs the guild its points and changes its
// screen, so each of these opens one on the way and is measured once. The skip of a raid fight waits a few seconds.
KEST_FIRST_OPENING(GuildRaidParty, "OnBtnAcademy", "drag Map -600 0", "OnBtnGuildRaid", "OnBtnOpenRaid",
                   "Com_Msg_YesNo/Ok", "OnBtnTryGuildRaid");
KEST_FIRST_OPENING(GuildRaidFight, "OnBtnAcademy", "drag Map -600 0", "OnBtnGuildRaid", "OnBtnOpenRaid",
                   "Com_Msg_YesNo/Ok", "OnBtnTryGuildRaid", "OnBtnBattleStart");
KEST_FIRST_OPENING(GuildRaidFightResult, "OnBtnAcademy", "drag Map -600 0", "OnBtnGuildRaid", "OnBtnOpenRaid",
                   "Com_Msg_YesNo/Ok", "OnBtnTryGuildRaid", "OnBtnBattleStart", "step 7", "Skip");
KEST_FIRST_OPENING(GuildRaidRanking, "OnBtnAcademy", "drag Map -600 0", "OnBtnGuildRaid", "OnBtnOpenRaid",
                   "Com_Msg_YesNo/Ok", "OnBtnTryGuildRaid", "OnBtnBattleStart", "step 7", "Skip",
                   "Popup_GuildRaidResult/OK", "BtnRaidState");
KEST_FIRST_OPENING(GuildPicnicPlay, "OnBtnAcademy", "OnBtnGuildExplore", "OnBtnOpenPicnic", "OnBtnOpen",
                   "Com_Msg_YesNo/Ok");
// The demo guild's last picnic fell short of its goal; its results stay.
KEST_OPENING(GuildPicnicResults, "OnBtnAcademy", "OnBtnGuildExplore", "OnBtnResult");

// The list of servers, from the title.
void ServerList(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("kest-bench-" + std::to_string(getpid()));
  Driver({.dataFolder = folder, .demo = true}).Login();
  {
    Display display({.headless = true});
    Driver driver({.dataFolder = folder, .demo = true});
    driver.Launch();
    Measure(state, [&] {
      driver.Wait("OnBtnGameStart");
      WaitForPreparations(driver);
      driver.PointerDown(driver.CenterOf("OnBtnSeverList"));
      const double seconds = OpeningSeconds(driver, &Release);
      driver.Back();
      return seconds;
    });
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(ServerList)->Name("Opening/ServerList")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The first story, as a tutorial opens it over the lobby.
void Story(benchmark::State& state) {
  Display display({.headless = true});
  Driver driver({.demo = true});
  LogIn(driver);
  const int story = KeTableManager::Instance().GameConstant()->IntroStory_1;
  Measure(state, [&] {
    FindWayToLobby(driver);
    driver.Step(1);
    return OpeningSeconds(driver, [story] { KeUIStoryMain::OpenTutorial(story); });
  });
}
BENCHMARK(Story)->Name("Opening/Story")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace kest
