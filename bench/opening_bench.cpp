// A warm start should reach the start button in a second, and a window should open in 8 ms outside the graphics driver.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "assets/asset_manager.h"
#include "bench_day.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/painter.h"
#include "missions/story/story_main.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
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

// The page faults of the last frame's client and painting, and those of the last opening's frames.
long frameFaults = 0;
long openingFaults = 0;

// The local server's once-a-second turn runs on this thread only in the driver: it is no part of the client's frame.
double PaintedFrame(Driver& driver) {
  const double start = bench::ThreadSeconds();
  const long faults = bench::ThreadPageFaults();
  driver.ClientFrame();
  const double client = bench::ThreadSeconds() - start;
  frameFaults = bench::ThreadPageFaults() - faults;
  driver.ServerTurn();
  const double painting = bench::ThreadSeconds();
  const long paintingFaults = bench::ThreadPageFaults();
  Painter& painter = Display::Current()->GetPainter();
  painter.Begin();
  PaintScene(painter);
  frameFaults += bench::ThreadPageFaults() - paintingFaults;
  return client + bench::ThreadSeconds() - painting;
}

// Enough for the server's answer to come and fill the window.
constexpr int kShownFrames = 10;

// A tooltip over a fight opens on the notice layer, which keeps a current window of its own.
auto CurrentWindows() {
  const KeUIManager& windows = KeUIManager::Instance();
  return std::pair(windows.CurrentWindow(), windows.CurrentWindowInNotice());
}

// The frames from `open` until a new window, or `shown` when it names one, has been up for a while, less what they
// cost before.
double OpeningSeconds(Driver& driver, const std::function<void()>& open, std::string_view shown = {}) {
  PaintedFrame(driver);
  const double idle = std::min(PaintedFrame(driver), PaintedFrame(driver));

  const auto before = CurrentWindows();
  const auto opened = [&] { return shown.empty() ? CurrentWindows() != before : driver.Visible(shown) != nullptr; };
  openingFaults = 0;
  open();
  double seconds = 0;
  for (int frames = 0, shownFrames = 0; shownFrames < kShownFrames; ++frames) {
    if (frames * Driver::kFrameSeconds > Driver::kPatience) throw DriverError("no window opened");
    seconds += std::max(PaintedFrame(driver) - idle, 0.0);
    openingFaults += frameFaults;
    if (opened()) ++shownFrames;
  }
  driver.Step(3);
  return seconds;
}

// For a window that comes by itself, as a fight's result does: the frame in which the next window comes and those after
// it, less what the two frames before it cost.
double ArrivalSeconds(Driver& driver, std::string_view shown) {
  // Fifteen turns of a fight at most.
  constexpr double kPatience = 180;
  const auto before = CurrentWindows();
  double earlier = PaintedFrame(driver);
  double last = PaintedFrame(driver);
  double arrival = PaintedFrame(driver);
  for (int frames = 0; CurrentWindows() == before; ++frames) {
    if (frames * Driver::kFrameSeconds > kPatience) throw DriverError("no window came");
    earlier = std::exchange(last, std::exchange(arrival, PaintedFrame(driver)));
  }
  const double idle = std::min(earlier, last);
  openingFaults = frameFaults;
  double seconds = std::max(arrival - idle, 0.0);
  for (int frames = 1; frames < kShownFrames; ++frames) {
    seconds += std::max(PaintedFrame(driver) - idle, 0.0);
    openingFaults += frameFaults;
  }
  if (!driver.Visible(shown)) throw DriverError("another window than " + std::string(shown) + " came");
  driver.Step(3);
  return seconds;
}

// Lets go of the button that was pressed.
void Release() { Input::Post({InputEvent::Kind::Up, Input::PointerPosition()}); }

bool IsCommand(std::string_view step) { return step.find(' ') != std::string_view::npos; }

// A step is a tap, or a driver command such as "drag Map -600 0" for what lies beyond the screen.
void Go(Driver& driver, std::string_view step) {
  if (!IsCommand(step)) return driver.Tap(step);
  std::ostringstream output;
  driver.Execute(step, output);
}

// Goes from the lobby by `taps`, and measures the release of the last. A tab opens no window: its line ends with
// "wait NAME", what the tab shows. A window that no tap opens, a fight's result, ends its line with "wait NAME" after
// a command: the first window to come after the commands is measured, and must be that one.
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
  if (!shown.empty() && IsCommand(taps.back())) {
    for (const char* step : taps) Go(driver, step);
    return ArrivalSeconds(driver, shown);
  }
  for (std::size_t i = 0; i + 1 < taps.size(); ++i) Go(driver, taps[i]);
  driver.Step(1);
  driver.PointerDown(driver.CenterOf(taps.back()));
  return OpeningSeconds(driver, &Release, shown);
}

