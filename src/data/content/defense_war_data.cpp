/*
 * Copies the defense war's progress out of messages, whole from a DefenseWarProto or in part from
 * battle and group changes. The opening effect depends on order, as it is found by comparing a
 * battle with the group completed before it.
 */
#include "data/content/defense_war_data.h"

#include "data/record_lists.h"
#include "protocol/battle_guild/defense_war.h"

namespace kest {

void KeDefenseWarData::Clear() {
  // Resets the progress through a blank record; the two flags are not part of it and are reset
  // separately.
  Update(MakeRef<DefenseWarProto>());
  Is_all_dead = false;
  NeedOpenFx = false;
}

void KeDefenseWarData::Update(Ref<DefenseWarProto> progress) {
  if (!progress) return;
  Grp_id = progress->grp_id;
  Grp_open_at = progress->grp_open_at;
  Step = progress->step;
  Lose_count = progress->lose_count;
  Last_open_grp_id = progress->last_open_grp_id;
  Complete_grp_id = progress->complete_grp_id;
  UpdateCharList(progress->plan_char_id_list);
}

void KeDefenseWarData::Update(const List<Ref<DefenseWarChangeBaseProto>>& changes, bool isAllDead) {
  if (changes.IsNull()) return;
  for (const auto& change : WithoutNulls(changes)) {
    if (const auto battle = change->battle_change) {
      Step = battle->step;
      Lose_count = battle->lose_count;
      // Must come before the next line: a change from 3 to 4 sets the flag, but with
      // Complete_grp_id already at 4 it would see no difference.
      UpdateOpenFx(battle);
      Complete_grp_id = battle->complete_grp_id;
    } else if (const auto group = change->grp_change) {
      Grp_id = group->grp_id;
      Grp_open_at = group->grp_open_at;
      Last_open_grp_id = group->last_open_grp_id;
      Step = group->step;
      Lose_count = group->lose_count;
    }
  }
  Is_all_dead = isAllDead;
}

void KeDefenseWarData::UpdateOpenFx(Ref<DefenseWarChangeBattleProto> change) {
  // A battle that sends 0 or the group already held turns the flag off again.
  NeedOpenFx = change->complete_grp_id != 0 && change->complete_grp_id != Complete_grp_id;
}

}  // namespace kest
