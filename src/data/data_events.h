#pragma once

#include <string>

#include "engine/async/observable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

enum class NotiType;

// What the player's data has to tell the features, which it cannot call. Reached as `KeDataManager::Events`. The data
// says what kind of data changed; the windows that show it subscribe while they are open.
struct KeDataEvents {
  struct GameEvent {
    std::string key;
    std::string value;
  };
  // What a change set gained, worded for the player.
  struct Gains {
    // The VIP level reached, 0 for none, with its line.
    int vipLevel = 0;
    std::string vipLine;
    List<std::string> lines;
  };
  // Plays of the guild's running picnic that a push told of.
  struct ExplorePlays {
    // The push spoke of another picnic than the one kept as running, which has ended for the guild.
    bool isOther = false;
    // The other members' plays, each with their score now.
    List<Ref<ExploreMemberProto>> members;
    // The picnic's row in the table.
    int metaId = 0;
    bool scoreMoved = false;
  };
  struct Role {
    // The account had no character on this server before.
    bool isNew = false;
    std::string roleId;
    std::string roleName;
    std::string roleLevel;
  };

  Subject<GameEvent> UserExperience;
  // Only in builds with the Nerion platform.
  Subject<Role> RoleLoggedIn;

  // The player's level, with the characters that level with her.
  Subject<> LevelChanged;
  // Gains that a screen asked to have told; the screens' layer shows them as line messages.
  Subject<Gains> GainsToTell;
  // One of the player's characters: her stats, growth, skills, job or avatar; or a new one joined.
  Subject<> CharactersChanged;
  // Who stands in one of her parties.
  Subject<> PartiesChanged;
  Subject<> EquipUpdated;
  // What the bag holds: equipment, materials, jewels or pieces.
  Subject<> ItemsChanged;
  // The player's guild: its record, its balances, her place in it or its members.
  Subject<> GuildChanged;
  // The day dungeons' groups and stages: a purchase, a win, a new day.
  Subject<> DayDungeonChanged;
  // The event dungeons' groups: a clear or a try.
  Subject<> EventDungeonChanged;
  // The guild's running picnic took plays, by a push.
  Subject<ExplorePlays> ExplorePlayed;
  // The land war: its round, its lands, its defenders, the player's battles in it.
  Subject<> LandWarChanged;
  // The idle hunt moved on to another hunting ground.
  Subject<> HuntGroundChanged;
  Subject<> ShopVendorAdded;
  // The part-time jobs: a start, a speed-up or an end. Gives whether the job level rose with it.
  Subject<bool> AlbaChanged;
  // The achievements and the missions: their progress, claims and the mission gauge.
  Subject<> MissionsChanged;
  // The battle passes: their points and premium.
  Subject<> PassChanged;
  // A package or a period offer of the paid store, bought as the store tells.
  Subject<> PaidShopChanged;
  // The offer made once, after a purchase or a defeat: one taken up to show, or given up.
  Subject<> TriggerOfferChanged;
  // A push told of a guild content that began for the player's guild, whose end the data holds already: gives which
  // (`LandWarAttack` for a land of hers under attack, `ExploreOpen`, `GuildRaidOpen`). The lobby badges it.
  Subject<NotiType> GuildNewsPushed;
  // The guild's hall opened, where the news that the lobby badged has been followed.
  Subject<> GuildHallOpened;
  // The game notices that the player turned on or off, once the server has stored them.
  Subject<> NoticeSettingsSaved;
  // The party raids' rooms moved on, as the server tells; those who wait in one ask again.
  Subject<> PartyRaidRoomsChanged;
  // The lobby's companion, or the outfit chosen for one.
  Subject<> HomeCharChosen;
  // The figures turned to silhouettes or back (`IsSubwayMode`).
  Subject<> SubwayModeChanged;
  // The player's day turned: the daily counts, tickets and dungeon wins start again.
  Subject<> NewDay;
  // Gives the new story's number within the main story; the footer offers to open the story modes.
  Subject<int> MainStoryOpened;
};

}  // namespace kest
