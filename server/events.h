// What a feature can listen for with KEST_ON. Any struct can be an event: raise it with Call::Raise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/core/enums.h"

namespace kest::server {

// An account has just been made, at level 1.
struct NewAccount {};

// Follows NewAccount for a demo account, once that has been advanced.
struct DemoAccount {};

// Follows DemoAccount once the demo guild has its mates, for what the guild did together before.
struct DemoGuild {};

// Comes before the account's first request of a day in the base time zone, though not on the day it was made.
struct NewDay {};

struct LevelUp {
  int from;
  int to;
};

// About once a second for each player whose session stands. Its pushes go out at once. Listeners go by call.now, never
// by counting ticks, so that a test can pass the time and tick once.
struct Tick {
  // When her session last ticked, or when she logged in for its first tick.
  std::int64_t previous = 0;
};

// The player did something that missions count.
struct Progress {
  AchieveMissionType type;
  std::int64_t amount = 1;
};

// She said something on a chat channel: through the game server, or on the cloud chat service, which tells it.
struct ChatHeard {
  ChatMessageType channel = ChatMessageType::CHAT_MESSAGE_NONE;
  std::string text;
  int speech_bubble_id = 0;
};

// Her client's push channel has just logged in, and has emptied its chat: what it should show again goes now.
struct ChannelOpened {};

// Someone joined her guild: she herself, or a newcomer whom the staff let in.
struct GuildJoined {
  std::int64_t member_idx = 0;
};
// Her guild has a new leader.
struct GuildLeaderChanged {
  std::int64_t leader_idx = 0;
};
// Something happened to her guild that its members talk about.
struct GuildNews {
  enum class Kind {
    LevelUp,
    RaidOpened,
    PicnicOpened,
    PicnicHeld,
    Renamed,
    Donated,
    DefenceBeaten,
    LandLost,
    LandTaken,
    // Another guild declared war on a land of hers; `name` is that guild.
    WarDeclared,
    // She fought in the land war or the guild raid; `amount` is 1 for a won fight, or the raid's damage.
    LandFought,
    RaidFought,
    // What a leader does: `name` is the mate promoted, demoted or put out.
    Promoted,
    Demoted,
    Expelled,
    NoticeChanged
  };
  Kind kind = Kind::LevelUp;
  // Who opened the raid or picnic, renamed the guild, donated, had a defence beaten or was promoted: she or a mate.
  std::int64_t by = 0;
  // Of a donation, in diamonds; of a raid or picnic opened, the guild points it cost.
  std::int64_t amount = 0;
  std::string name;
  // When it happened, if before now: a war that ran out while she was away ended then.
  std::int64_t at = 0;
  // Of her fight, how long it plays on her screen: nobody speaks of its end before she has seen it.
  std::int64_t lasts = 0;
  // Of a land-war fight she lost: the defender had little life left.
  bool close = false;
};

// She sent gifts to these mates of her guild.
struct GuildGiftsSent {
  std::vector<std::int64_t> receivers;
};
// A mate of her guild donated, as they said in the guild's channel.
struct GuildMateDonated {
  std::int64_t member_idx = 0;
};
// One of her guild's members came online.
struct GuildMateOnline {
  std::int64_t member_idx = 0;
  // When the mate was last seen before.
  std::int64_t away_from = 0;
};
// She is back after an absence: she was last there at `away_from`.
struct CameBack {
  std::int64_t away_from = 0;
};

// The platform's store took the player's money for a product, and tells the server so. The same order may be told
// again; it is paid once.
struct StorePurchase {
  std::string orderId;
  std::string productId;
  // The table row that was sold.
  int rowId = 0;
};

}  // namespace kest::server
