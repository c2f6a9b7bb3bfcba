#include "tools/driver/driver.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "app/preview.h"
#include "core/game_lifecycle_manager.h"
#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/base/log.h"
#include "engine/input/desktop.h"
#include "engine/input/input.h"
#include "engine/io/browser.h"
#include "engine/io/files.h"
#include "engine/io/folder_lock.h"
#include "engine/io/tcp.h"
#include "engine/render/display.h"
#include "engine/text/strings.h"
#include "engine/widgets/selectable.h"
#include "server/call.h"
#include "server/handlers/arena_state.h"
#include "server/host/local_server.h"
#include "server/server_rules/neighbours.h"
#include "tables/catalogue/character_rows.h"
#include "tools/driver/game.h"
#include "tools/driver/sight.h"

namespace kest {
namespace {

using Kind = InputEvent::Kind;
using Seconds = std::chrono::duration<double>;

constexpr int kDragFrames = 12;
// Long enough for the content to stop with the finger, so that a drag moves it by what it says.
constexpr double kDragRest = 0.4;
// A target that moves less than this in a frame has come to rest; one that never does is tapped after a while.
constexpr float kRestingDistance = 0.5f;
constexpr double kLongestEntrance = 1;
// Of the wall clock. A push is a few bytes on this host: longer means a connection that nobody reads.
constexpr auto kLongestPushWait = std::chrono::seconds(1);
constexpr auto kPushPoll = std::chrono::microseconds(100);

constexpr int kMonkeyBackPercent = 8;
constexpr int kMonkeyDragPercent = 15;
constexpr float kMonkeyDragReach = 400;
// Some taps come before the last one has been answered, and some after everything has come to rest.
constexpr std::array kMonkeyPauses = {0.0, 0.0, 0.1, 0.3, 0.3, 0.3, 0.3, 1.0};
// Or a name that is too long would stay so.
constexpr int kMonkeyErasures = 24;
constexpr std::array kMonkeyWords = {"Pip\n", "Marigold7\n", "\n", "-99999999999999999999\n", "<b>{0} $0 한글\n"};

std::filesystem::path MakeScratchFolder() {
  std::string pattern = std::filesystem::temp_directory_path() / "kest-drive-XXXXXX";
  if (!mkdtemp(pattern.data())) throw DriverError("cannot create " + pattern);
  return pattern;
}

// Frames of one length, which the driver ends itself.
class SteadyFrames : public FrameSource {
 public:
  double BeginFrame() override { return Driver::kFrameSeconds; }
};

std::optional<Sighting> FirstReachable(const std::vector<Sighting>& sightings) {
  const auto found = std::ranges::find_if(sightings, &Sighting::IsReachable);
  return found == sightings.end() ? std::nullopt : std::optional(*found);
}

std::vector<Sighting> ReachableControls() {
  std::vector<Sighting> controls = VisibleNodes();
  std::erase_if(controls, [](const Sighting& each) {
    return !(each.node->Get<Selectable>() || each.node->Get<ClickHandler>()) || !each.IsReachable();
  });
  // A tutorial covers every control, and passes on only a tap inside its ring.
  std::ranges::copy(VisibleNodes("TutorialFocus"), std::back_inserter(controls));
  return controls;
}

// The GL driver leaves memory behind when the video system closes, so the window stays open for the process, as the
// headless display of screenshots does. Nobody sees it, and drawing without a GPU costs by the pixel (a login at the
// canvas's size took four times the CPU), so the canvas is scaled down to a quarter of its width to fit it.
Display& UnseenWindow() {
  constexpr Vec2 kSize = kCanvasSize / 4;
  [[clang::no_destroy]] static Display window(
      {.width = int(kSize.x), .height = int(kSize.y), .videoDriver = "offscreen"});
  return window;
}

}  // namespace

struct Driver::Parts {
  DriverOptions options;
  std::filesystem::path scratch;
  std::optional<FolderLock> lock;
  std::optional<Disposable> preview;
  std::optional<Disposable> game;
  std::optional<server::LocalServer> server;
  // The game second the server was last ticked in.
  std::int64_t lastServerTick = 0;
  // Whether the game held input as the last frame ended, and as the one before it did.
  bool isHoldingInput = false;
  bool wasHoldingInput = false;
  Handle<Node> stage;
  std::optional<WindowFrames> window;
  SteadyFrames steady;
};

Driver::Driver(DriverOptions options) : parts_(std::make_unique<Parts>(std::move(options))) {
  if (parts_->options.dataFolder.empty()) parts_->options.dataFolder = parts_->scratch = MakeScratchFolder();
  parts_->lock.emplace(parts_->options.dataFolder);
  SetDataFolder(parts_->options.dataFolder);
  SetUrlOpener([](const std::string& url) { LogInfo("Opening " + url); });
  // From here on the calendar follows the frames.
  if (!parts_->options.realTime) Clock::SetUtcSeconds(Clock::UtcSeconds());
  if (parts_->options.inWindow) {
    parts_->window.emplace(UnseenWindow());
  }
  parts_->preview = Preview::MountContent();
}

Driver::~Driver() {
  MainLoop::Shutdown();
  parts_->server.reset();
  if (parts_->game) parts_->game->Dispose();
  if (parts_->preview) parts_->preview->Dispose();
  std::error_code ignored;
  if (!parts_->scratch.empty()) std::filesystem::remove_all(parts_->scratch, ignored);
}

void Driver::Launch() {
  if (parts_->game) return;
  // The game must find its assets the way it does for a player.
  if (parts_->preview) std::exchange(parts_->preview, {})->Dispose();
  if (parts_->options.entryMetaUrl.empty()) parts_->options.entryMetaUrl = Server().Url();
  parts_->game = LaunchGame(parts_->options);
  Frame();
}

void Driver::Login() {
  Launch();
  LogIn(*this);
}

server::LocalServer& Driver::Server() {
  const DriverOptions& options = parts_->options;
  if (parts_->server) return *parts_->server;
  // On frame time the server's neighbours speak at the same moments of the game however slowly the frames run.
  return parts_->server.emplace(server::ServerOptions{
      .dataFolder = options.dataFolder / "server", .demo = options.demo, .ticksOnItsOwn = options.realTime});
}

void Driver::SeedDice(std::string_view seed) {
  const std::optional<std::uint64_t> number = ParseUInt64(seed);
  if (!number) throw DriverError(fmt::format("{} is no seed", seed));
  if (!parts_->server) throw DriverError("only the driver's own server has dice to seed");
  parts_->server->game.SeedDice(*number);
}

void Driver::SetLevelShortOf(std::string_view level) {
  const std::optional<int> next = ParseInt(level);
  if (!next || *next < 2) throw DriverError(fmt::format("{} is no level to reach", level));
  if (!parts_->server) throw DriverError("only the driver's own server keeps the account");
  parts_->server->game.Edit([&](server::Call& call) {
    const auto row = call.tables.UserLv()[*next - 1];
    if (!row || !call.tables.UserLv()[*next]) throw DriverError(fmt::format("there is no level {}", *next));
    call.user.lv = *next - 1;
    call.user.exp = row->Exp - 1;
  });
  // The client reads the account at its login.
  KeGameLifecycleManager::QuitGame();
  Wait("OnBtnGameStart");
  Login();
}

void Driver::JoinArenaAtTheFoot() {
  if (!parts_->server) throw DriverError("only the driver's own server keeps the account");
  parts_->server->game.Edit([](server::Call& call) {
    auto& arena = call.State<server::ArenaState>();
    if (!arena.ladder.empty()) throw DriverError("she is on the arena's ladder already");
    // The neighbours keep the order of their strength, as the arena ranks them.
    std::vector<std::pair<std::int64_t, std::int64_t>> strengths;
    for (const auto& neighbour : *server::SharedNeighbours(call))
      strengths.emplace_back(neighbour.battle_point, neighbour.user_idx);
    std::ranges::sort(strengths, std::ranges::greater{});
    for (const auto& [battlePoint, idx] : strengths) arena.ladder.push_back(idx);
    arena.ladder.push_back(call.user.user_idx);
  });
}

void Driver::TickServer() {
  if (!parts_->server || parts_->options.realTime) return;
  const auto second = static_cast<std::int64_t>(std::floor(Clock::UtcSeconds()));
  if (second == parts_->lastServerTick) return;
  parts_->lastServerTick = second;
  parts_->server->game.Tick();
}

void Driver::AwaitPushes() const {
  if (!parts_->server || parts_->options.realTime) return;
  const auto limit = std::chrono::steady_clock::now() + kLongestPushWait;
  while (parts_->server->channel.HasPushesInFlight() || TcpSocket::HasUnheardBytes()) {
    if (std::chrono::steady_clock::now() > limit) return;
    std::this_thread::sleep_for(kPushPoll);
  }
}

void Driver::Frame() { FrameOwnTime(); }
void Driver::ClientFrame() { FrameOwnTime(/*tickServer=*/false); }
void Driver::ServerTurn() { TickServer(); }

bool Driver::FrameOwnTime(bool tickServer) {
  const auto start = std::chrono::steady_clock::now();
  if (parts_->window) {
    MainLoop::RunFrame(*parts_->window);
    NoteHold();
    if (tickServer) TickServer();
    return !MainLoop::HasBackgroundWork();
  }
  MainLoop::RunFrame(parts_->steady);
  NoteHold();
  if (tickServer) TickServer();
  AwaitPushes();
  const auto end = start + Seconds(kFrameSeconds);
  if (parts_->options.realTime) {
    std::this_thread::sleep_until(end);
    return true;
  }
  // Or a request would time out before the server has had a moment to answer it.
  const Seconds left = end - std::chrono::steady_clock::now();
  if (MainLoop::HasBackgroundWork()) MainLoop::WaitForBackgroundWork(std::max(left.count(), 0.0));
  return !MainLoop::HasBackgroundWork();
}

void Driver::NoteHold() { parts_->wasHoldingInput = std::exchange(parts_->isHoldingInput, IsHoldingInput()); }

bool Driver::TakesPresses() const {
  // Held as two frames ended, the hold has met the overlay's late update in between.
  return (!IsHoldingInput() || parts_->wasHoldingInput) && !IsDayRefreshDue() && !IsPoppingIn();
}

void Driver::AwaitPresses() {
  WaitUntil([this] { return TakesPresses(); }, "the game to take presses");
}

void Driver::Step(double seconds) {
  for (auto frames = std::max(std::llround(seconds / kFrameSeconds), 1LL); frames > 0; --frames) Frame();
}

void Driver::WaitUntil(const std::function<bool()>& holds, std::string_view what, double patience) {
  // The wall clock counts only the frames that waited on a worker or the server: however slowly a loaded machine
  // draws the others, they are the game's time.
  Seconds stalled{0};
  for (double waited = 0; !holds();) {
    if (waited > patience || stalled.count() > std::max(patience, kLongestRealWait))
      throw DriverError(fmt::format("gave up waiting for {}", what));
    const auto start = std::chrono::steady_clock::now();
    if (FrameOwnTime()) {
      waited += kFrameSeconds;
    } else {
      stalled += std::chrono::steady_clock::now() - start;
    }
  }
}

Handle<Node> Driver::Visible(std::string_view name) {
  const std::vector<Sighting> found = VisibleNodes(name);
  return found.empty() ? nullptr : found.front().node;
}

bool Driver::TryTap(std::string_view name) {
  AwaitPresses();
  return TryTapAtOnce(name);
}

bool Driver::TryTapAtOnce(std::string_view name) {
  const std::optional<Sighting> target = FirstReachable(VisibleNodes(name));
  if (target) TapAt(target->ScreenCenter());
  return target.has_value();
}

bool Driver::TryTapAny(std::initializer_list<std::string_view> names) {
  AwaitPresses();
  const std::vector<Sighting> seen = VisibleNodes(std::span(names.begin(), names.size()));
  for (const std::string_view name : names) {
    if (const std::optional<Sighting> target = FirstReachable(Named(seen, name))) {
      TapAt(target->ScreenCenter());
      return true;
    }
  }
  return false;
}

Handle<Node> Driver::Wait(std::string_view name, double patience) {
  WaitUntil([&] { return static_cast<bool>(Visible(name)); }, fmt::format("\"{}\"", name), patience);
  return Visible(name);
}

Vec2 Driver::CenterOf(std::string_view name) {
  Wait(name);
  return VisibleNodes(name).front().ScreenCenter();
}

Vec2 Driver::Reach(std::string_view name) {
  std::optional<Vec2> center;
  double moving = 0;
  const auto isReady = [&] {
    const std::vector<Sighting> found = VisibleNodes(name);
    const std::optional<Sighting> target = FirstReachable(found);
    if (!target) ScrollTo(name);
    const std::optional<Vec2> before = std::exchange(center, std::nullopt);
    if (target) center = target->ScreenCenter();
    if (!before || !center) return false;
    const bool isResting =
        (*center - *before).Length() < kRestingDistance || (moving += kFrameSeconds) > kLongestEntrance;
    return isResting && TakesPresses();
  };
  try {
    WaitUntil(isReady);
  } catch (const DriverError&) {
    if (!Visible(name)) throw DriverError(fmt::format("nothing called \"{}\" is visible", name));
    if (FirstReachable(VisibleNodes(name)) && !TakesPresses())
      throw DriverError(fmt::format("the game took no presses while \"{}\" waited for one", name));
    const List<Handle<Node>> hits = Input::HitAll(CenterOf(name));
    throw DriverError(
        fmt::format("\"{}\" is locked, or covered by {}", name, hits.empty() ? "nothing" : hits[0]->Path()));
  }
  return *center;
}

void Driver::Send(const InputEvent& event) {
  Post(event);
  Deliver();
}

void Driver::Post(const InputEvent& event) {
  if (parts_->window) return parts_->window->Push(event);
  Input::Post(event);
}

void Driver::Deliver() {
  while (Input::HasPendingEvents() || (parts_->window && parts_->window->HasPendingEvents())) Frame();
}

void Driver::PostKey(Key key) {
  Post({.kind = Kind::KeyDown, .press = {key}});
  Post({.kind = Kind::KeyUp, .press = {key}});
}

void Driver::PointerDown(Vec2 position) { Send({Kind::Down, position}); }
void Driver::PointerMove(Vec2 position) { Send({Kind::Move, position}); }
void Driver::PointerUp() { Send({Kind::Up, Input::PointerPosition()}); }

void Driver::TapAt(Vec2 position) {
  PointerDown(position);
  PointerUp();
}

void Driver::Tap(std::string_view name) { TapAt(Reach(name)); }

void Driver::Hold(std::string_view name, double seconds) {
  PointerDown(Reach(name));
  Step(seconds);
  PointerUp();
}

void Driver::DragFrom(Vec2 position, Vec2 distance) {
  PointerDown(position);
  for (int frame = 1; frame <= kDragFrames; ++frame) PointerMove(position + distance * frame / kDragFrames);
  Step(kDragRest);
  PointerUp();
}

void Driver::Drag(std::string_view name, Vec2 distance) { DragFrom(Reach(name), distance); }
void Driver::Wheel(std::string_view name, float notches) { Send({Kind::Wheel, Reach(name), {0, notches}}); }

void Driver::Type(std::string_view text) {
  AwaitPresses();
  if (!Input::Focus()) throw DriverError("no field has the keyboard");
  for (const char32_t character : ToUtf32(text)) {
    if (character == U'\n' || character == U'\b') {
      PostKey(character == U'\n' ? Key::Return : Key::Backspace);
    } else {
      Post({.kind = Kind::Text, .text = ToUtf8({&character, 1})});
    }
  }
  Deliver();
}

void Driver::Back() {
  // Like a tap, the key waits until the game would take it: pressed while an answer is awaited, it does nothing.
  WaitUntil([] { return !IsHoldingInput() && !IsDayRefreshDue(); }, "the game to take the back key");
  PressBack();
}

void Driver::PressBack() {
  Send({.kind = Kind::KeyDown, .press = {Key::Escape}});
  Send({.kind = Kind::KeyUp, .press = {Key::Escape}});
}

void Driver::Monkey(int count, unsigned seed) {
  std::mt19937 random(seed);
  const auto signedShare = [&] { return std::uniform_real_distribution<float>(-1, 1)(random); };
  const auto pick = [&](const auto& choices) { return choices[random() % choices.size()]; };
  for (int i = 0; i < count; ++i) {
    const int roll = random() % 100;
    const std::vector<Sighting> controls = ReachableControls();
    // Random input waits for nothing: a key pressed while an answer is awaited is one the game must drop.
    if (roll < kMonkeyBackPercent || IsAskingToQuit()) {
      PressBack();
    } else if (Input::Focus()) {
      PostKey(Key::End);
      Type(std::string(kMonkeyErasures, '\b') + pick(kMonkeyWords));
    } else if (roll < kMonkeyBackPercent + kMonkeyDragPercent || controls.empty()) {
      const Vec2 start = WorldToScreen(Vec2{signedShare(), signedShare()} * kCanvasRect.max);
      DragFrom(start, Vec2{signedShare(), signedShare()} * kMonkeyDragReach);
    } else {
      TapAt(pick(controls).ScreenCenter());
    }
    Step(pick(kMonkeyPauses));
    RefuseCutTexts();
  }
}

void Driver::RefuseCutTexts() {
  if (CutTexts().empty()) return;
  // A list lays its rows out in the frames after they come.
  constexpr double kSettleSeconds = 0.25;
  Step(kSettleSeconds);
  const std::vector<std::string> cut = CutTexts();
  if (!cut.empty()) throw DriverError(fmt::format("a text does not fit: {}", cut.front()));
}

bool Driver::TryTapControlIn(Handle<Node> root, unsigned seed) {
  AwaitPresses();
  std::vector<Sighting> controls = ReachableControls();
  std::erase_if(controls, [&](const Sighting& each) { return !each.node->IsWithin(root); });
  if (controls.empty()) return false;
  TapAt(controls[seed % controls.size()].ScreenCenter());
  return true;
}

Handle<Node> Driver::Stage() {
  if (!parts_->stage) parts_->stage = Preview::CreateStage();
  return parts_->stage;
}

Handle<Node> Driver::Show(std::string_view path) {
  if (!parts_->preview) parts_->preview = Preview::MountContent();
  for (const Handle<Node> child : Stage()->Children()) child->DestroyNow();
  const Handle<Node> shown = Preview::Show(path, Stage());
  // Long enough for lists to fill and for the theme's windows to come in.
  constexpr double kSettleSeconds = 0.25;
  Step(kSettleSeconds);
  return shown;
}

std::vector<std::string> Driver::Texts() { return VisibleTexts(); }
std::string Driver::Tree() { return DescribeVisibleTree(); }
void Driver::Shot(const std::filesystem::path& file) { SavePng(Screenshot(), file); }

}  // namespace kest
