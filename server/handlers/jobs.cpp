/*
 * Opens, switches and upgrades the main character's job, and raises education levels. Each job
 * type has a chain of jobs in the tables and, once opened, an entry in main_job_list that holds
 * the job reached. Switching changes which character is the main one and swaps its id wherever the
 * account refers to it. Education levels sit in edu_info, apart from any job, and the job upgrade
 * reads them as requirements. Switch, upgrade and education change the account first and then call
 * RefreshCharacters before filling in most of the answer.
 */
#include "protocol/character_item/job.h"
#include "protocol/character_item/main_char.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/levels.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"

// The daughter's jobs and her education.
namespace kest::server {
namespace {

// An empty chain is refused as well as a missing row, so callers may take Job.front().
Ref<KeTableJobTypeData> NeedJobType(const Reading& call, JobType type) {
  const auto row = call.tables.JobType()[static_cast<int>(type)];
  Require(row && !row->Job.empty(), KTResult::KTR_INVALID_JOB_TYPE);
  return row;
}

// Gives null both when no main character row has this job type and when the account lacks that
// character; callers use this to tell opened types from unopened ones.
Ref<CharProto> MainCharOf(const Reading& call, JobType type) {
  const auto row = call.tables.Character().Find([&](const auto& candidate) {
    return candidate->Type == CharType::CT_CHAR_MAIN && candidate->JobType == static_cast<int>(type);
  });
  return row ? FindChar(call, row->Id) : nullptr;
}

// The VIP level that opening one more job type asks for, read from the Job row numbered like the job type.
int RequiredVip(const Reading& call, JobType type) {
  const auto row = call.tables.Job()[static_cast<int>(type)];
  // The list of opened types picks the entry: with one type open ReqVip[0] applies, with three
  // open ReqVip[2]. A missing row or entry asks for no VIP level.
  const int index = call.account.main_job_list.Count() - 1;
  return row && row->ReqVip.HasIndex(index) ? row->ReqVip[index] : 0;
}

// Overwrites the id in place, so the member keeps its position in the list.
void ReplaceMember(List<int>& members, int before, int after) {
  for (int& id : members) {
    if (id == before) id = after;
  }
}

void MoveEquipment(Call& call, const Ref<CharProto>& from, const Ref<CharProto>& to) {
  const int jobType = call.tables.Character()[to->char_id]->JobType;
  // Loops over a copy, so that changes Wear may make to the worn list cannot disturb the
  // iteration.
  for (const auto& worn : List<Ref<CharEquipProto>>(from->char_equip)) {
    const auto equip = NeedEquip(call, worn->equip_idx);
    // A JobType of 0 on the equipment type means that any job may wear it.
    const int needs = call.tables.ItemEquipType()[call.tables.ItemEquip()[equip->equip_id]->Type]->JobType;
    // What the new job cannot wear stays where it is.
    if (needs == 0 || needs == jobType) Wear(call, to, equip);
  }
}

// Returns a reference into edu, so the same lookup serves for reading a level and for raising it.
// An unknown type is refused.
int& EduLevel(EduProto& edu, EduType type) {
  switch (type) {
    case EduType::Affection: return edu.affection;
    case EduType::Charm: return edu.charm;
    case EduType::Harmony: return edu.harmony;
    case EduType::Emotion: return edu.emotion;
    case EduType::Writing: return edu.writing;
    case EduType::Grace: return edu.grace;
    default: Refuse(KTResult::BadParameter);
  }
}

}  // namespace

KEST_HANDLE(CharMainJobOpenReq) {
  const auto chain = NeedJobType(call, req.job_type);
  Require(call.user.vip_lv >= RequiredVip(call, req.job_type), KTResult::BadVipPermit);
  const auto first = Need(call.tables.Job()[chain->Job.front()], KTResult::BadMetaId);
  // Checked ahead of the charge, so asking for an already opened type costs nothing.
  Require(!MainCharOf(call, req.job_type), KTResult::KTR_ALREADY_EXIST_CHAR);
  Charge(call, CostType::DiaFreeFirst, first->ReqDia);
  res.char_info = OpenJob(call, req.job_type);
  res.job_info = FindBy(call.account.main_job_list, &JobProto::job_type, req.job_type);
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(CharMainJobSwitchReq) {
  Require(req.job_type != call.user.main_job_type, KTResult::BadParameter);
  const auto after = Need(MainCharOf(call, req.job_type), KTResult::KTR_INVALID_JOB_TYPE);
  // Taken while main_job_type still names the old job; the replacements below need both the old
  // and the new id.
  const auto before = MainChar(call);
  if (req.move_equip) MoveEquipment(call, before, after);

  call.user.main_job_type = req.job_type;
  WearAvatar(call, AvatarFor(call, req.job_type));
  if (call.user.home_char_id == before->char_id) call.user.home_char_id = after->char_id;
  for (const auto& party : call.account.party_info) ReplaceMember(party->char_id_list, before->char_id, after->char_id);
  for (const auto& group : call.account.deck_group_list) {
    for (const auto& deck : group->deck_list) ReplaceMember(deck->char_id_list, before->char_id, after->char_id);
  }
  // Adds an image entry only when the new character has none, so switching back and forth does not
  // pile up duplicates.
  if (!FindBy(call.account.home_char_image_list, &HomeCharImageProto::char_id, after->char_id)) {
    call.account.home_char_image_list.push_back(Share(HomeCharImageProto{after->char_id, 1}));
  }
  RefreshCharacters(call);
  res.before_char_info = before;
  res.after_char_info = after;
  res.avatar_id = call.user.avatar_id;
  res.main_job_type = req.job_type;
  res.party_info = call.account.party_info;
  res.deck_group_list = call.account.deck_group_list;
}

// The next job of the current job type's chain, once her age and education reach what it asks.
KEST_HANDLE(CharMainJobUpgradeReq) {
  const auto target = Need(call.tables.Job()[req.job], KTResult::BadMetaId);
  const auto chain = NeedJobType(call, call.user.main_job_type);
  const int step = chain->Job.IndexOf(req.job);
  const auto held = Need(FindBy(call.account.main_job_list, &JobProto::job_type, call.user.main_job_type),
                         KTResult::KTR_INVALID_JOB_TYPE);
  // Only the job right after the held one passes. In a chain 11, 12, 13 with 12 held, asking for
  // 13 gives step 2 and Job[1] is 12, which matches; asking for 12 compares 11 with 12 and is
  // refused. Testing step > 0 first keeps step - 1 from going below zero.
  Require(step > 0 && chain->Job[step - 1] == held->job, KTResult::BadParameter);
  Require(static_cast<int>(Age(call)) >= target->ReqAge, KTResult::BadParameter);
  EduProto& edu = *call.account.edu_info;
  for (int i = 0; i < target->ReqEdu.Count(); ++i) {
    // ReqEdu is ordered by education type starting at 1, so ReqEdu[0] is compared with the level
    // of type 1. A list longer than the known types ends in a refusal from EduLevel.
    Require(EduLevel(edu, static_cast<EduType>(i + 1)) >= target->ReqEdu[i], KTResult::BadParameter);
  }
  held->job = req.job;
  RefreshCharacters(call);
  res.char_info = MainChar(call);
  res.job_info = held;
}

// One level of one education, for its material; every level adds that education's stats to her.
KEST_HANDLE(EduUpgradeReq) {
  const auto education = Need(call.tables.Education()[static_cast<int>(req.edu_type)], KTResult::BadParameter);
  // A reference to the stored level, so the increment below changes the account itself.
  int& level = EduLevel(*call.account.edu_info, req.edu_type);
  // The row of the level being reached sets the amount: going from 4 to 5 reads row 5. No such row
  // means the top is reached. All educations share these rows and differ in the material.
  const auto next = Need(call.tables.EducationLevel()[level + 1], KTResult::BadCount);
  Charge(call, CostType::Material, next->MatCount, education->ItemMat);
  ++level;
  // Raised after the increment, so the reported total includes the new level.
  call.Raise(Progress{AchieveMissionType::AMT_CHAR_TOTAL_EDU, EducationTotal(*call.account.edu_info)});
  RefreshCharacters(call);
  res.char_info = MainChar(call);
  res.edu_info = call.account.edu_info;
  res.change_list = call.TakeChanges();
}

}  // namespace kest::server
