#include "data/level_rises.h"

#include <string>

#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/io/preferences.h"
#include "engine/text/format.h"

namespace kest::KeLevelRises {
namespace {

// One key to an account, as the device may be played by several.
std::string Key() { return Format("LevelRises.Untold.{0}", KeDataManager::Instance().User->UserIdx); }

bool HasPlayer() { return bool(KeDataManager::Instance().User); }

}  // namespace

void Note(int before, int reached) {
  if (reached <= before || !HasPlayer() || Preferences::HasKey(Key())) return;
  Preferences::SetInt(Key(), before);
  // Now, as a game that is killed saves nothing as it goes.
  Preferences::Save();
}

int Untold() { return HasPlayer() ? Preferences::GetInt(Key()) : 0; }

void ToldUpTo(int level) {
  const int untold = Untold();
  if (untold == 0 || level <= untold) return;
  if (level < KeDataManager::Instance().User->Lv.Value()) {
    Preferences::SetInt(Key(), level);
  } else {
    Preferences::DeleteKey(Key());
  }
  Preferences::Save();
}

}  // namespace kest::KeLevelRises
