// The queries of this folder's tables that answer with the client's texts.

#include "tables/catalogue/content_tables.h"
#include "tables/client/text.h"

namespace kest {

std::string KeTableEventDungeonStage::GetStageLv(int step) const {
  constexpr int kTextBeforeFirstStep = 2003578;
  constexpr int kLastStep = 8;
  if (step < 1 || step > kLastStep) return {};
  return GetString(kTextBeforeFirstStep + step);
}

}  // namespace kest