// The time is that of opening it again; `firstMs` includes reading its template, pictures and glyphs, and
// `firstFaults` counts the page faults of its frames. A window that only a change to the account opens cannot be
// opened again the same way: its time is the first.
void Measure(benchmark::State& state, const std::function<double()>& opening, bool repeatable = true) {
  // A failure is told once every iteration has run, so that a failed run counts as many as the others: the library's
  // sums over repetitions abort the whole bench on a difference.
  std::optional<std::string> failure;
  const auto attempt = [&] {
    if (failure) return 0.0;
    try {
      return opening();
    } catch (const DriverError& error) {
      failure = error.what();
      return 0.0;
    }
  };
  const double first = attempt();
  state.counters["firstMs"] = 1000 * first;
  state.counters["firstFaults"] = static_cast<double>(openingFaults);
  for (auto _ : state) state.SetIterationTime(repeatable ? attempt() : first);
  if (failure) state.SkipWithError(failure->c_str());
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

// When a line starts: the hour of the day, and the day, which the set day is unless the window needs another.
struct Start {
  int hour = bench::kBenchHour;
  bench::DayPick day = bench::SetDay;
};

void Open(benchmark::State& state, std::span<const char* const> steps, bool repeatable, Start start) {
  Display display({.headless = true});
  bench::StartOnTheBenchDay(start.hour, start.day);
  Driver driver({.demo = true});
  LogIn(driver);
  const std::vector<const char*> taps(steps.begin(), steps.end());
  Measure(state, [&] { return TappedSeconds(driver, taps); }, repeatable);
}

void Opening(benchmark::State& state, std::span<const char* const> steps, Start start = {}) {
  Open(state, steps, true, start);
}
void FirstOpening(benchmark::State& state, std::span<const char* const> steps, Start start = {}) {
  Open(state, steps, false, start);
}

// How many steps a part of a way adds: one for a step, all of them for a way.
template <typename Part>
constexpr std::size_t StepCount() {
  if constexpr (std::is_convertible_v<const Part&, const char*>) {
    return 1;
  } else {
    return std::tuple_size_v<Part>;
  }
}

// The steps of `parts` in order, each part a step (a tap or a driver command) or a way of several.
template <typename... Parts>
constexpr auto Way(const Parts&... parts) {
  std::array<const char*, (StepCount<Parts>() + ... + 0)> steps{};
  std::size_t next = 0;
  const auto add = [&]<typename Part>(const Part& part) {
    if constexpr (std::is_convertible_v<const Part&, const char*>) {
      steps[next++] = part;
    } else {
      for (const char* step : part) steps[next++] = step;
    }
  };
  (add(parts), ...);
  return steps;
}

#define KEST_OPENING(name, ...) \
  BENCHMARK_CAPTURE(Opening, name, Way(__VA_ARGS__))->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)

#define KEST_OPENING_FROM(start, name, ...)                 \
  BENCHMARK_CAPTURE(Opening, name, Way(__VA_ARGS__), start) \
      ->Unit(benchmark::kMillisecond)                       \
      ->UseManualTime()                                     \
      ->Iterations(3)

// The land war's defence deck is set only in a ready round, and the bench day's morning is in a battle round: such a
// line starts at noon, an hour of a ready round, long enough for its four openings.
constexpr Start kReadyRound{.hour = 12};
#define KEST_READY_ROUND_OPENING(name, ...) KEST_OPENING_FROM(kReadyRound, name, __VA_ARGS__)
// The events' windows, and a tournament's drawn but unfought matches, are there only on some days: such a line starts
// on the first of them from the set day on.
constexpr Start kEventRound{.day = bench::DayOfAnEventRound};
#define KEST_EVENT_OPENING(name, ...) KEST_OPENING_FROM(kEventRound, name, __VA_ARGS__)
constexpr Start kTournamentMorning{.day = bench::TournamentTuesday};
#define KEST_TOURNAMENT_OPENING(name, ...) KEST_OPENING_FROM(kTournamentMorning, name, __VA_ARGS__)

// For the windows that the taps open by changing the account (a summon, an awakening): one fresh account each. A
// process has one first opening of each, so they are never repeated.
#define KEST_FIRST_OPENING_FROM(start, name, ...)                \
  BENCHMARK_CAPTURE(FirstOpening, name, Way(__VA_ARGS__), start) \
      ->Unit(benchmark::kMillisecond)                            \
      ->UseManualTime()                                          \
      ->Iterations(1)                                            \
      ->Repetitions(1)
#define KEST_FIRST_OPENING(name, ...) KEST_FIRST_OPENING_FROM(Start{}, name, __VA_ARGS__)
#define KEST_EVENT_FIRST_OPENING(name, ...) KEST_FIRST_OPENING_FROM(kEventRound, name, __VA_ARGS__)

