#pragma once

#include <array>

#include "server/call.h"

namespace kest::server {

// The sums that a character's stats are made from.
class StatSheet {
 public:
  // Tables name a stat by the number of its StatusType. An unknown one is ignored.
  void Add(int status, float value);
  void Add(StatusType status, float value) { Add(static_cast<int>(status), value); }
  float operator[](StatusType status) const { return values_.at(static_cast<int>(status)); }

  // A final value is its flat part times one plus its percentage part.
  Ref<CharParamProto> ToParam() const;

  // The attribute that adds to attack.
  StatusType mainAttribute = StatusType::Str;

 private:
  std::array<float, static_cast<int>(StatusType::AttrResPro) + 1> values_{};
};

// `job` is the main character's Job row; 0 takes the character's first row.
Ref<KeTableCharStatData> StatRow(const KeTableSet& tables, int charId, int job = 0);

// Anyone at that level with nothing else: a monster, or a made-up opponent.
StatSheet BaseStats(const KeTableSet& tables, int charId, int level, int job = 0);

// One of the player's characters, with growth, equipment, skills and bonds. For a preview, pass an edited clone.
StatSheet StatsOf(const Reading& call, const CharProto& character);

}  // namespace kest::server
