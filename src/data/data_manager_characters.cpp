// Levels, characters and parties.
#include "core/debug.h"
#include "core/define/analytics_events.h"
#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/characters/party_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/level_rises.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/base/saturating.h"
#include "protocol/battle_guild/boss.h"
#include "protocol/battle_guild/day_dungeon.h"
#include "protocol/battle_guild/party_raid.h"
#include "protocol/character_item/home_char.h"
#include "protocol/character_item/job.h"
#include "protocol/core/battle.h"
#include "protocol/core/change.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"

namespace kest {

namespace {

// Applies level rises and character records to the player's data, and answers questions about
// looks and parties. A won battle's level changes run through UpdateLv, which writes the user,
// then the characters through UpdateChar, and only then tells the listeners. The main character
// has one entry for each job in MainCharAllList, and MainChar points at the current one. Jobs she
// has not opened are placeholders marked with ForceMake, which AddMainChar turns into real entries
// and ChangedMainCharJob refuses to select.
constexpr JobType kMainCharJobs[] = {JobType::JT_SWORDMAN, JobType::JT_ARCHER, JobType::JT_MAGICIAN};
// Party positions run from 1 to 5 and serve directly as list indexes, so index 0 is not a slot.
constexpr int kLastPartyPosition = 5;

// The age events depend on the table row of the level reached, so they go out only at a level
// whose own row opens that age.
void ReportLevel(KeDataManager& data, int level) {
  data.UserExperienceEvent(KeDefine::VH_EVENT_LEVEL_ACHIEVED, std::to_string(level));
  const auto row = Tables().UserLv()[level];
  const auto openedAge = static_cast<AgeType>(row ? row->OpenAge : 0);
  if (openedAge == AgeType::AGE_13) data.UserExperienceEvent(KeDefine::VH_EVENT_13YEAR_COMPLETION, "");
  if (openedAge == AgeType::AGE_18) data.UserExperienceEvent(KeDefine::VH_EVENT_18YEAR_COMPLETION, "");
}

// Stands in for a job not opened yet, with the first job that the type's row lists, or 0 without
// one. ForceMake is what tells it from an owned entry.
Ref<KeCharData> MakePlaceholder(JobType jobType) {
  const auto row = Tables().JobType()[jobType];
  const int firstJob = row && !row->Job.empty() ? row->Job.front() : 0;
  const auto placeholder = MakeRef<KeCharData>(Share(JobProto{.job_type = jobType, .job = firstJob}));
  placeholder->SetForceMake(true);
  return placeholder;
}

Ref<KeTableCharStatData> StatOf(int charId, int jobId) {
  return Tables().CharStat().Find([&](const auto& row) { return row->Char == charId && row->Job == jobId; });
}

Ref<KeTableCharShowData> ShowOf(const Ref<KeTableCharStatData>& stat) {
  return stat ? Tables().CharShow()[stat->Show] : nullptr;
}

}  // namespace

void KeDataManager::UpdateLv(const List<Ref<LevelChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) {
    if (const auto up = change->lv_change) {
      UpdateLv(up->lv, up->exp, up->avatar_id, up->main_char_info, up->sub_char_info);
      // The slots the level opened are filled by then.
      Party->Update(up->party_info);
    }
    // Set after the level change, so when one entry carries both, this experience is the one that
    // stays.
    if (change->exp_change) User->Exp.Set(change->exp_change->exp);
  }
}

void KeDataManager::UpdateLv(int level, std::int64_t exp, int avatarId, Ref<CharProto> mainCharInfo,
                             const List<Ref<CharProto>>& subCharInfo) {
  // Level 0 is refused before anything is written, so user and characters keep their old values.
  if (level == 0) return KeDebug::LogError("Update Lv is 0");

  // Has to come before Lv is set, as it needs the old level: a rise from 9 to 10 is noted as 9 and
  // 10, but one line later it would read 10 and 10.
  KeLevelRises::Note(User->Lv.Value(), level);
  User->Lv.Set(level);
  User->Exp.Set(exp);
  User->SetAvatarId(avatarId);
  UpdateChar(mainCharInfo);
  for (const auto& character : subCharInfo) UpdateChar(character);
  // Raised once, after level, experience, avatar and characters are in place. The UpdateChar calls
  // before it have each raised CharactersChanged for a character they updated.
  Events->LevelChanged.OnNext();
  ReportLevel(*this, level);
}

// Entries that carry only experience are passed over: for experience, level 12, level 13 the
// result is 12.
int KeDataManager::IsLevelUp(const List<Ref<LevelChangeBaseProto>>& changes) const {
  const auto first = changes.Find([](const auto& change) { return change && change->lv_change; });
  return first ? first->lv_change->lv : 0;
}

void KeDataManager::SetBattleResult(Ref<DayDungeonStartRes> res) {
  if (res->game_result == BattleResult::WIN) UpdateLv(res->level_change_list);
}

void KeDataManager::SetBattleResult(Ref<PartyRaidBattleStartRes> res) {
  if (res->game_result == BattleResult::WIN) UpdateLv(res->level_change_list);
}

