// The ways into a fight against the boss of a hunt stage.
#pragma once

#include "ui/window/window.h"

namespace kest {

// Opens the party setting for the boss of `huntId` above `opener`. A player without sub-characters fights at once, with
// the main character, in a battle above `battleParent`: the opener's own parent, as the party setting's battle replaces
// it.
void CheckBossParty(KeUIWindowRef opener, KeUIWindowRef battleParent, int huntId);

// Asks for the fight, applies what it brings, and replaces the party setting with the battle. Empty slots are left out.
Task<> StartBossBattleAsync(Handle<KeUIWindow> partySetting, int huntId, List<int> slots);

}  // namespace kest
