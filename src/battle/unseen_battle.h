#pragma once

#include "engine/base/ref.h"
#include "engine/scene/object.h"
#include "protocol/fwd.h"

namespace kest {

class KeUIWindow;
class KeUserDataChangeset;

// The server settles a fight as it starts, so a game that ends before its result shows would leave the player never
// knowing how it went. The device keeps the outcome of the fight in play until its result is shown, and the next
// login tells it.
namespace KeUnseenBattle {

// At the start of a fight that counts, with what it paid, and the level it raised her to (0 for none) with its gifts.
void Keep(const Ref<BattleStartProto>& record, const Ref<KeUserDataChangeset>& gains, int newLevel = 0,
          const Ref<KeUserDataChangeset>& levelGifts = nullptr);
// Its result is on the screen.
void Seen();
// Once the lobby is up after a login: the outcome of the last fight, above the lobby, if its result never showed.
void TellIfAny(Handle<KeUIWindow> lobby);

}  // namespace KeUnseenBattle
}  // namespace kest
