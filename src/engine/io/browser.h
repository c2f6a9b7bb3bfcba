#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kest {

// Whether it is an http or https URL without control characters.
bool IsWebUrl(std::string_view url);

// Shows a page in the player's browser. Anything but an http or https URL is refused with a warning.
bool OpenUrl(const std::string& url);

// Takes the browser's place, where there is no player to show a page to.
void SetUrlOpener(std::function<void(const std::string& url)> opener);

}  // namespace kest
