/*
 * Decides which story episodes and character groups are open to the player by comparing table rows
 * with the player's progress. The row methods read that progress through one process-wide
 * KeStoryProgress, set by Use, and reach other tables through KeTableManager. HasNewStory joins
 * the two by looking for an open episode that is not yet cleared.
 */
#include "tables/client/catalogue/story_progress.h"

#include "core/utils/utils.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/story_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

std::unique_ptr<KeStoryProgress> g_progress;

// Creates the base KeStoryProgress when none is set, so passing null to Use returns to that base.
const KeStoryProgress& Progress() {
  if (!g_progress) g_progress = std::make_unique<KeStoryProgress>();
  return *g_progress;
}

bool HasAgeAndJob(const KeTableStoryModeData& episode) {
  // An age of 0 waives the job check as well.
  if (episode.ReqDaughterAge == 0) return true;
  return Progress().Age() >= episode.ReqDaughterAge &&
         Progress().MainCharJob(episode.ReqChar) != KeStoryProgress::Job::Placeholder;
}

bool HasAwakening(const KeTableStoryModeData& episode) {
  if (episode.ReqCharAwaken <= 0) return true;
  const auto group = KeTableManager::Instance().StoryCharGrp()[episode.Group];
  const auto growth = group ? Progress().SubChar(group->Char) : std::nullopt;
  if (!growth) return false;
  // Pairs compare awakening first and stars only on a tie: awakening 3 with 1 star meets a need of
  // 2 with 5 stars.
  return std::pair(growth->awakenLvMax, growth->starLevelMax) >= std::pair(episode.ReqCharAwaken, episode.ReqCharStar);
}

}  // namespace

void KeStoryProgress::Use(std::unique_ptr<KeStoryProgress> progress) { g_progress = std::move(progress); }

bool KeTableStoryModeData::IsOpenStory() const { return IsEnoughReqStory() && IsEnoughReqs(); }

bool KeTableStoryModeData::IsEnoughReqStory() const {
  // The previous episode is the one with the id just below. Where no such row exists, a chain
  // starts and nothing has to be cleared first.
  return !KeTableManager::Instance().StoryMode().Has(Id - 1) || Progress().IsClearStoryInfo(Group, Id - 1);
}

bool KeTableStoryModeData::IsEnoughReqs() const {
  return HasAgeAndJob(*this) && HasAwakening(*this) && Progress().EduTotal() >= ReqLove &&
         Progress().ClearHuntId() >= ReqHunt;
}

bool KeTableStoryCharGrpData::IsCharOpen() const { return IsOpenJob() && IsOpenAge() && IsOpenChar(); }

bool KeTableStoryCharGrpData::IsOpenJob() const {
  return !KeUtils::IsMainChar(Char) || Progress().MainCharJob(Char) == KeStoryProgress::Job::Open;
}

bool KeTableStoryCharGrpData::IsOpenAge() const {
  // Char 0 is held to the age limit like a main character; others skip it.
  if (Char != 0 && !KeUtils::IsMainChar(Char)) return true;
  return Progress().Age() >= DaughterAge;
}

bool KeTableStoryCharGrpData::IsOpenChar() const {
  return !KeUtils::IsSubChar(Char) || Progress().SubChar(Char).has_value();
}

bool KeTableStoryCharGrpData::HasNewStory() const {
  return std::ranges::any_of(KeTableManager::Instance().StoryMode().GetCharStoryList(Id), [&](const auto& episode) {
    return episode->IsOpenStory() && !Progress().IsClearStoryInfo(Id, episode->Id);
  });
}

}  // namespace kest