// The ways in that several lines share, named after where they lead. A line starts with the way it goes by, then its
// own steps: `KEST_OPENING(SettingSound, kSettings, "Sound")`. A way is made of steps and the ways above it;
// tools/scripts/shots spells them out too, so each stays one `constexpr auto kName = Way(...);` line.
constexpr auto kProfile = Way("OnBtnUserInfo");
constexpr auto kSettings = Way(kProfile, "Settings");
constexpr auto kCredits = Way(kSettings, "Credits");
constexpr auto kHunt = Way("OnBtnBattle");
constexpr auto kBoss = Way(kHunt, "OnBtnTryBoss");
constexpr auto kHub = Way("OnBtnQuest");
constexpr auto kArena = Way(kHub, "Pvp/Open");
constexpr auto kArenaParty = Way(kArena, "OnBtnBattleStart");
constexpr auto kArenaFight = Way(kArenaParty, "Attack");
constexpr auto kAttrDungeon = Way(kHub, "AttrDungeon/Open");
constexpr auto kAttrDungeonStages = Way(kAttrDungeon, "Today");
constexpr auto kTrialTower = Way(kHub, "TrialTower/Open");
constexpr auto kTrialTowerParty = Way(kTrialTower, "OnBtnChallenge");
constexpr auto kDefense = Way(kHub, "Defense/Open");
constexpr auto kPartyRaid = Way(kHub, "PartyRaid/Open");
constexpr auto kGuildHall = Way("OnBtnAcademy");
constexpr auto kGuildMembers = Way(kGuildHall, "OnBtnMemberList");
// The guild raid's building lies beyond the hall's map, the land war's at the far end of its road.
constexpr auto kGuildRaid = Way(kGuildHall, "drag Map -600 0", "OnBtnGuildRaid");
constexpr auto kRunningRaid = Way(kGuildRaid, "OnBtnOpenRaid", "Com_Msg_YesNo/Ok");
constexpr auto kRaidFight = Way(kRunningRaid, "OnBtnTryGuildRaid", "OnBtnBattleStart");
constexpr auto kRaidFightSkipped = Way(kRaidFight, "step 7", "Skip");
constexpr auto kGuildPicnics = Way(kGuildHall, "OnBtnGuildExplore");
constexpr auto kLandWar = Way(kGuildHall, "drag Road 600 0", "OnBtnLandWar");
constexpr auto kTournament = Way(kGuildHall, "OnBtnGuildBattle");
constexpr auto kTournamentBattles = Way(kTournament, "Previous", "OnBtnBattleRecord", "OnBtnShowDetail");
constexpr auto kShop = Way("OnBtnShop");
constexpr auto kPaidShop = Way("OnBtnPayShop");
constexpr auto kBanners = Way(kPaidShop, "NextBanner");
constexpr auto kEventDungeon = Way("OnBtnEventDungeon", "PopUp_Event_Banner/Ok");
constexpr auto kEventDungeonStages = Way(kEventDungeon, "OnBtnDungeonMain", "Group1");
constexpr auto kStories = Way("m_uiItemStory");
constexpr auto kRanking = Way("OnBtnRank");
constexpr auto kOthersProfile = Way(kRanking, "scv/Com_Icon_User");
constexpr auto kOthersParty = Way(kOthersProfile, "OnBtnDetailView");
constexpr auto kOthersCharacter = Way(kOthersParty, "OnBtnDetail");
constexpr auto kHeroes = Way("OnBtnCharacter");
constexpr auto kDecks = Way(kHeroes, "MyDeck");
constexpr auto kHeroCard = Way(kHeroes, "Completed/CharCollection_Icon");
constexpr auto kHeroReset = Way(kHeroes, "OnBtnReset", "Hero2", "OnBtnResetPreview");
constexpr auto kDaughter = Way(kHeroes, "OnBtnDaughter");
constexpr auto kDaughterSkills = Way(kDaughter, "MainSkillInfo");
constexpr auto kStatTree = Way(kDaughter, "OnBtnCharStatTree");
// The tree's reset shows what would come back only once a node is raised; the raise's notice fades first.
constexpr auto kStatTreeReset = Way(kStatTree, "Node1", "OnBtnStatTreeUpgrade", "step 3", "OnClickReset");
constexpr auto kSummon = Way("OnBtnGacha");
constexpr auto kSummonBuy = Way(kSummon, "ArrowLeft", "ArrowLeft", "BtnPickCenter/BtnPick", "Buy");
constexpr auto kBag = Way("OnBtnInven");
constexpr auto kGear = Way(kBag, "IconItem/Icon_Item_Equ");
// A legendary piece: the filter keeps that grade alone.
constexpr auto kLegendaryGear = Way(kBag, "OnBtnItemFilter", "Btn_9", "IconItem/Icon_Item_Equ");
constexpr auto kJewels = Way(kBag, "Icon_Item_Equ", "OnBtnJewel");
constexpr auto kDismantle = Way(kBag, "OnBtnDieCase");
constexpr auto kBagGoods = Way(kBag, "OnBtnTab(2)");
constexpr auto kGoods = Way(kBagGoods, "IconItem/Icon_Item_Mat");
constexpr auto kBagJewels = Way(kBag, "OnBtnTab(3)");
constexpr auto kBagGearPieces = Way(kBag, "OnBtnTab(4)");
constexpr auto kGearPiece = Way(kBagGearPieces, "IconItem/Icon_Item_EquPiece");
constexpr auto kBagHeroPieces = Way(kBag, "OnBtnTab(5)");
constexpr auto kPartTimeJobs = Way("Alba");
constexpr auto kPartTimeWork = Way(kPartTimeJobs, "Location2");

