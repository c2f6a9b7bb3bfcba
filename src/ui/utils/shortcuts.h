#pragma once

#include <functional>

#include "tables/catalogue/kinds.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

// Jumps to the features' screens, defined in app/shortcuts.cpp.
namespace kest::KeUIUtils {

// Whether this build has the screen. When it does not, a line message says so, and the caller stays where it is.
bool RequireScreen(std::string_view path);
// The same, without a word to the player.
bool HasScreen(std::string_view path);

// What `id` names depends on the type. False only when an event's shortcut finds no such event running.
bool GoShortcut(ShortCutType type, int id = 0);
// Above the current window, without leaving the game state.
void OpenDiamondShop();
// The popup that says where to get an item.
void OpenShortcut(ItemMethodType type, int itemId = 0);

// Presents a newly obtained character, or a sub-character's second outfit.
void GetCharPrefab(int charId, bool ignoreTalk = false, EUIOpenType layer = EUIOpenType::Body,
                   EUIWindowOption options = EUIWindowOption::None);
void GetAdultCharPrefab(int charId, int charShowId, bool ignoreTalk = false, EUIOpenType layer = EUIOpenType::Body,
                        EUIWindowOption options = EUIWindowOption::None);

// Shows the pending offer and runs `action` when it closes; at once when there is none.
void ShowTriggerShop(std::function<void()> action = {});

}  // namespace kest::KeUIUtils
