#include "battle/field/char_anim.h"

#include "engine/animation/skeleton.h"

namespace kest::KeCharAnim {
namespace {

using enum EBattleActorSDAni;

constexpr std::string_view kNames[] = {"Idle_1",      "Idle_2",       "Idle_3",      "Move",        "Alba_In",
                                       "Alba_Out",    "Alba_Bundle",  "Idle_Battle", "Jump_Attack", "Jump_Return",
                                       "Landing",     "Move_Battle",  "Damage",      "Dead",        "Win",
                                       "Skill_Basic", "Skill_Single", "Skill_Range", "Skill_Buff"};

std::string NameOf(EBattleActorSDAni eAni) { return std::string(kNames[static_cast<int>(eAni)]); }

const char* SuffixOf(JobType jobType) {
  switch (jobType) {
    case JobType::JT_SWORDMAN: return "_W";
    case JobType::JT_ARCHER: return "_A";
    case JobType::JT_MAGICIAN: return "_M";
    case JobType::JT_GUARD: return "_G";
    default: return "";
  }
}

bool HasFigure(Handle<Skeleton> skelAni) { return skelAni && skelAni->Data(); }

}  // namespace

std::string GetSkelAnimation(EBattleActorSDAni eAni, JobType jobType) {
  if (eAni < IdleBattle || eAni > SkillBuff) return NameOf(Idle_1);
  return eAni == Damage || eAni == Dead ? NameOf(eAni) : NameOf(eAni) + SuffixOf(jobType);
}

std::string GetCommonSkelAnimation(EBattleActorSDAni eAni) {
  return NameOf(eAni >= Idle_1 && eAni < IdleBattle ? eAni : Idle_1);
}

bool isContaineAnimation(Handle<Skeleton> skelAni, std::string_view stAni) {
  return HasFigure(skelAni) && skelAni->HasAnimation(stAni);
}

void PlayAnimation(Handle<Skeleton> skelAni, std::string_view stAni, float fAniTime, bool bLoop) {
  TrackEntry* entry = HasFigure(skelAni) ? skelAni->SetAnimation(0, stAni, bLoop) : nullptr;
  if (entry && fAniTime > 0) entry->speed = entry->Duration() / fAniTime;
}

void SetSkelAnimation(Handle<Skeleton> skelAni, std::string_view stAni, bool bLoop, int trackIndex) {
  if (HasFigure(skelAni)) skelAni->SetAnimation(trackIndex, stAni, bLoop);
}

void SetSkelAnimation(Handle<Skeleton> skelAni, EBattleActorSDAni eAni, bool bLoop, int trackIndex) {
  SetSkelAnimation(skelAni, GetCommonSkelAnimation(eAni), bLoop, trackIndex);
}

void SetSkelAnimation(Handle<Skeleton> skelAni, EBattleActorSDAni eAni, JobType jobType, bool bLoop, int trackIndex) {
  SetSkelAnimation(skelAni, GetSkelAnimation(eAni, jobType), bLoop, trackIndex);
}

void AddSkelAnimation(Handle<Skeleton> skelAni, std::string_view stAni, bool bLoop, float delay, int trackIndex) {
  if (HasFigure(skelAni)) skelAni->AddAnimation(trackIndex, stAni, bLoop, delay);
}

void AddSkelAnimation(Handle<Skeleton> skelAni, EBattleActorSDAni eAni, bool bLoop, float delay, int trackIndex) {
  AddSkelAnimation(skelAni, GetCommonSkelAnimation(eAni), bLoop, delay, trackIndex);
}

void AddSkelAnimation(Handle<Skeleton> skelAni, EBattleActorSDAni eAni, JobType jobType, bool bLoop, float delay,
                      int trackIndex) {
  AddSkelAnimation(skelAni, GetSkelAnimation(eAni, jobType), bLoop, delay, trackIndex);
}

}  // namespace kest::KeCharAnim
