/*
 * Reads the command line, then runs the game, or a preview of one template, in a window. Parsing
 * comes first because it sets the data folder, which the folder lock and the log file then use. A
 * std::exception thrown during the run ends as a message on the error stream and a failing exit
 * code.
 */
#include <cstdlib>
#include <iostream>

#include "app/boot.h"
#include "app/preview.h"
#include "engine/async/main_loop.h"
#include "engine/audio/mixer.h"
#include "engine/base/crash_report.h"
#include "engine/base/log.h"
#include "engine/input/desktop.h"
#include "engine/io/files.h"
#include "engine/io/folder_lock.h"
#include "engine/render/display.h"
#include "engine/render/program_store.h"

namespace {

constexpr const char* kUsage =
    "usage: kest [--data DIR] [--config FILE] [--set Key=Value]... [--show TEMPLATE] [--help]\n"
    "  --data    where to keep the player's files\n"
    "  --config  takes the build settings that FILE names, as in resources/settings.json\n"
    "  --set     overrides one build setting\n"
    "  --show    shows one template as authored, in place of the game\n";
constexpr int kBadUsage = 2;
// The whole log of the last run, in the data folder.
constexpr const char* kLogFile = "kest.log";

struct Options {
  std::vector<std::string> settings;
  std::filesystem::path config;
  std::string shown;
};

// Takes the arguments two at a time: `--set A=1 --show X` leaves an empty span after two rounds
// and the options are returned. An unknown name, or a last word without its value, gives nullopt.
std::optional<Options> ReadOptions(std::span<char*> arguments) {
  Options options;
  for (; arguments.size() >= 2; arguments = arguments.subspan(2)) {
    const std::string_view name = arguments[0];
    if (name == "--data") {
      // Takes effect at once, before the remaining arguments are known to be good.
      kest::SetDataFolder(arguments[1]);
    } else if (name == "--config") {
      options.config = arguments[1];
    } else if (name == "--set") {
      options.settings.emplace_back(arguments[1]);
    } else if (name == "--show") {
      options.shown = arguments[1];
    } else {
      return std::nullopt;
    }
  }
  return arguments.empty() ? std::optional(options) : std::nullopt;
}

void Play(const Options& options) {
  using namespace kest;
  // Compiled shaders are kept where what can be made again is kept; the driver's go there too (Display).
  ProgramStore::KeepIn(CacheFolder() / "programs");
  Display display;
  // The scene goes before the window that its textures live in, even when something throws.
  CompositeDisposable untilExit;
  untilExit.Add(Disposable(&MainLoop::Shutdown));
  // A missing audio device does not stop the game; closing is registered only for a device that
  // opened.
  if (Mixer::OpenDevice()) untilExit.Add(Disposable(&Mixer::CloseDevice));
  if (options.shown.empty()) {
    BootGame(options.settings, options.config);
  } else {
    Preview::MountContent();
    Preview::Show(options.shown, Preview::CreateStage());
  }
  RunInWindow(display);
}

}  // namespace

bool AsksForHelp(std::span<char*> arguments) {
  return std::ranges::any_of(arguments, [](std::string_view word) { return word == "--help" || word == "-h"; });
}

int main(int argc, char** argv) {
  // Asked before the pairs are parsed, so `--data DIR --help`, an odd number of words, still
  // prints the usage as a success.
  if (AsksForHelp({argv + 1, argv + argc})) {
    std::cout << kUsage;
    return EXIT_SUCCESS;
  }
  const std::optional<Options> options = ReadOptions({argv + 1, argv + argc});
  if (!options) {
    std::cerr << kUsage;
    return kBadUsage;
  }
  kest::CrashReport::Install();
  try {
    // Held until Play has returned, and taken before the log in the same folder is opened.
    const kest::FolderLock lock(kest::DataFolder());
    const std::filesystem::path log = kest::DataFolder() / kLogFile;
    if (!kest::LogToFile(log.native())) std::cerr << "kest: cannot write " << log << "; logging here instead\n";
    Play(*options);
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::cerr << "kest: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
