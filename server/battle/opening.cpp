/*
 * Builds both sides from one row of the event battle table and has Fight play them with a fixed
 * seed, so that the same tables give the same record.
 */
#include "server/battle/opening.h"

#include "server/battle/simulator.h"
#include "tables/catalogue/content_tables.h"

namespace kest::server {
namespace {

constexpr int kScriptId = 1;
constexpr std::uint32_t kSeed = 1;

// Each id takes the level at its own index, so there must be a level for each id.
Side Cast(const KeTableSet& tables, const List<int>& charIds, const List<int>& levels) {
  Side side;
  for (int i = 0; i < charIds.Count(); ++i) side.push_back(MakeFighter(tables, charIds[i], levels[i]));
  return side;
}

}  // namespace

Ref<BattleStartProto> OpeningBattle(const KeTableSet& tables) {
  const auto script = Need(tables.EventBtlSet()[kScriptId], KTResult::BadMetaData);
  return Fight(tables, {.allies = Cast(tables, script->AllyChar, script->AllyLv),
                        .enemies = Cast(tables, script->EnemyChar, script->EnemyLv),
                        .maxTurn = script->Turn,
                        .metaId = script->Id,
                        .seed = kSeed});
}

}  // namespace kest::server
