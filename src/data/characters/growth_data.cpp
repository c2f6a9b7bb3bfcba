/*
 * Keeps the relations and the six education values in step with the protocol messages. A full
 * message replaces what is held, while relation changes are applied one by one to the current
 * list.
 */
#include "data/characters/growth_data.h"

#include "data/data_manager.h"
#include "data/new_mark_data.h"
#include "data/record_lists.h"
#include "engine/base/saturating.h"
#include "protocol/core/character.h"

namespace kest {

void KeRelationData::Update(const List<Ref<RelationProto>>& list) { relations = WithoutNulls(list); }

void KeRelationData::Update(const List<Ref<RelationChangeBaseProto>>& changes) {
  // A null list returns before the badges are marked.
  if (changes.IsNull()) return;
  for (const auto& change : WithoutNulls(changes)) {
    if (const auto add = change->relation_change_add) {
      relations.push_back(
          Share(RelationProto{.relation_id = add->relation_id, .all_char_stat_val = add->all_char_stat_val}));
    } else if (const auto reset = change->relation_change_reset) {
      // A reset only touches a relation already held; one for an unknown id is dropped, not added.
      const auto relation = FindBy(relations, &RelationProto::relation_id, reset->relation_id);
      if (relation) relation->all_char_stat_val = reset->all_char_stat_val;
    }
  }
  KeDataManager::Instance().NewMark->IsDirty.Set(true);
}

int KeEduPointData::Total() const {
  // The sum is taken in a wider type and then clamped: two values of 2,000,000,000 with the rest 0
  // give the largest int, not a wrapped negative.
  return Saturate<int>(WideInt{Affection} + Charm + Harmony + Emotion + Writing + Grace);
}

int KeEduPointData::GetEduLevel(int eduId) const {
  // The array order defines the ids, so id 3 reads points[2], Harmony.
  const std::array points{Affection, Charm, Harmony, Emotion, Writing, Grace};
  return eduId >= 1 && eduId <= std::ssize(points) ? points[eduId - 1] : 0;
}

void KeEduPointData::Update(Ref<EduProto> edu) {
  if (!edu) return;
  Affection = edu->affection;
  Charm = edu->charm;
  Harmony = edu->harmony;
  Emotion = edu->emotion;
  Writing = edu->writing;
  Grace = edu->grace;
}

}  // namespace kest
