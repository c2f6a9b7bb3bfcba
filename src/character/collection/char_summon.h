#pragma once

#include "protocol/fwd.h"

namespace kest {

// Takes in a character made from its pieces: its record, its place among the home characters and its relations.
void ApplyCharSummon(const CharSubSummonRes& res);

// The character a piece makes, or 0.
int CharOfPiece(int pieceId);

}  // namespace kest
