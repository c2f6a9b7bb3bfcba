/*
 * Reads commands from standard input, one a line, and plays them on a single driver until the
 * input ends or a command fails. The options and the clock are settled first, then the driver is
 * made and lent to the command loop. The exit code tells whether each command passed and no
 * exception was reported on the way.
 */
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "engine/async/set_date.h"
#include "engine/base/errors.h"
#include "engine/text/strings.h"
#include "tools/driver/driver.h"

namespace {

// The game starts with the first command, unless that only wants to look at a template or make a sheet.
bool Drive(kest::Driver& driver) {
  bool started = false;
  for (std::string line; std::getline(std::cin, line);) {
    line = kest::Trim(line);
    if (line.empty() || line.starts_with('#')) continue;
    try {
      const bool needsNoGame = line.starts_with("show ") || line.starts_with("sheet ");
      // The exchange stands first so that it runs for whichever command comes first: after "show
      // X", a following "tap Y" finds started already true and launches nothing.
      if (!std::exchange(started, true) && !needsNoGame) driver.Launch();
      driver.Execute(line, std::cout);
      // Whoever reads through a pipe gets this command's output before the next line is awaited.
      std::cout.flush();
    } catch (const std::exception& error) {
      std::cerr << "kest-drive: " << line << ": " << error.what() << '\n';
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kest::DriverOptions options;
  CLI::App app("Plays Kest without a display, by commands on standard input.");
  app.footer(
      "Commands: tap NAME, type TEXT, back, drag NAME DX DY (y up), wait NAME, step SECONDS, clock HH:MM (UTC, "
      "forwards), dice SEED (the local server's chances), level N (the account one point short of it), login, show "
      "PATH, texts, "
      "tree, shot FILE, monkey COUNT SEED, lobby, sheet FILE COLUMNS FACTOR PICTURE...\nIt plays on a fixed Tuesday, "
      "or on the UTC date in KEST_DATE (\"2028-02-29 23:59\"); with --real-time and no KEST_DATE, on today.");
  app.add_option("--entry-meta-url", options.entryMetaUrl, "Use this server in place of a local one");
  app.add_option("--data", options.dataFolder, "Keep the client's and the local server's files here");
  app.add_flag("--demo", options.demo, "New accounts start far advanced");
  app.add_option("--set", options.settings, "Override a build setting")->type_name("Key=Value");
  app.add_flag("--real-time", options.realTime, "Do not run faster than the clock");
  CLI11_PARSE(app, argc, argv);

  try {
    // The variable counts by being set, so with --real-time it still holds the date.
    if (!options.realTime || std::getenv(kest::Clock::kSetDateVariable)) kest::Clock::HoldToTheSetDate();
    kest::Driver driver(options);
    if (!Drive(driver)) return EXIT_FAILURE;
  } catch (const std::exception& error) {
    std::cerr << "kest-drive: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
  // The driver is already destroyed here, so exceptions reported during its shutdown count too.
  return kest::ReportedExceptionCount() == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
