// The ways into a fight against the boss of the stage KeDataManager::m_iBossHuntId.
#pragma once

#include "ui/window/window.h"

namespace kest {

// Opens the party setting above `opener`. A player without sub-characters fights at once, with the main character.
void CheckBossParty(Handle<KeUIWindow> opener);

// Asks for the fight, applies what it brings, and replaces the party setting with the battle. Empty slots are left out.
Task<> StartBossBattleAsync(Handle<KeUIWindow> partySetting, List<int> slots);

}  // namespace kest
