/*
 * Keeps a job record for each location and works out from it whether the location is locked,
 * ready, working or complete. A full list rebuilds Items, while changes patch the records already
 * there. A list of changes is announced once, after the last of them, with whether the player's
 * level moved.
 */
#include "data/content/alba_data.h"

#include "core/time/time.h"
#include "data/characters/char_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

Ref<AlbaProto> LastJobOf(int charId, const List<Ref<AlbaProto>>& jobs) {
  Ref<AlbaProto> last;
  for (const auto& job : jobs) {
    // Only a strictly later end replaces the choice, so of two jobs ending together the first in
    // the list keeps the character.
    if (job->char_id_list.Contains(charId) && (!last || job->alba_end_at > last->alba_end_at)) last = job;
  }
  return last;
}

// Positive while the end lies ahead, zero or negative once it is reached.
TimeSpan TimeUntil(std::int64_t endAt) { return KeTime::ConvertToLocalTime(endAt) - KeTime::NowOnServerTimeZone(); }

void UpdateUser(const AlbaChangeUserProto& change) {
  const auto user = KeDataManager::Instance().User;
  user->AlbaLv.Set(change.alba_lv);
  user->AlbaExp.Set(change.alba_exp);
  user->SetAlbaLastAdAt(change.alba_last_ad_at);
  user->SetAlbaAdWatchCount(change.alba_ad_watch_count);
}

}  // namespace

void KeAlbaData::Update(const List<Ref<AlbaProto>>& received) {
  const auto jobs = WithoutNulls(received);
  // Table rows also differ by LocationLv, so a location can occur in several of them; the set
  // takes it once and sorts it.
  std::set<int> locations;
  for (const auto& row : KeTableManager::Instance().Alba()) locations.insert(row->Location);

  Items.clear();
  for (const int location : locations) {
    auto job = FindBy(jobs, &AlbaProto::location, location);
    // A location nothing was received for gets a blank record at level 1. UpdateState needs it,
    // since it ignores a location without a record.
    if (!job) job = Share(AlbaProto{.location = location, .location_lv = 1});
    // Compares the records themselves. Character 7, listed at location 1 with end 100 and at
    // location 3 with end 200, stays at location 3 only. Shortening the lists during the loop is
    // harmless, as the job that ends last keeps its claim.
    job->char_id_list = job->char_id_list.Where([&](int charId) { return LastJobOf(charId, jobs) == job; });
    Items.push_back(job);
  }
}

void KeAlbaData::Update(const List<Ref<AlbaChangeBaseProto>>& changes) {
  auto& data = KeDataManager::Instance();
  // Read before the loop, because UpdateUser overwrites it: going from 4 to 5 announces true.
  const int before = data.User->AlbaLv.Value();
  for (const auto& change : changes) Update(change);
  data.Events->AlbaChanged.OnNext(data.User->AlbaLv.Value() != before);
}

// Applies one change without raising AlbaChanged. Null changes end here, so the loop over a list
// need not filter them.
void KeAlbaData::Update(Ref<AlbaChangeBaseProto> change) {
  if (!change) return;
  if (change->alba_change_user) UpdateUser(*change->alba_change_user);
  if (change->alba_change_state) UpdateState(*change->alba_change_state);
}

void KeAlbaData::UpdateState(const AlbaChangeStateProto& state) {
  const auto job = GetAlbaDataByLocation(state.location);
  if (!job) return;

  // Takes the characters away from every location, this one included, before the new list is
  // assigned below. A character sent from location 1 to 3 is then not left at both; after the
  // assignment, this loop would empty the new list too.
  for (const auto& other : Items) {
    std::erase_if(other->char_id_list, [&](int charId) { return state.char_id_list.Contains(charId); });
  }
  job->location_lv = state.location_lv;
  job->location_exp = state.location_exp;
  job->char_id_list = state.char_id_list;
  job->is_great = state.is_great;
  job->is_run = state.is_run;
  job->alba_end_at = state.alba_end_at;
}

EAlbaStatus KeAlbaData::AlbaStatus(int location) const {
  const auto& tables = KeTableManager::Instance();
  const auto row = tables.Alba().Get(location, 0);
  const auto albaClass = row ? tables.AlbaClass()[row->Class] : nullptr;
  // A location without a row or a class counts as locked. With a class AlbaLv of 3, a player at
  // level 2 gets Lock and one at level 3 goes on to the job itself.
  if (!albaClass || KeDataManager::Instance().User->AlbaLv.Value() < albaClass->AlbaLv) return EAlbaStatus::Lock;

  const auto job = GetAlbaDataByLocation(location);
  if (!job || !job->is_run) return EAlbaStatus::Ready;
  // is_run is still true after the end, so time alone separates the two; exactly zero left is
  // already Complete.
  return TimeUntil(job->alba_end_at) > TimeSpan() ? EAlbaStatus::Work : EAlbaStatus::Complete;
}

bool KeAlbaData::IsAlbaByAlbaId(int albaId) const {
  const auto row = KeTableManager::Instance().Alba()[albaId];
  return row && IsAlbaByAlbaLocation(row->Location, row->LocationLv);
}

bool KeAlbaData::IsAlbaByAlbaLocation(int location, int locationLv) const {
  // The level must match as well: a row for level 2 is not running while its location works at
  // level 3.
  const auto job = GetAlbaDataByLocation(location);
  return job && job->location_lv == locationLv && job->is_run;
}

bool KeAlbaData::IsAlbaByCharId(int charId) const {
  return std::ranges::any_of(Items, [&](const auto& job) { return job->is_run && job->char_id_list.Contains(charId); });
}

Ref<AlbaProto> KeAlbaData::GetAlbaDataByLocation(int location) const {
  return FindBy(Items, &AlbaProto::location, location);
}

double KeAlbaData::GetRemainMinutes() const {
  if (Items.empty()) return 0;
  std::int64_t lastEnd = 0;
  // Takes the latest end of all records, whether they run or not: ends at 100 and 250 measure the
  // time until 250.
  for (const auto& job : Items) lastEnd = std::max(lastEnd, job->alba_end_at);
  return TimeUntil(lastEnd).TotalMinutes();
}

bool KeAlbaData::GreatSuccessCharStat(Ref<KeTableAlbaData> job, Ref<KeCharData> character) {
  return KeDataRules::CheckAlbaStatus(job->StatKind, static_cast<float>(job->StatVal), character->Parameters);
}

bool KeAlbaData::GreatSuccessCharAttr(Ref<KeTableAlbaData> job, Ref<KeCharData> character) {
  // An AttrKind of 0 accepts every attribute; 2 accepts only characters whose Attr is 2.
  return job->AttrKind == 0 || job->AttrKind == character->TableChar->Attr;
}

bool KeAlbaData::GreatSuccessCharJob(Ref<KeTableAlbaData> job, Ref<KeCharData> character) {
  // JobKind works the same way, with 0 for every job.
  return job->JobKind == 0 || job->JobKind == character->TableChar->JobType;
}

}  // namespace kest
