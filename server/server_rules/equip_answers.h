#pragma once

#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"

namespace kest::server {

// Who wears the piece, or null while it is in the bag.
inline Ref<CharProto> WearerOf(const Reading& call, const EquipProto& equip) {
  return equip.equip_char_id != 0 ? FindChar(call, equip.equip_char_id) : nullptr;
}

// The answer to a change of one piece: the piece as it now is, its wearer's new stats, and what was paid. The
// answers name these fields in one of two ways.
template <class Res>
void AnswerWithEquip(Call& call, const Ref<EquipProto>& equip, Res& res) {
  ReportEquip(call, equip);
  res.char_info = WearerOf(call, *equip);
  if constexpr (requires { res.equipProto; }) {
    res.equipProto = equip;
    res.change_list = call.TakeChanges();
  } else {
    res.equip_info = equip;
    res.item_change_list = call.TakeChanges();
  }
}

}  // namespace kest::server
