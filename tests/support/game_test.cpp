#include "support/game_test.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/game_lifecycle_manager.h"
#include "engine/async/clock.h"
#include "engine/io/files.h"
#include "engine/resources/content.h"
#include "engine/resources/named_content.h"
#include "engine/text/strings.h"
#include "protocol/core/character.h"
#include "protocol/core/login.h"
#include "tables/client/store/table_stream.h"
#include "tables/shared_rows.h"
#include "tools/driver/game.h"

namespace kest::test {

std::vector<std::filesystem::path> DownloadFolders() {
  const std::filesystem::path tables = KeTableStreamWriter::GetPath().lexically_relative(DataFolder());
  return {std::filesystem::path(Content::kBundleFolder), *tables.begin()};
}

namespace {

void PlaceDownloads(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::filesystem::copy_options how) {
  for (const std::filesystem::path& folder : DownloadFolders()) {
    if (!std::filesystem::exists(from / folder)) continue;
    // Written over in place, a file linked from elsewhere would change there too.
    std::filesystem::remove_all(to / folder);
    std::filesystem::create_directories(to / folder);
    std::filesystem::copy(from / folder, to / folder, how | std::filesystem::copy_options::recursive);
  }
}

}  // namespace

void CopyDownloads(const std::filesystem::path& from, const std::filesystem::path& to) {
  PlaceDownloads(from, to, std::filesystem::copy_options::none);
}

// A link costs a directory entry where a copy costs a new file, and the game never writes in a downloaded file: it
// writes a new one in its place. Links serve only on the same disk.
void LinkDownloads(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const auto how : {std::filesystem::copy_options::create_hard_links, std::filesystem::copy_options::none}) {
    try {
      PlaceDownloads(from, to, how);
      return;
    } catch (const std::filesystem::filesystem_error&) {
      // Half a copy would be fetched again file by file; none is the plainer start.
      std::error_code ignored;
      for (const std::filesystem::path& folder : DownloadFolders()) std::filesystem::remove_all(to / folder, ignored);
    }
  }
}

std::filesystem::path KeptDownloads() {
  const char* folder = std::getenv("KEST_KEPT_DOWNLOADS");
  return folder ? folder : "";
}

GameTest::GameTest(DriverOptions options, Device device) : UiTest(std::move(options)) {
  // Each test starts the game and its server afresh on the same tables and bundles; parsing them once is enough for
  // the process.
  [[clang::no_destroy]] static const Disposable sharingTables = ShareParsedTables();
  [[clang::no_destroy]] static const Disposable keepingParses = Resources::KeepParsesOfContent();
  Server().game.SeedDice(kDiceSeed);
  const std::filesystem::path kept = KeptDownloads();
  if (device == Device::Fresh || kept.empty() || !std::filesystem::exists(kept)) return;
  LinkDownloads(kept, DataFolder());
}

Disposable GameTest::EditAtLogin(std::function<void(server::Call&)> edit) {
  return Hooks().Add(UserLoginReq::kName, [this, edit = std::move(edit)](const server::Hooks::Proceed& proceed) {
    Server().game.Edit(edit);
    return proceed();
  });
}

void GameTest::LoginWith(const std::function<void(server::Call&)>& edit) {
  const Disposable hook = EditAtLogin(edit);
  Login();
  hook.Dispose();
}

void GameTest::WaitForAnswers() { WaitUntil(AreRequestsAnswered, "the answers to the client's requests"); }
void GameTest::WaitForRows() {
  WaitUntil([] { return !AreRowsFadingIn(); }, "the rows to fade in");
}

void GameTest::Edit(const std::function<void(server::Call&)>& edit) {
  WaitForAnswers();
  Server().game.Edit(edit);
}

void GameTest::Linger(double seconds) {
  Step(seconds);
  WaitForAnswers();
}

void GameTest::WaitForText(std::string_view part) {
  WaitUntil([&] { return Contains(Join(Texts(), "\n"), part); }, part);
}

int GameTest::WaitForAttributeLines(const CharParamProto& before, const CharParamProto& after) {
  using Stat = float CharParamProto::*;
  constexpr std::pair<Stat, const char*> kAttributes[] = {{&CharParamProto::str, "Strength"},
                                                          {&CharParamProto::dex, "Agility"},
                                                          {&CharParamProto::wis, "Wisdom"},
                                                          {&CharParamProto::vit, "Vitality"}};
  int moved = 0;
  for (const auto& [stat, name] : kAttributes) {
    const long delta = std::lround(after.*stat - before.*stat);
    if (delta == 0) continue;
    ++moved;
    WaitForText(std::string(name) + (delta > 0 ? " +" : " ") + std::to_string(delta));
  }
  return moved;
}

void GameTest::Restart() {
  KeGameLifecycleManager::QuitGame();
  Frame();
  Login();
}

void GameTest::PassTime(double seconds) {
  constexpr double kPlayedSeconds = 5;
  const double skipped = std::max(seconds - kPlayedSeconds, 0.0);
  Clock::SetUtcSeconds(Clock::UtcSeconds() + skipped);
  Step(seconds - skipped);
}

}  // namespace kest::test
