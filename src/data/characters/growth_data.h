#pragma once

#include "protocol/character_item/relation.h"
#include "protocol/fwd.h"

namespace kest {

// The completed bonds between sub-characters.
class KeRelationData {
 public:
  void Update(const List<Ref<RelationProto>>& list);
  // Also marks the badges as out of date.
  void Update(const List<Ref<RelationChangeBaseProto>>& changes);

  List<Ref<RelationProto>> relations;
};

// The main character's education.
class KeEduPointData {
 public:
  int Total() const;
  // Ids 1 to 6, in the order of the fields; 0 for any other.
  int GetEduLevel(int eduId) const;
  void Clear() { *this = {}; }
  void Update(Ref<EduProto> edu);

  int Affection = 0;
  int Charm = 0;
  int Harmony = 0;
  int Emotion = 0;
  int Writing = 0;
  int Grace = 0;
};

}  // namespace kest
