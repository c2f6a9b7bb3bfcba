/*
 * Turns a range of levels into the lines that announce what it opened. Features come from the
 * ContentsOpen table, matched to their texts by kFeatureTexts, and party slots from the level each
 * one requires.
 */
#include "home/rewards/level_openings.h"

#include <array>
#include <utility>

#include "data/data_rules.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/contents_open_manager.h"

namespace kest::KeLevelOpenings {
namespace {

constexpr int kTextPartySlotOpens = 2004720;
// The first slot holds her daughter, and is always open.
constexpr int kPartySlotsAfterFirst = 5;

constexpr std::array<std::pair<EContentsOpen, int>, 9> kFeatureTexts{{
    {EContentsOpen::Guild, 2004711},
    {EContentsOpen::Adenture, 2004712},
    {EContentsOpen::Alba, 2004713},
    {EContentsOpen::PVP, 2004714},
    {EContentsOpen::DayDungeon, 2004715},
    {EContentsOpen::PartyRaid, 2004716},
    {EContentsOpen::Defense, 2004717},
    {EContentsOpen::BossRetry, 2004718},
    {EContentsOpen::TrialTower, 2004719},
}};

// The lower end is left out: from 10 to 12 counts 11 and 12. Ranges that meet at a level therefore
// never tell it twice.
bool Reached(int level, int fromLv, int toLv) { return level > fromLv && level <= toLv; }

}  // namespace

int TextOf(EContentsOpen content) {
  for (const auto& [feature, textId] : kFeatureTexts) {
    if (feature == content) return textId;
  }
  // Between takes 0 as having no line and skips the feature.
  return 0;
}

List<std::string> Between(int fromLv, int toLv) {
  List<std::string> lines;
  for (const auto& row : KeTableManager::Instance().ContentsOpen()) {
    const int textId = TextOf(static_cast<EContentsOpen>(row->Id));
    // A feature that waits for a stage too opens when the stage is cleared, if that comes later.
    if (textId == 0 || !Reached(row->Lv, fromLv, toLv) || !KeContentsOpenManager::CheckContentsOpen(row)) continue;
    lines.push_back(GetString(textId));
  }
  // Slots are counted from 0 here but from 1 in the text, so slot 1 is announced as 2.
  for (int slot = 1; slot <= kPartySlotsAfterFirst; ++slot) {
    if (Reached(KeDataRules::ReqLvPartySet(slot), fromLv, toLv))
      lines.push_back(GetString(kTextPartySlotOpens, slot + 1));
  }
  return lines;
}

}  // namespace kest::KeLevelOpenings