KEST_OPENING(Mail, "OnBtnMail");
KEST_OPENING(Attendance, "OnBtnAttendance");
KEST_OPENING(MemorialDay, "OnBtnMemorialDay");
KEST_OPENING(TimeMissions, "OnBtnEventMission");
KEST_OPENING(Hub, kHub);
KEST_OPENING(Hunt, kHunt);
KEST_OPENING(Drops, kHunt, "Drops");
KEST_OPENING(FastHunt, kHunt, "FastHunt");
KEST_OPENING(Decks, kDecks);
KEST_OPENING(HuntParty, kHunt, "Party");
KEST_OPENING(HuntList, kHunt, "HuntList");
KEST_OPENING(HuntMap, kHunt, "HuntMap");
KEST_OPENING(HuntReport, kHunt, "Chest");
KEST_OPENING(BossFight, kBoss);
KEST_OPENING(Shop, kShop);
KEST_OPENING(GearBook, kShop, "OnBtnEquipBook");
KEST_OPENING(Bag, kBag);
KEST_OPENING(PaidShop, kPaidShop);
KEST_OPENING(VipBenefits, kBanners, "m_tgDiaShop", "VipBenefits");
KEST_OPENING(BattlePass, kBanners, "BattlePass");
KEST_OPENING(Missions, "OnBtnAchieveMission");
KEST_OPENING(StarterMissions, "OnBtnStarterMission");
KEST_OPENING(Profile, kProfile);
KEST_OPENING(Settings, kProfile, "PopUp_UserInfo_Main/Settings");
KEST_EVENT_OPENING(EventExchange, "OnBtnEventExchange");
KEST_EVENT_OPENING(EventRoulette, "OnBtnEventRoulette");
KEST_OPENING(AttrDungeon, kAttrDungeon);
KEST_OPENING(AttrDungeonStages, kAttrDungeonStages);
KEST_OPENING(AttrDungeonParty, kAttrDungeonStages, "OnBtnEnterAttrDungeon");
KEST_OPENING(TrialTower, kTrialTower);
KEST_OPENING(TrialTowerParty, kTrialTowerParty);
KEST_OPENING(GuildHall, kGuildHall);
KEST_OPENING(GuildMember, kGuildMembers, "m_ScvMember/Com_Icon_User");
KEST_OPENING(GuildSettings, kGuildHall, "OnBtnSetting");
KEST_OPENING(GuildNotice, kGuildHall, "OnBtnNotice");
KEST_OPENING(GuildHistory, kGuildHall, "OnBtnMail");
KEST_OPENING(GuildDonate, kGuildHall, "OnBtnGuildDonate");
KEST_OPENING(GuildPicnics, kGuildPicnics);
KEST_OPENING(GuildRaid, kGuildRaid);
KEST_OPENING(PartyRaidRoom, kPartyRaid, "Start", "OnBtnAutoSetting", "Party");
KEST_OPENING(PartyRaidRewards, kPartyRaid, "OnBtnPartyRaidReward");
KEST_OPENING(LandWarMap, kLandWar);
KEST_OPENING(LandWarLand, kLandWar, "trSpotRoot/7");
KEST_OPENING(LandWarRecords, kLandWar, "btnBattleLog");
KEST_OPENING(Tournament, kTournament);
KEST_OPENING(TournamentEntryOrder, kTournament, "EntryOrder");
KEST_OPENING(TournamentParty, kTournament, "Party");
KEST_OPENING(TournamentRankRewards, kTournament, "RankRewards");
KEST_OPENING(TournamentRecords, kTournament, "Records");
KEST_OPENING(TournamentPrevious, kTournament, "Previous");
KEST_OPENING(TournamentBattles, kTournamentBattles);
KEST_OPENING(TournamentReplay, kTournamentBattles, "Watch");
KEST_OPENING(DefenseMap, kDefense);
KEST_OPENING(DefenseSet, kDefense, "OnClickSpot(1)");
KEST_OPENING(DefenseShop, kDefense, "OnBtnExchange");
KEST_OPENING(PartyRaid, kPartyRaid);
KEST_OPENING(Arena, kArena);
KEST_OPENING(ArenaParty, kArenaParty);
KEST_OPENING(ArenaRanking, kArena, "OnBtnTabRanking", "wait m_goPvpRankingRoot");
KEST_OPENING(ArenaRecords, kArena, "OnBtnPvpRecord");
KEST_OPENING(ArenaRankRewards, kArena, "OnBtnPvpRangkingRwd");
KEST_OPENING(ArenaTickets, kArena, "OnBtnPvpTiketRefill");
KEST_EVENT_OPENING(EventDungeonStages, kEventDungeonStages);
KEST_EVENT_OPENING(EventStory, kEventDungeon, "OnBtnReplay");
KEST_EVENT_OPENING(EventDungeonParty, kEventDungeonStages, "Step1/Enter");
KEST_OPENING(Credits, kCredits);
KEST_OPENING(StoryLibrary, kStories);
KEST_OPENING(CharacterStories, kStories, "OnBtnCharStory", "CharGroup1", "wait m_goCharStoryListView");
KEST_OPENING(FriendshipStories, kStories, "OnBtnRelationshipStory", "wait m_goRelationshipStory");
KEST_OPENING(CreditArtists, kCredits, "Artist");
KEST_OPENING(Ranking, kRanking);
KEST_OPENING(OthersProfile, kOthersProfile);
KEST_OPENING(OthersParty, kOthersParty);
KEST_OPENING(OthersCharacter, kOthersCharacter);
KEST_OPENING(OthersStatus, kOthersCharacter, "OnBtnPopupState");
KEST_OPENING(OthersCollection, kOthersCharacter, "OnBtnCollection");
KEST_OPENING(ArenaOpponentParty, kArena, "m_trIconChar/Com_Icon_User");
KEST_OPENING(CollectionBook, kHeroes);
KEST_OPENING(CharacterTab, kDaughter);
KEST_OPENING(Outfits, kDaughter, "OnBtnAvatar");
KEST_OPENING(Jobs, kDaughter, "OnBtnJobChange");
KEST_OPENING(Lessons, kDaughter, "Education");
KEST_OPENING(HeroReset, kHeroes, "OnBtnReset");
KEST_OPENING(Relations, kHeroes, "OnBtnRelation");
KEST_OPENING(HeroSkills, kHeroCard, "SubSkillInfo");
KEST_OPENING(HeroSkillUpgrade, kHeroCard, "SubSkillInfo", "OnBtnUpgrade");
KEST_OPENING(HeroAwakening, kHeroCard, "Awaken");
KEST_OPENING(HeroAttributeEnchant, kHeroCard, "OnBtnAttr", "OnBtnEnchant");
KEST_OPENING(DaughterSkills, kDaughterSkills);
KEST_OPENING(DaughterSkillSet, kDaughterSkills, "OnBtnSklEquEdit");
KEST_OPENING(DaughterSkillUpgrade, kDaughterSkills, "OnBtnUpgrade");
KEST_OPENING(StarTraining, kHeroCard, "OnBtnTraining");
KEST_OPENING(TrainingMulti, kHeroCard, "OnBtnTraining", "Icon_Item_Mat_Training", "OnBtnClickTrainingMulty");
KEST_OPENING(GrowthPotions, kHeroCard, "OnBtnGrowth");
KEST_OPENING(StatTree, kStatTree);
KEST_OPENING(Summon, kSummon);
KEST_OPENING(SummonRewards, kSummonBuy, "BtnSkip");
KEST_OPENING(HomeFriend, "HomeFriend");
KEST_OPENING(GearEnchant, kGear, "OnBtnEnchant");
KEST_OPENING(GearReforge, kBag, "Icon_Item_Equ", "OnBtnReforge");
KEST_OPENING(GearBlessings, kGear, "OnBtnGodOpt");
KEST_OPENING(GearReroll, kBag, "OnBtnItemFilter", "Btn_4", "IconItem/Icon_Item_Equ", "OnBtnOptReset");
KEST_OPENING(GearJewels, kJewels);
KEST_OPENING(GearJewelList, kJewels, "OnBtnJewelEquip");
// From a piece that holds a jewel already: composing one just put in would leave it there for the next round.
KEST_OPENING(GearJewelCompose, kBag, "OnBtnTab(1)", "OnBtnItemFilter", "Btn_9", "IconItem/Icon_Item_Equ", "OnBtnJewel",
             "OnBtnJewelCompose");
