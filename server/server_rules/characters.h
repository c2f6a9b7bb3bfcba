#pragma once

#include "server/call.h"

namespace kest::server {

// In her current job.
Ref<CharProto> MainChar(const Reading& call);
// A sub-character, or the main character in any opened job. FindChar gives null where NeedChar refuses.
Ref<CharProto> FindChar(const Reading& call, int charId);
Ref<CharProto> NeedChar(const Reading& call, int charId);
// The Job row that the main character has reached with that id; 0 for anyone else.
int JobOf(const Reading& call, int charId);

// Away at a part-time job that still runs or waits to be collected.
bool IsAtJob(const Reading& call, int charId);

// Both refuse what the player already has.
Ref<CharProto> AddSubChar(Call& call, int charId);
Ref<CharProto> OpenJob(Call& call, JobType type);

// Takes the piece from whoever wears it, and puts what was in its slot into the bag. Neither makes a change.
void Wear(Call& call, const Ref<CharProto>& wearer, const Ref<EquipProto>& equip);
void TakeOff(Call& call, const Ref<EquipProto>& equip);

// The members in slot order. A party never saved is her and her strongest in the open slots, as her party screen
// shows it, but for the wars, which are planned apart; one saved empty is the main character alone.
List<Ref<CharProto>> PartyOf(const Reading& call, PartyType type);
// Both refuse members that are not owned or named twice, and more than the level has slots for.
void RequireLineUp(const Reading& call, const List<int>& charIds);
void SetParty(Call& call, PartyType type, const List<int>& charIds);
int OpenPartySlots(const Reading& call);
// Each saved party gives the slots opened since there were `slotsBefore` to her strongest heroes not in it yet and
// not away at a job; the parties that changed.
List<Ref<PartyProto>> FillOpenedSlots(Call& call, int slotsBefore);
std::int64_t BattlePoint(const List<Ref<CharProto>>& party);
// Her own power in that party, as her header shows it: the main character always, whether or not the list holds her,
// and each of her sub-characters that the list holds. A neighbour's party is counted by BattlePoint.
std::int64_t PartyBattlePoint(const Reading& call, PartyType type);
// The levels of all her educations together.
int EducationTotal(const EduProto& edu);

// Opens the skills that have been earned and works out everyone's stats. It runs after every handler, so a character
// that was put into the response goes out up to date; call it only to read the new stats sooner.
void RefreshCharacters(Call& call);
// The stats that a changed copy of a character would have, with the skills that it would have opened.
Ref<CharParamProto> PreviewParams(const Reading& call, CharProto character);

}  // namespace kest::server
