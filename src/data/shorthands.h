#pragma once

#include "data/data_manager.h"
#include "tables/client/table_manager.h"

// For source files that ask these two at every turn.
namespace kest {

inline KeDataManager& Data() { return KeDataManager::Instance(); }
inline KeTableManager& Tables() { return KeTableManager::Instance(); }

}  // namespace kest
