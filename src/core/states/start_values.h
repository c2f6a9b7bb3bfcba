// What a game state may be asked to start on.
#pragma once

#include "engine/base/enum.h"

namespace kest {

// The bag's tabs; its tab buttons are named after these.
enum class EInvenTab { None, Equip, Mat, Jewel, PieceEquip, PieceChar };
KEST_ENUM(EInvenTab, None, Equip, Mat, Jewel, PieceEquip, PieceChar);

enum class EBuildingType { NONE = -1, LANDWAR = 0, EXPLORE = 2, RAID = 4 };
KEST_ENUM(EBuildingType, NONE, LANDWAR, EXPLORE, RAID);

}  // namespace kest
