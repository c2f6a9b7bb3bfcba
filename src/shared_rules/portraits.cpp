/*
 * Matches portraits to looks by the Show id that their rows share, not by portrait or avatar id.
 */
#include "shared_rules/portraits.h"

#include "tables/catalogue/character_rows.h"
#include "tables/table_set.h"

namespace kest {

int PortraitAfterLooks(const KeTableSet& tables, int portraitId, int oldAvatarId, int newAvatarId) {
  const auto worn = tables.Portrait()[portraitId];
  const auto before = tables.Avatar()[oldAvatarId];
  const auto after = tables.Avatar()[newAvatarId];
  // An unknown id of the three leaves the portrait unchanged, as does one that shows something
  // else.
  if (!worn || !before || !after || worn->Show != before->CharShow) return portraitId;
  const auto next = tables.Portrait().Find([&](const auto& row) { return row->Show == after->CharShow; });
  return next ? next->Id : portraitId;
}

}  // namespace kest
