/*
 * Copies the plain words once and overwrites chosen entries with text that looks like tags,
 * placeholders or expressions, leaving the rest as it was.
 */
#include "support/markup_neighbours.h"

namespace kest::test {

const server::NeighbourWords& MarkupWords() {
  // Built on the first call and shared by every later one, so the reference stays good until the
  // program ends.
  static const server::NeighbourWords words = [] {
    server::NeighbourWords changed = server::kPlainWords;
    // Only the first pair spells out its type: the list takes its element type from it, and the
    // bare braces convert to that.
    for (const auto& [index, name] : {std::pair{3, "<b>Sunny</b>"},
                                      {8, "$Daughter.Name"},
                                      {15, "{Pebble}"},
                                      {21, "<color=#ff0000>Ruby"},
                                      {28, "Cost $0 Less"},
                                      {34, "Nib<size=200>"}}) {
      changed.names[index] = name;
    }
    changed.introductions[4] = "<b>Bold</b> move: I only use bows.";
    changed.introductions[8] = "{$0} and $Method.Grant are not real, are they?";
    changed.guilds[2].name = "<b>Bold</b> Bakers";
    changed.guilds[4] = {"$Guild.Name", "<color=red>Read the notice</color>", "Yes, that is really our name."};
    changed.farGuildNames[23] = "{Xylo}phones";
    changed.chatter[3] = {"<b>LOUD</b> and <color=#ff0000>red</color>, is that how it works?", 0};
    changed.chatter[5] = {"$Daughter.Name says hi", 0};
    changed.chatter[8] = {"{0} {1} <size=90>huge</size> text?", 0};
    changed.chatter[13] = {"[b]old forum tags[/b] don't work here", 0};
    return changed;
  }();
  return words;
}

}  // namespace kest::test
