// Steps that several battle modes share.
#pragma once

#include <string_view>

#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/scene/object.h"
#include "protocol/fwd.h"

namespace kest {

class KeUIBattle;
class KeUIWindow;
enum class EVIPType;

// Puts a mode's battle window in the place of the party setting that asked for the fight, above the window that the
// party setting was opened from, and hands it the record and what that window does after the fight (the setting's
// OnEnd). Null when the template is missing.
Handle<KeUIBattle> OpenModeBattle(Handle<KeUIWindow> partySetting, std::string_view path, Ref<BattleStartProto> record);
template <class Window>
Handle<Window> OpenModeBattle(Handle<KeUIWindow> partySetting, std::string_view path, Ref<BattleStartProto> record) {
  return OpenModeBattle(partySetting, path, std::move(record)).template As<Window>();
}

// Whether the player's VIP level allows that kind of skip. When it does not, says which level would.
bool CheckSkipAllowed(EVIPType type);

// Applies the gifts of a new age, and announces a new level or else just stores the experience. `levelGifts` have been
// applied.
void SettleLevels(const List<Ref<LevelChangeBaseProto>>& levelChanges, Ref<KeUserDataChangeset> levelGifts,
                  const List<Ref<ItemChangeBaseProto>>& ageGifts);

}  // namespace kest
