#include "data/level_rises.h"

#include "data/account_marks.h"
#include "data/data_manager.h"
#include "data/user_data.h"

namespace kest::KeLevelRises {
namespace {

constexpr char kUntold[] = "LevelRises.Untold";

}  // namespace

void Note(int before, int reached) {
  if (reached > before && !KeAccountMarks::Has(kUntold)) KeAccountMarks::Set(kUntold, before);
}

int Untold() { return static_cast<int>(KeAccountMarks::Get(kUntold)); }

void ToldUpTo(int level) {
  const int untold = Untold();
  if (untold == 0) return;
  const int now = KeDataManager::Instance().User->Lv.Value();
  if (level > untold && level < now) return KeAccountMarks::Set(kUntold, level);
  // Told up to her level; or the mark is at or above her level, left from before her account was set back, and would
  // keep her next rises untold.
  KeAccountMarks::Clear(kUntold);
}

}  // namespace kest::KeLevelRises
