#include "server/server_rules/neighbours.h"

namespace kest::server {

// Friendly and varied, as players name themselves.
const NeighbourWords kPlainWords{
    .names = {"Maple",        "Tobias Reed", "Juniper", "Sunny",       "Rowan",  "Pim",
              "Saffron",      "Odette",      "Dahlia",  "Bartholomew", "Kiko",   "Lumi",
              "Ferdinand",    "Nia",         "Quill",   "Pebble",      "Tansy",  "Oskar",
              "Marigold",     "Bao",         "Elowen",  "Ruby",        "Ziggy",  "Priya",
              "Ansel",        "Clementine",  "Dmitri",  "Wren",        "Clover", "Fable",
              "Yuki",         "Theo",        "Ines",    "Mosswick",    "Nib",    "Ollie the Great",
              "Hazel & Fern", "Cocoa Bean",  "Tamsin",  "Ludo"},
    .introductions = {"Looking for friends to hunt slimes with!", "Tea, naps and boss fights.",
                      "My daughter wants to be a knight. I just want a nap.", "Collecting every hat in the valley.",
                      "Bold move: I only use bows.", "Say hi! I answer every message.",
                      "Stuck on the tower again. Tips welcome.", "Gardener by day, adventurer by night.",
                      "Saving up for the next festival.", "Back after a long break. What did I miss?"},
    .guilds = {{"Lantern Keepers", "Guild raid tonight. Bring potions!", "We keep the lights on in the valley."},
               {"Moss & Mushrooms", "Donate a little every day, please.", "Slow and cosy. Everyone welcome."},
               {"Bold Bakers", "New members: say hello in chat.", "We bake, we battle, we share."},
               {"Tidepool Tea Club", "Arena practice on Saturdays.", "Tea first, questions later."},
               {"Starlight Stitchers", "Read the notice before the raid.", "We sew capes for every hero."},
               {"Kite Flyers", "Try the new tower floors!", "Up, up and away."}},
    .farGuildNames = {"Acorn Patrol",    "Bramble Knights", "Cloudberry Court", "Dandelion Drifters", "Ember Hearth",
                      "Fernway Rangers", "Glowworm Guild",  "Hollow Oak",       "Inkcap Scribes",     "Juniper Jesters",
                      "Kettle & Kite",   "Lark Song",       "Marble Meadow",    "Nettle Watch",       "Otter Ferry",
                      "Puddle Jumpers",  "Quartz Quarry",   "River Reed",       "Snowdrop Circle",    "Thistle Down",
                      "Umber Lanterns",  "Velvet Moths",    "Willow Wardens",   "Xylophones",         "Yarrow Yard",
                      "Zephyr Zest"},
    .chatter = {{"Good morning, valley!", 1},
                {"Anyone up for the boss at the old mill?", 0},
                {"Just pulled a new friend from the gacha", 3},
                {"Who else stayed up for the festival lanterns?", 0},
                {"Tip: upgrade weapons before armour.", 0},
                {"My girl says hi to everyone", 0},
                {"", 2},
                {"Which job did you pick for your girl?", 0},
                {"Is there a trick to the big text on the notice board?", 0},
                {"Lantern Keepers are recruiting, come say hello", 5},
                {"brb, dinner", 0},
                {"The tower floor 12 is tricky. Bring healers!", 0},
                {"Thanks for the help earlier", 4},
                {"Old forum habits die hard", 0}},
};

}  // namespace kest::server
