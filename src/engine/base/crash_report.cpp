/*
 * Formats the crash text each time metadata changes, so that the signal handler only has to write
 * out a finished buffer. The handler then puts back the action it replaced and raises the signal
 * again.
 */
#include "engine/base/crash_report.h"

#include <unistd.h>

#include <array>
#include <csignal>
#include <map>
#include <string>

namespace kest {
namespace {

[[clang::no_destroy]] std::map<std::string, std::string> metadata;
// Kept ready, since a signal handler may not allocate.
std::array<char, 4096> report;
std::size_t reportLength = 0;
std::array<struct sigaction, NSIG> previousActions;

void OnFatalSignal(int number) {
  [[maybe_unused]] const auto written = write(STDERR_FILENO, report.data(), reportLength);
  // Must come before the raise, which would otherwise lead back into this handler.
  sigaction(number, &previousActions[number], nullptr);
  raise(number);
}

}  // namespace

void CrashReport::SetMetadata(std::string_view name, std::string_view value) {
  metadata[std::string(name)] = value;
  std::string text = "Crash report\n";
  for (const auto& [key, entry] : metadata) text += "  " + key + ": " + entry + '\n';
  // Copies at most the buffer's size and returns the count copied, so longer text is cut off.
  reportLength = text.copy(report.data(), report.size());
}

void CrashReport::Install() {
  struct sigaction action = {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_ONSTACK;
  for (const int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    sigaction(number, &action, &previousActions[number]);
}

}  // namespace kest
