#pragma once

#include <cstdint>

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

// Progress in the defense war.
class KeDefenseWarData {
 public:
  // Keeps the Main_char values.
  void Clear();
  void Update(Ref<DefenseWarProto> progress);
  void Update(const List<Ref<DefenseWarChangeBaseProto>>& changes, bool isAllDead);
  void UpdateCharList(const List<int>& charIds) { Plan_char_id_list = charIds; }
  void UpdateOpenFx(Ref<DefenseWarChangeBattleProto> change);

  // The group being played, or 0, and the last step played in it.
  int Grp_id = 0;
  std::int64_t Grp_open_at = 0;
  int Step = 0;
  List<int> Plan_char_id_list;
  int Last_open_grp_id = 0;
  int Complete_grp_id = 0;
  int Lose_count = 0;
  bool Is_all_dead = false;
  // The last battle completed a group for the first time.
  bool NeedOpenFx = false;

  int Main_char_id = 0;
  int Main_char_job = 0;
  std::int64_t Main_char_battle_point = 0;
  int Main_char_avatar_id = 0;
};

}  // namespace kest
