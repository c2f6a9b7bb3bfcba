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
  if (untold == 0 || level <= untold) return;
  if (level < KeDataManager::Instance().User->Lv.Value()) return KeAccountMarks::Set(kUntold, level);
  KeAccountMarks::Clear(kUntold);
}

}  // namespace kest::KeLevelRises
