#pragma once

#include "engine/base/ref.h"
#include "engine/scene/object.h"
#include "tables/fwd.h"

namespace kest {

class Image;

// How far the player has come through the hunting grounds.
namespace HuntProgress {

// It stays on the final stage once that is cleared.
Ref<KeTableHuntData> NextStage();
// Null before the first clear.
Ref<KeTableHuntData> ClearedStage();
bool IsLastStageCleared();

// The first character piece that a hunting ground's stages give, or 0.
int CharPieceOf(int huntGrp);
void ShowCharPiece(int pieceId, Handle<Image> image);

}  // namespace HuntProgress
}  // namespace kest