KEST_OPENING(GearOverEnchant, kLegendaryGear, "OnBtnOverEnchant");
KEST_OPENING(GearGradeSell, kBag, "GradeSell");
KEST_OPENING(HeroPieceGradeSell, kBagHeroPieces, "OnBtnItemGradeSell");
KEST_OPENING(GearPieceSetSell, kBagGearPieces, "OnBtnGradeSell");
KEST_OPENING(JewelTooltip, kBagJewels, "IconItem/Icon_Item_Jewel");
KEST_OPENING(JewelDecompose, kBagJewels, "IconItem/Icon_Item_Jewel", "Decompose");
KEST_OPENING(PartTimeJobs, kPartTimeJobs);
KEST_OPENING(PartTimeWork, kPartTimeWork);
KEST_OPENING(PartTimeSpeedUp, kPartTimeJobs, "Location1", "OnBtnTicket");
KEST_OPENING(PartTimeBatch, kPartTimeJobs, "OnClickAlbaEasyStart");
KEST_OPENING(PedlarCart, kPartTimeJobs, "OnClickBlackMarketBtn");
KEST_OPENING(GearExchange, kDaughter, "MAIN_WPN", "OnBtnEquExchange");
KEST_OPENING(GearInherit, kGear, "OnBtnInherit");
KEST_OPENING(GearInheritList, kGear, "OnBtnInherit", "OnBtnTargetList");
KEST_OPENING(GearDismantle, kDismantle);
KEST_OPENING(GearDismantlePick, kDismantle, "OnBtnSlot");
KEST_OPENING(GearDismantleGrades, kDismantle, "OnBtnGradeDieCast");
KEST_OPENING(PackageContents, kBanners, "Contents");

// Battle, content, guild and home windows.
KEST_OPENING(SettingSound, kSettings, "Sound");
KEST_OPENING(SettingIllust, kSettings, "Illust");
KEST_OPENING(SettingPush, kSettings, "Push");
KEST_OPENING(SettingAlarms, kSettings, "GameAlarm");
KEST_OPENING(SettingGear, kSettings, "Equipment");
KEST_OPENING(SettingAccount, kSettings, "Account");
// The language list hides behind taps on the settings' corners, in order.
KEST_OPENING(SettingLocale, kSettings, "Spot1", "Spot1", "Spot1", "Spot2", "Spot2", "Spot3", "Spot3", "Spot3", "Spot4",
             "Spot4", "Spot5");
KEST_OPENING(ProfileCoupon, kProfile, "OnBtnCoupon");
KEST_OPENING(ProfileName, kProfile, "ChangeUserName");
KEST_OPENING(ProfilePortrait, kProfile, "ChangePortrait");
KEST_OPENING(TrialTowerRewards, kTrialTower, "Rewards");
KEST_OPENING(AttrDungeonTickets, kAttrDungeon, "AddTicket");
KEST_OPENING(DefenseTickets, kDefense, "AddTicket");
KEST_OPENING(PartTimeRewards, kPartTimeWork, "Rewards");
KEST_OPENING(PartTimeHelpers, kPartTimeWork, "Slot1");
KEST_OPENING(HuntTickets, kHunt, "HuntList", "AddTicket");
KEST_OPENING(FastHuntRewards, kHunt, "FastHunt", "Use");
KEST_TOURNAMENT_OPENING(TournamentGuild, kTournament, "Records", "m_goAttackInfo");
KEST_OPENING(GuildRaidLast, kGuildRaid, "BtnRecord");
KEST_OPENING(GuildShop, kGuildHall, "OnBtnGuildShop");
KEST_OPENING(GuildGifts, kGuildHall, "OnBtnGuildShop", "OnBtnGuildGiftShop", "OnBtnBuy");
KEST_OPENING(GuildMemberOrder, kGuildMembers, "BtnOrder");
KEST_READY_ROUND_OPENING(LandWarDefenseDeck, kLandWar, "btnDefenseDeck");
KEST_OPENING(DeckEditor, kDecks, "btnSetting");
KEST_OPENING(ArenaFight, kArenaFight);
KEST_OPENING(BossFightStart, kBoss, "OnBtnBattleStart");
KEST_OPENING(BossFightResult, kBoss, "OnBtnBattleStart", "step 2", "Skip");
KEST_OPENING(ArenaFightResult, kArenaFight, "step 2", "Skip");
KEST_EVENT_OPENING(EventDungeonFight, kEventDungeonStages, "Step1/Enter", "OnBtnEventDungeonEnter");
KEST_OPENING(TrialTowerFight, kTrialTowerParty, "OnBtnTrialTowerEnter");
// These two answer only while a fight is on, which an arena fight is a few seconds after it starts.
KEST_OPENING(FightAttributes, kArenaFight, "step 3", "AttrButton");
KEST_OPENING(FightBuffs, kArenaFight, "step 3", "BuffButton");
KEST_OPENING(PartyAttributes, kTrialTowerParty, "OnBtnAttrInfo");

