#pragma once

#include <string>
#include <string_view>

#include "engine/scene/object.h"
#include "protocol/core/enums.h"

namespace kest {

class Skeleton;

// Those before IdleBattle are the same for every job.
enum class EBattleActorSDAni {
  Idle_1,
  Idle_2,
  Idle_3,
  MoveNormal,
  Alba_In,
  Alba_Out,
  Alba_Bundle,
  IdleBattle,
  MoveAttack,
  MoveReturn,
  MoveLanding,
  MoveBattle,
  Damage,
  Dead,
  Win,
  SkillBasic,
  SkillSingle,
  SkillRange,
  SkillBuff,
};

// The animations of small figures, in battle and elsewhere. Without a figure nothing happens.
namespace KeCharAnim {

// The name of a battle kind, and of a common kind. Each gives "Idle_1" for the other's.
std::string GetSkelAnimation(EBattleActorSDAni eAni, JobType jobType);
std::string GetCommonSkelAnimation(EBattleActorSDAni eAni);
bool isContaineAnimation(Handle<Skeleton> skelAni, std::string_view stAni);

// On track 0, stretched to last `fAniTime` unless that is 0.
void PlayAnimation(Handle<Skeleton> skelAni, std::string_view stAni, float fAniTime, bool bLoop);

// At once.
void SetSkelAnimation(Handle<Skeleton> skelAni, std::string_view stAni, bool bLoop, int trackIndex = 0);
void SetSkelAnimation(Handle<Skeleton> skelAni, EBattleActorSDAni eAni, bool bLoop, int trackIndex = 0);
void SetSkelAnimation(Handle<Skeleton> skelAni, EBattleActorSDAni eAni, JobType jobType, bool bLoop,
                      int trackIndex = 0);
// After what the track is playing.
void AddSkelAnimation(Handle<Skeleton> skelAni, std::string_view stAni, bool bLoop, float delay = 0,
                      int trackIndex = 0);
void AddSkelAnimation(Handle<Skeleton> skelAni, EBattleActorSDAni eAni, bool bLoop, float delay = 0,
                      int trackIndex = 0);
void AddSkelAnimation(Handle<Skeleton> skelAni, EBattleActorSDAni eAni, JobType jobType, bool bLoop, float delay = 0,
                      int trackIndex = 0);

}  // namespace KeCharAnim
}  // namespace kest
