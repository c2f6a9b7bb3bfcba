#include <gmock/gmock.h>

#include <random>

#include "engine/text/format.h"
#include "server/call.h"

namespace kest::server {
namespace {

using Pieces = EquipPlaces::Pieces;

Ref<EquipProto> Piece(std::string idx, bool isWorn) {
  auto piece = records::New<EquipProto>();
  piece->equip_idx = std::move(idx);
  piece->equip_char_id = isWorn ? 1 : 0;
  return piece;
}

// Where a look through the list finds the first piece of that idx.
int Looked(const Pieces& equips, std::string_view idx) {
  return equips.IndexWhere([&](const auto& piece) { return piece && piece->equip_idx == idx; });
}

void ExpectFoundAsByALook(const EquipPlaces& places, const Pieces& equips, int idxs) {
  for (int idx = 0; idx < idxs; ++idx) {
    const std::string name = Format("e{0}", idx);
    ASSERT_EQ(places.At(equips, name), Looked(equips, name)) << name;
  }
  const auto inBag = std::ranges::count_if(equips, [](const auto& piece) { return piece && !piece->equip_char_id; });
  ASSERT_EQ(places.inBag, inBag);
}

// The table agrees with a look through the list after every step a save makes of it: pieces added, some null, pieces
// taken out with the last moving into their place, and the table growing from its smallest, whose probes wrap round
// its end and whose removals close the gaps they leave. Pieces taken out are asked for too.
TEST(EquipPlaces, FindsWhatALookThroughTheListFinds) {
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(Format("seed {0}", seed));
    std::mt19937 dice(seed);
    const auto roll = [&](int below) { return static_cast<int>(dice() % static_cast<unsigned>(below)); };
    int made = 0;
    Pieces equips;
    EquipPlaces places;
    places.Build(equips);
    for (int step = 0; step < 600; ++step) {
      if (equips.empty() || roll(5) < 3) {
        const bool isNull = roll(20) == 0;
        equips.push_back(isNull ? nullptr : Piece(Format("e{0}", made++), roll(3) == 0));
        places.Put(equips, equips.Count() - 1);
      } else {
        const int at = roll(equips.Count());
        const int last = equips.Count() - 1;
        // As a save takes a piece out: the last takes its place.
        places.Forget(equips, at);
        if (at != last) {
          places.Move(equips, last, at);
          equips[at] = std::move(equips[last]);
        }
        equips.pop_back();
      }
      ASSERT_NO_FATAL_FAILURE(ExpectFoundAsByALook(places, equips, made + 1)) << "step " << step;
    }
    places.Build(equips);
    ASSERT_NO_FATAL_FAILURE(ExpectFoundAsByALook(places, equips, made + 1));
  }
}

}  // namespace
}  // namespace kest::server