// The popups, tooltips and options of the heroes, the bag, the shops, the credits and the shared boxes.
KEST_OPENING(HeroSorting, kHeroes, "OnBtnOrderBy");
KEST_OPENING(HeroFilter, kHeroes, "OnBtnFilterBy");
// The heroes not yet met are below those the player has.
KEST_OPENING(HeroPreview, kHeroes, "drag Scv 0 800", "Uncompleted/CharCollection_Icon");
KEST_OPENING(AttributeTooltip, kHeroes, "Uncompleted/CharCollection_Icon", "OnBtnAttr");
KEST_OPENING(JobTooltip, kDaughter, "OnBtnJobTooltip");
KEST_OPENING(RelationReroll, kHeroes, "OnBtnRelation", "OnBtnReset");
KEST_OPENING(NothingToReset, kDaughterSkills, "OnBtnSklInitPreview");
KEST_OPENING(SummonOdds, kSummon, "OnBtnReward");
KEST_OPENING(BossSkills, kBoss, "Com_PartySetting_Enemy/Com_Icon_PartyCharSub");
KEST_OPENING(BagSlots, kBag, "OnBtnAddSlot");
KEST_OPENING(GearTooltip, kGear);
KEST_OPENING(GearFilter, kBag, "OnBtnItemFilter");
KEST_OPENING(GearSell, kGear, "OnBtnInvenItemSell");
KEST_OPENING(SellWarning, kBag, "GradeSell", "Legendary", "OnBtnEquipGradeSell");
KEST_OPENING(WhereToFind, kJewels, "OnClickShortCut");
KEST_OPENING(GoodsTooltip, kGoods);
KEST_OPENING(GoodsSell, kGoods, "OnBtnSell");
KEST_OPENING(GoodsSellAll, kGoods, "OnBtnSell", "OnClickSellMax");
// The box to pick from and the VIP tickets are told apart in the bag by how many of them it holds.
KEST_OPENING(PickBox, kBagGoods, "7", "OnBtnUsedFunc1");
KEST_OPENING(VipTicket, kBagGoods, "12", "OnBtnUsedFunc1");
KEST_OPENING(GearPieceTooltip, kGearPiece);
KEST_OPENING(GearPieceSets, kGearPiece, "OnBtnSetInfo");
KEST_OPENING(GearPieceCompose, kGearPiece, "OnBtnCompose");
KEST_OPENING(GearPieceSell, kGearPiece, "OnBtnSell");
KEST_OPENING(HeroPieceTooltip, kBagHeroPieces, "IconItem/Icon_Item_CharPiece");
KEST_OPENING(HeroPieceBreak, kBagHeroPieces, "IconItem/Icon_Item_CharPiece", "OnBtnDecompose");
KEST_OPENING(ShopBuy, kShop, "OnBtnBuy");
KEST_OPENING(JewelShopBuy, kShop, "OnBtn_JewelShop", "OnBtnBuy");
KEST_OPENING(Benefits, "OnBtnBenefit");
KEST_EVENT_OPENING(EventHub, "OnBtnEventDungeon");
KEST_OPENING(PassPremium, kBanners, "BattlePass", "OnClickBuy");
KEST_OPENING(DeckName, kDecks, "OnClickBtnEditName");
KEST_OPENING(StaffRoll, kCredits, "OnClickStaffRoll");
KEST_OPENING(IntroMovie, kCredits, "OnClickIntroMovie");

// The windows that only a change to the account opens: a summon, a new job, a story's first reward.
KEST_FIRST_OPENING(SummonCutScene, kSummonBuy);
KEST_FIRST_OPENING(NewJob, kDaughter, "OnBtnJobChange", "Job3", "OnBtnJobTypeOpen", "OnBtnJobTypeBuy",
                   "PopUp_BuyAlert/Buy");
KEST_FIRST_OPENING(StoryReward, kStories, "Story2", "OnBtn_Skip", "Com_Msg_YesNo/Ok");

KEST_OPENING(HeroResetPreview, kHeroReset);
KEST_FIRST_OPENING(HeroResetRefund, kHeroReset, "Popup_ItemList/Reset", "PopUp_BuyAlert/Buy");

KEST_FIRST_OPENING(StatTreeResetPreview, kStatTreeReset);
KEST_FIRST_OPENING(StatTreeRefund, kStatTreeReset, "Popup_ItemList_Desc/Reset");

// Starting an over-enchant over needs one try spent on it first.
KEST_FIRST_OPENING(OverEnchantReset, kLegendaryGear, "OnBtnOverEnchant", "OverEnchant", "step 2", "Reset");

// The mail's gifts are claimed once.
KEST_FIRST_OPENING(MailRewards, "OnBtnMail", "wait Mail_Cell_New", "OnBtnAllReward");