void KeDataManager::SetBattleResult(Ref<PartyRaidSoloBattleStartRes> res) {
  if (res->game_result == BattleResult::WIN) UpdateLv(res->level_change_list);
}

void KeDataManager::SetBossBattleResult(Ref<BossBattleStartRes> res) {
  // An answer without its battle counts as not won.
  if (!res->battle_start || res->battle_start->battle_result != BattleResult::WIN) return;
  UpdateLv(res->level_change_list);
  User->ClearHuntId.Set(res->hunt_id);
  const int reviewStage = KeTableManager::Instance().ContentsOpen().GetHuntIdByType(EContentsOpen::StoreReview);
  // The flag is only raised here, so a later win does not withdraw an ask that is still pending.
  if (res->first_clear && res->hunt_id == reviewStage) IsStoreReviewGuideOpen = true;
}

void KeDataManager::UpdateMainCharAllList() {
  // The list shares the MainChar object itself, so a change through either is seen in both. The
  // other entries are made anew, and Refs kept from an earlier list no longer follow it.
  MainCharAllList = {MainChar};
  for (const auto& job : MainCharJobList) {
    if (job->job_type != MainChar->JobType) MainCharAllList.push_back(MakeRef<KeCharData>(job));
  }
  // With fewer jobs than the three, placeholders fill the gaps: if she is an archer and the job
  // list holds archer and swordman, only the magician is made up.
  if (MainCharJobList.size() != std::size(kMainCharJobs)) {
    for (const JobType jobType : kMainCharJobs) {
      if (!FindBy(MainCharAllList, &KeCharData::JobType, jobType)) MainCharAllList.push_back(MakePlaceholder(jobType));
    }
  }
  std::ranges::sort(MainCharAllList, {}, [](const auto& character) { return character->JobType; });
}

Ref<KeCharData> KeDataManager::AddMainChar(Ref<CharProto> character, Ref<JobProto> job) {
  if (!character || !job || !KeUtils::IsMainChar(character->char_id)) return nullptr;
  MainCharJobList.push_back(job);
  const auto entry = FindBy(MainCharAllList, &KeCharData::CharId, character->char_id);
  // Only a placeholder is filled. For an entry that is already owned the result is null, although
  // the job has joined MainCharJobList by then.
  return entry && entry->ForceMake ? UpdateMainChar(character) : nullptr;
}

// Skips placeholders, so she cannot take a job she does not own. When nothing matches, MainChar
// stays and no event goes out.
Ref<KeCharData> KeDataManager::ChangedMainCharJob(JobType jobType) {
  const auto entry = MainCharAllList.Find([&](const auto& one) { return !one->ForceMake && one->JobType == jobType; });
  if (entry) MainChar = entry;
  if (entry) Events->CharactersChanged.OnNext();
  return entry;
}

Ref<KeCharData> KeDataManager::UpdateMainChar(Ref<CharProto> character) {
  const auto entry = character ? FindBy(MainCharAllList, &KeCharData::CharId, character->char_id) : nullptr;
  if (!entry) return nullptr;
  entry->Update(character);
  // From here on ChangedMainCharJob accepts this entry.
  entry->SetForceMake(false);
  Events->CharactersChanged.OnNext();
  return entry;
}

// Writes to the current job's entry alone, and the given list replaces the old set whole.
void KeDataManager::UpdateCharMainSkl(ActiveSkillSetType eSklType, const List<int>& listSklId) {
  // Any kind but bosses and other players is the normal set.
  if (eSklType == ActiveSkillSetType::Boss) {
    MainChar->ActiveSpecialSkills = listSklId;
  } else if (eSklType == ActiveSkillSetType::Player) {
    MainChar->ActiveSiegeSkills = listSklId;
  } else {
    MainChar->ActiveNormalSkills = listSklId;
  }
  Events->CharactersChanged.OnNext();
}

// Any id of the main character updates the current job's entry; UpdateMainChar is the one that
// picks the entry by id. An id that is neither hers nor a sub-character's changes nothing and
// gives null.
Ref<KeCharData> KeDataManager::UpdateChar(Ref<CharProto> character) {
  if (!character) return nullptr;
  auto owned = GetCharByProto(character);
  // The new entry joins SubChars blank, and the shared Ref lets the update below fill it in place.
  if (!owned && KeUtils::IsSubChar(character->char_id)) owned = SubChars.emplace_back(MakeRef<KeCharData>());
  if (!owned) return nullptr;
  owned->Update(character);
  Events->CharactersChanged.OnNext();
  return owned;
}

Ref<KeCharData> KeDataManager::GetCharByProto(Ref<CharProto> character) const {
  return character ? GetCharById(character->char_id) : nullptr;
}

Ref<KeCharData> KeDataManager::GetCharById(int charId) const {
  if (KeUtils::IsMainChar(charId)) return MainChar;
  return KeUtils::IsSubChar(charId) ? FindBy(SubChars, &KeCharData::CharId, charId) : nullptr;
}

int KeDataManager::HomeCharId() const { return User->HomeCharId.Value(); }

