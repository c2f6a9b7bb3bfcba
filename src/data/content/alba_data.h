#pragma once

#include "data/fwd.h"
#include "engine/base/enum.h"
#include "protocol/character_item/alba.h"

namespace kest {

struct KeTableAlbaData;

enum class EAlbaStatus { None, Lock, Ready, Work, Complete };
KEST_ENUM(EAlbaStatus, None, Lock, Ready, Work, Complete);

// The three conditions of a great success.
enum class EAlbaCondition { Stat, Attr, Job };
KEST_ENUM(EAlbaCondition, Stat, Attr, Job);

// The part-time jobs: a record for each location of the table, in ascending order.
class KeAlbaData {
 public:
  // A character listed at several locations stays at the one whose job ends last.
  void Update(const List<Ref<AlbaProto>>& received);
  void Update(const List<Ref<AlbaChangeBaseProto>>& changes);
  void Update(Ref<AlbaChangeBaseProto> change);

  EAlbaStatus AlbaStatus(int location) const;
  // A finished job runs until it is collected.
  bool IsAlbaByAlbaId(int albaId) const;
  bool IsAlbaByAlbaLocation(int location, int locationLv) const;
  bool IsAlbaByCharId(int charId) const;
  Ref<AlbaProto> GetAlbaDataByLocation(int location) const;
  // Until the last job ends; negative when it has.
  double GetRemainMinutes() const;

  static bool GreatSuccessCharStat(Ref<KeTableAlbaData> job, Ref<KeCharData> character);
  static bool GreatSuccessCharAttr(Ref<KeTableAlbaData> job, Ref<KeCharData> character);
  static bool GreatSuccessCharJob(Ref<KeTableAlbaData> job, Ref<KeCharData> character);

  List<Ref<AlbaProto>> Items;

 private:
  void UpdateState(const AlbaChangeStateProto& state);
};

}  // namespace kest