// Each fight uses one of the day's dungeon tickets.
KEST_FIRST_OPENING(AttrDungeonFight, kAttrDungeonStages, "OnBtnEnterAttrDungeon", "OnBtnAttrDungeonEnter");

// The land war of a guild that holds a land and has fought a war, and the guild windows of a player without a guild.
constexpr auto kLandWarOwnBattles = Way(kLandWar, "btnBattleLog", "trBtnGuild", "goBtnView");
KEST_OPENING(LandWarDefenders, kLandWar, "trSpotRoot/6", "Popup_LandWar_Spot/btnDefense");
KEST_OPENING(LandWarBattles, kLandWarOwnBattles);
KEST_OPENING(LandWarReplay, kLandWarOwnBattles, "OnBtnPlayBattle");
// Attacks run only in a battle round, which is the afternoon's (UTC). The night's ready round comes first, so that no
// attack of an earlier round still runs; at 14:20 the neighbours' first attack falls on her own land, and the land it
// leads to is free for hers. The lobby's new-day refresh, whose requests hold taps back, passes before the first tap.
// Each declaration uses one of the round's.
constexpr auto kBattleRound = Way("clock 02:00", "clock 14:20", "step 2");
constexpr auto kLandWarInBattle = Way(kBattleRound, kLandWar, "wait LandWar_Main/btnMyGuildSpot");
constexpr auto kLandWarDeclared = Way(kLandWarInBattle, "trSpotRoot/2", "Popup_LandWar_Spot/btnDeclareWar");
constexpr auto kLandWarAttack = Way(kLandWarDeclared, "wait LandWar_Main/btnAttack", "trSpotRoot/2");
KEST_FIRST_OPENING(LandWarAttack, kLandWarAttack, "Popup_LandWar_Spot/btnAttack");
KEST_FIRST_OPENING(LandWarFight, kLandWarAttack, "Popup_LandWar_Spot/btnAttack", "OnBtnAtk");
// The leader may not leave: she makes a mate sub-leader, hands the guild over and leaves. The list's last mate is a
// plain member once the list has settled. The notice that she has left fades before the last tap.
constexpr auto kMateInfo = Way(kGuildMembers, "step 3", "m_ScvMember/Com_Icon_User");
constexpr auto kHandedOver = Way(kMateInfo, "OnBtnAddSubLeader", "OnBtnLeader", "Com_Msg_YesNo/Ok");
constexpr auto kGuildLeft = Way(kHandedOver, "PopUp_GuildMemberInfo/Close", "OnBtnLeave", "Com_Msg_YesNo/Ok");
constexpr auto kNoGuild = Way(kGuildLeft, kGuildHall, "step 3");
KEST_FIRST_OPENING(GuildFound, kNoGuild, "OnBtnCreate");
KEST_FIRST_OPENING(GuildToJoin, kNoGuild, "OnBtnGuildApply");

// Fights and rewards that spend a ticket or a job. The defence war's one ticket goes on its set of companions, and
// its first fight follows on the map.
KEST_FIRST_OPENING(DefenseFight, kDefense, "OnClickSpot(1)", "Listed0", "Listed1", "Listed2", "Listed3", "Listed4",
                   "Listed5", "Listed6", "Confirm", "Com_Msg_YesNo/Ok", "Fight", "OnBtnAutoSetting", "Confirm");
KEST_FIRST_OPENING(PartyRaidAlone, kPartyRaid, "Start", "OnBtnAutoSetting", "Solo", "Com_Msg_YesNo/Ok");
// The neighbours fill the room and the fight starts; its result comes when it ends.
KEST_FIRST_OPENING(PartyRaidResult, kPartyRaid, "Start", "OnBtnAutoSetting", "Party", "wait PartyRaidBattle_Main",
                   "wait PopUp_PartyRaid_Result");
// The hunt's level-up stands in front of its chest only the first time.
KEST_FIRST_OPENING(HuntSales, kHunt, "Chest", "Char_Levelup/Ok", "OnClickDetail");
// The daughter alone against a party of six loses: her five friends leave the party first.
KEST_FIRST_OPENING(ArenaPowerUp, kArenaParty, "m_trAllySlotRoot/Slot1", "m_trAllySlotRoot/Slot2",
                   "m_trAllySlotRoot/Slot3", "m_trAllySlotRoot/Slot4", "m_trAllySlotRoot/Slot5", "Attack",
                   "Com_Msg_YesNo/Ok", "step 2", "Skip", "Upgrade");
// The demo joins the arena at the foot of its ladder, where the neighbours above her are the weakest, and beats the
// one at the top of her list, taking her rank.
KEST_FIRST_OPENING(ArenaRankChange, kHub, "ladder foot", "dice 1", "Pvp/Open", "OnBtnBattleStart", "Attack", "step 2",
                   "Skip", "wait Pvp_Rank_Effect");
// Someone wears a buff once the fight shows one over a fighter; not every roll of the fight gives one in time, and
// seed 1 does in each of the line's fights.
KEST_OPENING(FightBuffDetail, kArenaParty, "dice 1", "Attack", "wait Com_Icon_Buff", "BuffButton",
             "PopUp_BuffState_Info/Com_Icon_Buff");
// A ticket of half an hour ends the demo's job under way, the last one short of the next part-time level.
KEST_FIRST_OPENING(PartTimeReward, kPartTimeJobs, "Location1", "OnBtnTicket", "Use");
KEST_FIRST_OPENING(PartTimeLevelUp, kPartTimeJobs, "Location1", "OnBtnTicket", "Use", "PopUp_Alba_GetReward/Ok");

