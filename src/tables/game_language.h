/*
 * Lists the language choices of a table set. KeTableSet appends the value's name to file names
 * that end in an underscore, so renaming one changes the file asked for.
 */
#pragma once

#include "engine/base/enum.h"

namespace kest {

// System stands for the device's language.
enum class GameLanguage {
  System,
  German,
  English,
  Spanish,
  Finnish,
  French,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Portuguese,
  Russian,
  Thai,
  Vietnamese,
  Malay,
  ChineseSimplified,
  ChineseTraditional,
  Unknown,
};
KEST_ENUM(GameLanguage, System, German, English, Spanish, Finnish, French, Indonesian, Italian, Japanese, Korean,
          Portuguese, Russian, Thai, Vietnamese, Malay, ChineseSimplified, ChineseTraditional, Unknown);

}  // namespace kest