namespace {

constexpr int kFirstOutfit = 1;
constexpr int kSecondOutfit = 2;

Ref<HomeCharImageProto> ImageOf(const List<Ref<HomeCharImageProto>>& images, int charId) {
  return images.Find([&](const auto& entry) { return entry && entry->char_id == charId; });
}

}  // namespace

// Each list is checked on its own and gets its own record, so flipping the choice later does not
// touch the stored outfit.
void KeDataManager::AddHomeCharImage(int charId) {
  for (auto* images : {&HomeCharImageList, &HomeCharImageChoices}) {
    if (!ImageOf(*images, charId))
      images->push_back(Share(HomeCharImageProto{.char_id = charId, .image = kFirstOutfit}));
  }
}

Ref<HomeCharImageProto> KeDataManager::HomeCharImageChoice(int charId) const {
  return ImageOf(HomeCharImageChoices, charId);
}

void KeDataManager::FlipHomeCharImage(int charId) {
  const auto choice = HomeCharImageChoice(charId);
  // Only outfits 1 and 2 swap. With any other number, or no choice for her, nothing changes and
  // nothing is raised.
  if (!choice || (choice->image != kFirstOutfit && choice->image != kSecondOutfit)) return;
  choice->image = choice->image == kFirstOutfit ? kSecondOutfit : kFirstOutfit;
  Events->HomeCharChosen.OnNext();
}

void KeDataManager::SetDummyFavoriteList(int charID) {
  // Removing tells whether the id was there: toggling 5 in {3, 5} leaves {3}, and toggling it
  // again appends it at the end.
  if (!DummyFavoriteList.Remove(charID)) DummyFavoriteList.push_back(charID);
}

// The job counts only for the main character, whose stats differ by job. Others are found by
// character id alone.
Ref<KeTableCharStatData> KeDataManager::GetCharStat(int charId, int mainJobId) {
  if (!Tables().Character().Has(charId)) return nullptr;
  return KeUtils::IsMainChar(charId) ? StatOf(charId, mainJobId) : Tables().CharStat().GetDataByCharId(charId);
}

// An avatar's look wins over the job's. Avatar id 0, or one without a row, falls back to the look
// of the character and job.
Ref<KeTableCharShowData> KeDataManager::GetCharShow(int charId, int jobId, int avatarId) {
  const auto avatar = avatarId != 0 ? Tables().Avatar()[avatarId] : nullptr;
  return avatar ? Tables().CharShow()[avatar->CharShow] : ShowOf(StatOf(charId, jobId));
}

Ref<KeTableCharShowData> KeDataManager::GetSubCharShow(int charId) {
  return ShowOf(Tables().CharStat().GetDataByCharId(charId));
}

Ref<KeTableCharShowData> KeDataManager::GetCharShowByAge(int charId, int jobId, AgeType ageType) {
  const auto character = Tables().Character()[charId];
  if (!character) return nullptr;
  if (character->Type != CharType::CT_CHAR_MAIN) return GetCharShow(charId, jobId);

  // Avatars are matched on both the age they require and the job type. Without a match she gets
  // the plain look of her job.
  const auto avatar = Tables().Avatar().Find([&](const auto& row) {
    return row->ReqAge == static_cast<int>(ageType) && static_cast<int>(row->ReqJobType) == character->JobType;
  });
  return avatar ? Tables().CharShow()[avatar->CharShow] : GetCharShow(charId, jobId);
}

std::int64_t KeDataManager::GetPartyBattlePoint(PartyType eParty) const {
  std::int64_t total = MainChar->Parameters->battle_point;
  for (const auto& character : SubChars) {
    // The sum stops at the limit of the type instead of wrapping round.
    if (Party->IsJoined(character->CharId, eParty)) total = SaturatingAdd(total, character->Parameters->battle_point);
  }
  return total;
}

bool KeDataManager::IsEmptyPartySet(const List<int>& partySet) const {
  // Nobody is left over when all sub-characters stand in the set, which also holds when there are
  // none, so an empty slot then does not matter.
  if (std::ranges::all_of(SubChars, [&](const auto& one) { return partySet.Contains(one->CharId); })) return false;
  for (int position = 1; position <= kLastPartyPosition; ++position) {
    const bool isOpen = KeDataRules::ReqLvPartySet(position) <= User->Lv.Value();
    // A list too short to reach an open position counts as empty there. With positions 1 to 3
    // open, {0, 11, 12} and {0, 11, 12, 0} both give true.
    if (isOpen && (!partySet.HasIndex(position) || partySet[position] == 0)) return true;
  }
  return false;
}

bool KeDataManager::IsExistPartySet(PartyType partyType, const List<int>& partySet) const {
  // Land war parties are never taken as unchanged.
  if (partyType == PartyType::PARTY_LAND_WAR_DEFENSE || partyType == PartyType::PARTY_LAND_WAR_ATTACK) return false;
  if (!Party->PositionSet.contains(partyType)) return false;
  const List<int> stored = Party->Get(partyType);
  // An empty set equals a stored party without any character, such as {0, 0, 0}, which a plain
  // comparison would call different.
  if (partySet.empty()) return std::ranges::none_of(stored, [](int charId) { return charId > 0; });
  // Positions count: the same characters in another order are a change.
  return stored == partySet;
}

}  // namespace kest