// Windows of the heroes, the bag, the shops and the stories that only the right hero, item or story opens.
// Only one hero of the demo has the stars to awaken: the fire sword-hero filter leaves that hero alone in the list. The
// result comes by itself after the awakening's show, as a fight's result does, so it is timed from its arrival: the
// show's frames are the awakening window's own.
KEST_FIRST_OPENING(AwakenResult, kHeroes, "OnBtnFilterBy", "Fire", "SwordMan", "OnBtnClose",
                   "Completed/CharCollection_Icon", "Awaken", "tap BtnAwaken", "wait PopUp_AwakenResult");

// A hero's story that brings a new outfit shows it once its rewards are taken.
KEST_FIRST_OPENING(NewOutfit, kStories, "OnBtnCharStory", "CharGroup1", "BtnPlay", "OnBtn_Skip", "Com_Msg_YesNo/Ok",
                   "OnBtnConfirm");

// The demo's jam buns, a part stack, are the goods a tap can tell by their count that compose on.
KEST_OPENING(GoodsCompose, kBagGoods, "18", "OnBtnCompose");
KEST_OPENING(GoodsComposeAll, kBagGoods, "18", "OnBtnCompose", "OnBtnComposeAll");

// Rare pieces are better than the plain weapon that a hero of the demo wears, so breaking them down is warned of.
KEST_OPENING(DismantleWarning, kDismantle, "OnBtnGradeDieCast", "OnBtnDieCastGrade(4)", "OnBtnStartDieCast");

// Points are bought only with the premium pass, which the local store hands over free.
KEST_FIRST_OPENING(PassPointExchange, kBanners, "BattlePass", "OnClickBuy", "BuyPremium", "Confirm", "OnBtnOk",
                   "OnClickExchange");

KEST_OPENING(SummonHeroInfo, kSummon, "ArrowRight", "ArrowRight", "ArrowRight", "OnBtnDetail");

// Only the festival's second chapter speaks, and its voices are fetched on asking: two stages won and the first
// chapter read open it. Each first win offers to read the chapter it opened, and "Read it now?" plays it.
KEST_EVENT_FIRST_OPENING(StoryVoices, kEventDungeonStages, "Step1/Enter", "OnBtnEventDungeonEnter", "OnBtnOk",
                         "OnBtnOK", "OnBtn_Skip", "Com_Msg_YesNo/Ok", "OnBtnConfirm", "OnBtnClose", "Step2/Enter",
                         "OnBtnEventDungeonEnter", "OnBtnOk", "OnBtnOK");

// The running guild raid and the picnic under way. Setting either out costs the guild its points and changes its
// screen, so each of these opens one on the way and is measured once. The skip of a raid fight waits a few seconds.
KEST_FIRST_OPENING(GuildRaidParty, kRunningRaid, "OnBtnTryGuildRaid");
KEST_FIRST_OPENING(GuildRaidFight, kRaidFight);
KEST_FIRST_OPENING(GuildRaidFightResult, kRaidFightSkipped);
KEST_FIRST_OPENING(GuildRaidRanking, kRaidFightSkipped, "Popup_GuildRaidResult/OK", "BtnRaidState");
KEST_FIRST_OPENING(GuildPicnicPlay, kGuildPicnics, "OnBtnOpenPicnic", "OnBtnOpen", "Com_Msg_YesNo/Ok");
// The demo guild's last picnic fell short of its goal; its results stay.
KEST_OPENING(GuildPicnicResults, kGuildPicnics, "OnBtnResult");

// Windows that only a lucky roll opens. "dice SEED" has the local server roll from that seed on, just before the tap
// that rolls: should the tables change what it rolls, the line fails rather than reach another window.
// Seed 1: breaking down the rare pieces also gives gear. Its popup comes by itself once the breaking's show is over.
KEST_FIRST_OPENING(DismantleGreatSuccess, kDismantle, "OnBtnGradeDieCast", "OnBtnDieCastGrade(4)", "OnBtnStartDieCast",
                   "dice 1", "Popup_Msg_YesNoToggle/Ok", "step 0.1", "wait Popup_Diecast_GreatSuccess");
// Seed 8: ten summons bring a whole hero that the demo has not met, who comes once the gem is open.
KEST_FIRST_OPENING(SummonNewHero, kSummon, "ArrowLeft", "ArrowLeft", "BtnPickRight/BtnPick", "dice 8", "Buy",
                   "OnBtnAutoOpenGem", "wait GetChar");

// Growing up comes with the level-up onto 20: the demo, past it, is set one point short of it and logs in again,
// having first taken the hunt's chest so that the next holds only a couple of minutes.
KEST_FIRST_OPENING(GrowUp, kHunt, "Chest", "level 20", kHunt, "step 120", "Chest", "step 4", "Char_Levelup/Ok",
                   "wait m_goAge13");
// The level-up onto 15 opens the trial tower, which the popup after the level-up's notice tells, in the same way.
KEST_FIRST_OPENING(LevelOpenings, kHunt, "Chest", "level 15", kHunt, "step 120", "Chest", "step 4", "Char_Levelup/Ok",
                   "wait PopUp_LevelOpenings");

// The list of servers, from the title.
void ServerList(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("kest-bench-" + std::to_string(getpid()));
  Driver({.dataFolder = folder, .demo = true}).Login();
  {
    Display display({.headless = true});
    Driver driver({.dataFolder = folder, .demo = true});
    driver.Launch();
    // The title's news covers the button until it is dismissed.
    driver.Tap("Platform_Dialog/Confirm");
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
  bench::StartOnTheBenchDay();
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
