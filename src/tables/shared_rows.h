#pragma once

#include "engine/async/disposable.h"

namespace kest {

// Until disposed, the rows parsed from a table's text are kept, and a table of the same rows that loads the same text
// again, in any table set, takes them in place of parsing it: rows never change once parsed. Only for a process that
// starts the game and its server over and over on the same tables, as the tests do.
Disposable ShareParsedTables();
bool IsSharingParsedTables();

}  // namespace kest
