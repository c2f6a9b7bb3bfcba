/*
 * Checks a URL, encodes its spaces and hands it to the opener that was set or, without one, to
 * xdg-open in a new process.
 */
#include "engine/io/browser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "engine/base/log.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

[[clang::no_destroy]] std::function<void(const std::string&)> replacement;

// The URL comes from the server, so no shell may see it.
bool LaunchBrowser(std::string url) {
  char program[] = "xdg-open";
  char* const arguments[] = {program, url.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) {
    LogWarning("No browser could be started: xdg-open is missing");
    return false;
  }
  // A child that has ended stays a zombie until it is waited for. The detached thread does that
  // without holding up the caller.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  // Tells that the program started, not that a page was shown.
  return true;
}

}  // namespace

bool IsWebUrl(std::string_view url) {
  const std::string lower = ToLower(url);
  // The letter is unsigned because iscntrl is undefined for negative values, which bytes above 127
  // could have as char.
  return (lower.starts_with("http://") || lower.starts_with("https://")) &&
         std::ranges::none_of(url, [](unsigned char letter) { return std::iscntrl(letter); });
}

bool OpenUrl(const std::string& url) {
  if (!IsWebUrl(url)) {
    LogWarning("Not a web address: " + url);
    return false;
  }
  const std::string encoded = Replace(url, " ", "%20");
  if (!replacement) return LaunchBrowser(encoded);
  replacement(encoded);
  return true;
}

void SetUrlOpener(std::function<void(const std::string& url)> opener) { replacement = std::move(opener); }

}  // namespace kest
