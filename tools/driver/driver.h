#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/node.h"

namespace kest {

struct InputEvent;
enum class Key;
namespace server {
class LocalServer;
}

class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DriverOptions {
  // When empty: a folder that is removed afterwards, and a local server of the driver's own.
  std::filesystem::path dataFolder;
  std::string entryMetaUrl;
  bool demo = false;
  // Build settings, each as "Key=Value".
  std::vector<std::string> settings;
  bool realTime = false;
  // Frames and input come from a window, as they do for a player, in real time. SDL's offscreen driver keeps it unseen.
  bool inWindow = false;
};

// Plays the client without a display, through real input. A command that fails throws DriverError.
//
// A `name` is a node's name ("(Clone)" aside), the end of its path ("Mail_Main/Close"; steps may be skipped), a click
// handler ("OnBtnTab" or "OnBtnTab(2)"), or a text as it is shown. Of several, the topmost visible one counts.
class Driver {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60;
  // How long a wait lasts, in the game's time; frames spent waiting for a server or a worker do not count, up to
  // kLongestRealWait of the wall clock, so that a loaded machine does not make a slow answer look like a stuck game.
  static constexpr double kPatience = 30;
  static constexpr double kLongestRealWait = 120;

  explicit Driver(DriverOptions options = {});
  // Shuts the main loop down.
  virtual ~Driver();

  // Starts the game, as `kest` does. Without it the stage is empty, and every packed asset is at hand.
  void Launch();
  // Launches if need be, and takes an existing account to the lobby.
  void Login();
  // The driver's own server (server/host/local_server.h). It starts at the first call, so hooks can precede the launch.
  server::LocalServer& Server();
  // Runs one line of kest-drive's language.
  void Execute(std::string_view line, std::ostream& output);

  // Waits for it to be there and uncovered, scrolling to it if need be. Like every press but PressBack, TryTapAtOnce,
  // the monkey's and the bare pointer's, a tap first waits until the game would take it (TakesPresses).
  void Tap(std::string_view name);
  // Only if it is there and uncovered right now, once the game takes presses.
  bool TryTap(std::string_view name);
  // The same without waiting for the game to take presses: for a tap that comes just as the game sets out to wait.
  bool TryTapAtOnce(std::string_view name);
  // The first of these that TryTap would tap, looking at the screen once.
  bool TryTapAny(std::initializer_list<std::string_view> names);
  void Hold(std::string_view name, double seconds);
  // In canvas units, y up.
  void Drag(std::string_view name, Vec2 distance);
  void Wheel(std::string_view name, float notches);
  // Into the field that has the keyboard. '\n' is Return and '\b' Backspace.
  void Type(std::string_view text);
  // Once the game takes input again.
  void Back();
  // At once, whether or not the game takes it.
  void PressBack();
  // Random input; it stops at a text that does not fit, as a player would see it cut.
  void Monkey(int count, unsigned seed);
  // One of the controls under `root` that a press would reach, picked by `seed`, once the game takes presses. False
  // when there is none.
  bool TryTapControlIn(Handle<Node> root, unsigned seed);
  // The local server rolls its own dice from this seed on, so that the same taps meet the same chances.
  void SeedDice(std::string_view seed);
  // The account on the local server goes to one experience point short of this level, and the client logs in again.
  void SetLevelShortOf(std::string_view level);
  // The account on the local server joins the arena's ladder at its foot, below every neighbour, before her first visit
  // would place her by her strength.
  void JoinArenaAtTheFoot();

  // The pointer by itself, in screen space. Each takes a frame.
  void PointerDown(Vec2 position);
  void PointerMove(Vec2 position);
  void PointerUp();
  // Runs frames until the event has been handled.
  void Send(const InputEvent& event);
  // For a press of the bare pointer that means to land as a tap does.
  void AwaitPresses();

  void Frame();
  // A frame in its two parts, so that a measure of the client can leave out the local server's turn.
  void ClientFrame();
  void ServerTurn();
  void Step(double seconds);
  Handle<Node> Wait(std::string_view name, double patience = kPatience);
  void WaitUntil(const std::function<bool()>& holds, std::string_view what = "the condition",
                 double patience = kPatience);

  // Puts a template on the screen as authored, in place of the last one shown.
  Handle<Node> Show(std::string_view path);
  // The full-screen canvas that Show uses.
  Handle<Node> Stage();

  // Null when nothing of that name is visible.
  Handle<Node> Visible(std::string_view name);
  // The centre of the visible node, in screen space.
  Vec2 CenterOf(std::string_view name);
  // In drawing order, without tags.
  std::vector<std::string> Texts();
  std::string Tree();
  void Shot(const std::filesystem::path& file);

 private:
  void RefuseCutTexts();
  struct Parts;

  // To the game, or to the window's queue when frames come from a window.
  void Post(const InputEvent& event);
  void PostKey(Key key);
  void Deliver();
  // One frame; false if it ended still waiting for background work.
  bool FrameOwnTime(bool tickServer = true);
  void NoteHold();
  // Once each new second of game time, as the server's own clock would.
  void TickServer();
  // Until what the push server has sent has reached the game's socket and been posted to the main loop, so that a push
  // comes on the same frame however loaded the machine is.
  void AwaitPushes() const;
  // Whether a press now lands where the screen shows it would. Not while a hold of input has begun that the waiting
  // overlay does not cover yet, nor while a new day's refresh is due, nor while a pushed notice's banner pops in:
  // each comes up between a press and its release, and swallows the release. A hold that the overlay shows is left to
  // it: a notice above takes taps, the rest none.
  bool TakesPresses() const;
  Vec2 Reach(std::string_view name);
  void TapAt(Vec2 position);
  void DragFrom(Vec2 position, Vec2 distance);

  std::unique_ptr<Parts> parts_;
};

}  // namespace kest
