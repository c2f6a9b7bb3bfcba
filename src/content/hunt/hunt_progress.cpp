/*
 * Looks up table rows by the ids of the stage being hunted and the last one cleared, and keeps no
 * state of its own.
 */
#include "content/hunt/hunt_progress.h"

#include "data/data_manager.h"
#include "data/user_data.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/client/table_manager.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"

namespace kest::HuntProgress {

Ref<KeTableHuntData> NextStage() { return KeTableManager::Instance().Hunt()[KeDataManager::ClearHuntID()]; }

Ref<KeTableHuntData> ClearedStage() {
  return KeTableManager::Instance().Hunt()[KeDataManager::Instance().User->ClearHuntId.Value()];
}

// Both lookups meet in one row only when no later stage is left. The null check keeps two missing
// rows from passing as a match.
bool IsLastStageCleared() { return ClearedStage() && ClearedStage() == NextStage(); }

int CharPieceOf(int huntGrp) {
  const auto stage =
      KeTableManager::Instance().Hunt().GetHuntGrp(huntGrp).Find([](const auto& row) { return row->CharPiece != 0; });
  return stage ? stage->CharPiece : 0;
}

void ShowCharPiece(int pieceId, Handle<Image> image) {
  KeUIUtils::SetTableIconImage(KeUIUtils::GetItemIconId(RwdType::CharPiece, pieceId), image);
}

}  // namespace kest::HuntProgress
