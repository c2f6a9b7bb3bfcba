#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "data/data_manager.h"
#include "protocol/fwd.h"
#include "server/host/local_server.h"
#include "support/ui_test.h"
#include "ui/window/ui_manager.h"

namespace kest::test {

// What a first launch fetches from the server and keeps on the device: the bundles and the tables.
std::vector<std::filesystem::path> DownloadFolders();
// Copies those folders from one data folder to another; a folder missing from the first is skipped.
void CopyDownloads(const std::filesystem::path& from, const std::filesystem::path& to);
// The same as links where the disk allows, else as copies.
void LinkDownloads(const std::filesystem::path& from, const std::filesystem::path& to);
// Where the test runner keeps what a first launch fetched (KEST_KEPT_DOWNLOADS), or empty.
std::filesystem::path KeptDownloads();

// The whole client against a server of its own, which makes a demo account. A test begins with Launch or Login.
class GameTest : public UiTest {
 protected:
  // The server rolls the same dice in every run, so that what it draws, a fight's turns and outcome among them, is
  // what the test met when it was written.
  static constexpr std::uint64_t kDiceSeed = 1;

  // A device that has played before holds what a first launch fetched, when the test runner kept it; the download
  // then only checks those files against the server's lists, and the test spares fetching and unpacking them.
  enum class Device { PlayedBefore, Fresh };
  explicit GameTest(DriverOptions options = {.demo = true}, Device device = Device::PlayedBefore);
  // As the game starts outside tests: the title parses every window's template and draws every text's glyphs ahead.
  static constexpr const char* kPrepareAhead = "PrepareAhead=true";
  // How long a wait for the end of a fight may take, in the game's time: a fight of every turn it may have and, in the
  // hunt, the pause before its next battle. Some take longer than a usual wait.
  static constexpr double kLongestFight = 120;

  static KeUIManager& Ui() { return KeUIManager::Instance(); }
  static KeDataManager& Data() { return KeDataManager::Instance(); }
  server::Hooks& Hooks() { return Server().game.hooks; }

  // While the hook lasts, every login first edits the account on the server.
  Disposable EditAtLogin(std::function<void(server::Call&)> edit);
  // Logs in once, the account edited first.
  void LoginWith(const std::function<void(server::Call&)>& edit);

  // Until the client has no request in hand, such as those a screen sends as it opens.
  void WaitForAnswers();
  // Until every list's rows have faded in.
  void WaitForRows();
  // Edits the account once the client has no request in hand, so that no answer already under way carries the edit
  // or brings back what it replaced. Server().game.Edit edits at once, as while an answer is held.
  void Edit(const std::function<void(server::Call&)>& edit);

  // For what must not happen: the game runs its own while, and then every request that it sent meanwhile is answered,
  // so that one still on its way is counted.
  void Linger(double seconds);

  // Waits for a text on the screen that contains this.
  void WaitForText(std::string_view part);
  // Waits for the line that tells how each of the four attributes moved from one to the other ("Strength +12");
  // the number of those that moved.
  int WaitForAttributeLines(const CharParamProto& before, const CharParamProto& after);
  // A soft restart, and a new login.
  void Restart();
  // A long wait: the clock jumps, and only the last seconds are played, so that what falls due in them meets a running
  // game as it would after every frame of the wait.
  void PassTime(double seconds);
};

}  // namespace kest::test
