#pragma once

#include <string>

#include "engine/async/observable.h"
#include "protocol/core/character.h"
#include "protocol/fwd.h"

namespace kest {

struct KeTableCharacterData;

// One character: the main character in one of her jobs, or a sub-character. The server computes every stat.
class KeCharData {
 public:
  KeCharData();
  explicit KeCharData(Ref<CharProto> data) : KeCharData() { Update(data); }
  // A job of the main character, without stats, equipment or skills.
  explicit KeCharData(Ref<JobProto> data) : KeCharData() { UpdateByJob(data); }

  // A skill list that the record lacks stays as it was. No record changes nothing.
  void Update(Ref<CharProto> data);
  // False when no character has that job type.
  bool UpdateByJob(Ref<JobProto> data);
  void SetJob();
  void SetName();
  void SetForceMake(bool forceMake) { ForceMake = forceMake; }
  void ReverseActiveSkillOrder();

  // A placeholder for a job that is not opened yet.
  bool ForceMake = false;
  int CharId = 0;
  Ref<KeTableCharacterData> TableChar;
  kest::JobType JobType{};
  int Job = 0;
  ReactiveProperty<std::string> Name;
  // A CharGradeType.
  int GradeType = 0;

  // Never null.
  Ref<CharParamProto> Parameters;
  List<Ref<CharEquipProto>> Equipments;
  List<Ref<StatTreeProto>> StatTree;

  // The sets for normal battles, bosses and other players.
  List<int> ActiveNormalSkills;
  List<int> ActiveSpecialSkills;
  List<int> ActiveSiegeSkills;
  List<Ref<ActiveSkillProto>> ActiveSkillLevels;
  List<int> PassiveSkills;
  int PassiveSkillLevel = 0;

  int AwakenLv = 0;
  int StarLevel = 0;
  int AwakenLvMax = 0;
  int StarLevelMax = 0;
  int StarExp = 0;
  int AttrEnchantLv = 0;
  bool SnsReward = false;
};

}  // namespace kest
