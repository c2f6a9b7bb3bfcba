// The other players of the local server. Accounts share nothing, so everyone that a player meets in rankings, arenas,
// guilds and chat is made up here, from her account's seed: the same on every request and after a restart.
//
//   const auto rival = NeedNeighbour(call, req.target_user_idx);   // refuses anyone else
//   res.char_list = rival.party;                                  // her characters, in slot order, with stats
//   res.equip_list = rival.equips;                                // what they wear
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/battle/fighters.h"
#include "server/call.h"

namespace kest::server {

inline constexpr int kNeighbourCount = 40;
inline constexpr int kNeighbourGuildCount = 6;
// Far above any account's idx, and numbered as a live server's players would be rather than by round numbers, which
// read as made up on a profile. A guild of her own takes her idx, so the neighbours' guilds stay below every account's.
inline constexpr std::int64_t kFirstNeighbourIdx = 3'184'207;
inline constexpr std::int64_t kFirstNeighbourGuildIdx = 40'517;

struct Neighbour {
  std::int64_t user_idx = 0;
  // Names and introductions are other players' text, shown as typed.
  std::string user_name;
  std::string introduce;
  int portrait_id = 0;
  int lv = 0;
  JobType job_type = JobType::JT_NONE;
  // The Job row that her main character has reached, and the look she wears.
  int main_job = 0;
  int avatar_id = 0;
  int edu_total = 0;
  // Her daughter, by the name that the neighbour gave her.
  std::string daughter_name;
  // Of the party.
  std::int64_t battle_point = 0;
  // 0 without a guild.
  std::int64_t guild_idx = 0;
  // On the server's clock: each comes back to the game every `visits_every` seconds, counted from `visits_from`, and
  // was last seen at the last of those visits.
  std::int64_t last_seen = 0;
  std::int64_t visits_every = 0;
  std::int64_t visits_from = 0;
  // In slot order, the main character first, with skills and stats worked out.
  List<Ref<CharProto>> party;
  // Every piece the party wears; nothing lies in the bag.
  List<Ref<EquipProto>> equips;

  int SubCharCount() const { return party.Count() - 1; }
};

struct NeighbourGuild {
  Ref<GuildProto> guild;
  // The leader first, then by contribution.
  List<Ref<GuildMemberProto>> members;
};

// The part of the day, in the server's time zone, that a line belongs to.
enum class DayPart { Any, Morning, Afternoon, Evening, Night };
// The days of the week that a line belongs to: school and work on weekdays, a free day at the weekend.
enum class WeekPart { Any, Weekdays, Weekend };
// What a guild line says happened, which the guild must bear out: a donation is made as it is said, a beaten boss or
// a level in reach is spoken of only when so, one who says good night is gone until the morning, a picnic not
// tried yet is one that the guild never held, and a raid is spoken of as open, or as not, only when so.
// One who asks what she missed was away, and is told what befell the guild since.
enum class LineTells {
  Nothing,
  Donated,
  RaidBeaten,
  LevelNear,
  GoodNight,
  NoPicnicYet,
  RaidOpen,
  NoRaidOpen,
  AsksWhatWasMissed
};
// Who may say a line: what it tells of the speaker must be so of her.
enum class Who { Anyone, InAGuild, Guildless, GuildStaff };
// What fills a slot of a line: "%1" in the text and the answer stands for the first, "%2" for the second, the same in
// both. Heroes, monsters, bosses, grounds and stages are the world's own; a guild, a level and a party's power in
// thousands are the speaker's, as her profile and guild lists show them.
enum class Topic { None, Hero, Monster, Boss, Ground, Stage, Number, Snack, OwnGuild, OwnLevel, OwnPower };
struct ChatterLine {
  std::string text;
  // Sent after the text between the emoticon markers; 0 for none.
  int emoticon = 0;
  DayPart when = DayPart::Any;
  // What another neighbour says to it a little later; empty for nothing.
  std::string answer;
  LineTells tells = LineTells::Nothing;
  Who who = Who::Anyone;
  Topic first = Topic::None;
  Topic second = Topic::None;
  // A Number slot takes one from `low` to `high`.
  struct Numbers {
    int low = 0;
    int high = 0;
  } numbers;
  WeekPart days = WeekPart::Any;
};
struct GuildWords {
  std::string name;
  std::string notice;
  std::string introduce;
  // What its members talk of besides what every guild does.
  std::vector<ChatterLine> talk;
};
// Lines said to someone: "~" stands for the name of the one spoken to.
using AddressedLines = std::vector<std::string>;
// What the neighbours and their guilds call themselves and say on the server channel. The default world's words are
// as players write them; tests swap in words that look like markup or expressions, to prove that screens show them as
// typed. A list shorter than what it names goes round again.
struct NeighbourWords {
  std::vector<std::string> names;
  std::vector<std::string> introductions;
  std::vector<GuildWords> guilds;
  std::vector<std::string> farGuildNames;
  // The far guilds' people.
  std::vector<std::string> farNames;
  // Their daughters, as players name them; none is a hero's name.
  std::vector<std::string> daughterNames;
  std::vector<ChatterLine> chatter;
  // Snacks, as a Snack slot names them.
  std::vector<std::string> snacks;
  // What her guild's members say among themselves, and when one comes online.
  std::vector<ChatterLine> guildChatter;
  std::vector<ChatterLine> onlineGreetings;
  // To her when she joins, to a newcomer when one joins, and to a new leader; then the newcomer's own first words.
  AddressedLines welcomes;
  AddressedLines newcomerWelcomes;
  // From a mate to her, after she sent the guild gifts.
  AddressedLines giftThanks;
  // What a mate says when the guild levels up, and when a raid or a picnic opens: one that a mate opened, or one that
  // she opened ("~" is she). Then of a picnic held, her new name for the guild ("~" is the name), a large donation of
  // hers, a defence beaten (the mate's own, said by the mate, or hers), a land lost or taken, and the new year.
  struct GuildNewsLines {
    AddressedLines levelUp;
    AddressedLines raidByMate;
    AddressedLines raidByHer;
    AddressedLines picnicByMate;
    AddressedLines picnicByHer;
    AddressedLines picnicHeld;
    AddressedLines renamed;
    AddressedLines donatedByHer;
    AddressedLines defenceBeatenOwn;
    AddressedLines defenceBeatenHers;
    AddressedLines landLost;
    AddressedLines landTaken;
    AddressedLines newYear;
    // What a leader and her fights bring: another guild's war on a land ("~" is that guild), her land-war fight won
    // or lost and her raid fight ("~" is she), a mate's own promotion and demotion, said by that mate ("~" is she),
    // a mate put out ("~" is that mate), and her new notice ("~" is she).
    AddressedLines warDeclared;
    AddressedLines landFoughtWon;
    AddressedLines landFoughtLost;
    // Lost with the defender nearly down.
    AddressedLines landFoughtClose;
    AddressedLines raidFought;
    AddressedLines promoted;
    AddressedLines demoted;
    AddressedLines expelled;
    AddressedLines noticeChanged;
  } guildNews;
  // To her when she comes back after days away.
  AddressedLines welcomeBacks;
  AddressedLines leaderCheers;
  std::vector<std::string> newcomerHellos;
  // Answers to what she says, by what it was: a greeting, a question of what or which, one of yes or no, one of who
  // comes along, thanks, anything else, or whether anyone is still there, which one who is there answers.
  AddressedLines greetingAnswers;
  AddressedLines openAnswers;
  AddressedLines yesNoAnswers;
  AddressedLines invitationAnswers;
  AddressedLines thanksAnswers;
  AddressedLines otherAnswers;
  AddressedLines presenceAnswers;
  // Answers to a question of hers that one of these words names the topic of, before the kind's own ("%1" a hero).
  struct TopicAnswers {
    std::vector<std::string> words;
    std::vector<ChatterLine> answers;
  };
  std::vector<TopicAnswers> topicAnswers;
};
const NeighbourWords& Words();
// Until the next call; null goes back to the default world's. The words must outlive their use.
void UseNeighbourWords(const NeighbourWords* words);
extern const NeighbourWords kPlainWords;

// A well-mixed number from a few, so that each neighbour and each choice gets dice of its own.
std::uint64_t Mix(std::uint64_t value);

// The account's seed; tests may draw other worlds from seeds of their own.
std::uint64_t NeighbourSeed(const Reading& call);

// Everyone, by idx. The levels spread evenly from the first ones to the top, so anyone finds rivals near her own.
List<Neighbour> Neighbours(const Reading& call);
List<Neighbour> Neighbours(const KeTableSet& tables, std::uint64_t seed, std::int64_t now);
// The same, shared with every other caller: for reading, not for changing their records.
std::shared_ptr<const List<Neighbour>> SharedNeighbours(const Reading& call);
std::shared_ptr<const List<Neighbour>> SharedNeighbours(const KeTableSet& tables, std::uint64_t seed, std::int64_t now);
// Of the neighbours or the far people.
bool IsNeighbour(std::int64_t userIdx);
// A name that one of them bears, whatever its letters' case: nobody she can meet shares a name with her.
bool IsNeighbourName(const Reading& call, std::string_view name);
std::optional<Neighbour> FindNeighbour(const Reading& call, std::int64_t userIdx);
// The first time after `after` that the neighbour comes back to the game.
std::int64_t NextVisit(const Neighbour& neighbour, std::int64_t after);
// Refuses an idx that is nobody's with UnknownUser.
Neighbour NeedNeighbour(const Reading& call, std::int64_t userIdx);

// Every guild has a leader and at least one other member; some neighbours belong to none.
List<NeighbourGuild> NeighbourGuilds(const Reading& call);
std::optional<NeighbourGuild> FindNeighbourGuild(const Reading& call, std::int64_t guildIdx);

// The tournament's bracket brings in guilds from farther off too, each with people of its own, so that nobody is in
// two guilds. They are in no ranking here, but answer a profile and fight as the neighbours do.
inline constexpr int kFarGuildCount = 26;
inline constexpr std::int64_t kFirstFarGuildIdx = kFirstNeighbourGuildIdx + 1000;
inline constexpr int kFarGuildSmallest = 3;
inline constexpr int kFarGuildSizes = 3;
constexpr int FarGuildSize(int index) { return kFarGuildSmallest + index % kFarGuildSizes; }
// Where that far guild's people begin among the far people.
constexpr int FarGuildFirst(int index) {
  int first = 0;
  for (int i = 0; i < index; ++i) first += FarGuildSize(i);
  return first;
}
inline constexpr int kFarNeighbourCount = FarGuildFirst(kFarGuildCount);
inline constexpr std::int64_t kFirstFarNeighbourIdx = 5'402'779;
// The far people, by idx, drawn as the neighbours are.
std::shared_ptr<const List<Neighbour>> SharedFarNeighbours(const Reading& call);
std::shared_ptr<const List<Neighbour>> SharedFarNeighbours(const KeTableSet& tables, std::uint64_t seed,
                                                           std::int64_t now);
// The neighbours' own guilds first, then the far ones.
List<NeighbourGuild> BracketGuilds(const Reading& call);
List<NeighbourGuild> BracketGuilds(const KeTableSet& tables, const List<Neighbour>& near, const List<Neighbour>& far);
// Her guild's name, or empty, as the neighbours' guilds are drawn.
std::string GuildNameOf(const Neighbour& neighbour);
// The same as the player sees it: one who is her guild's mate is of her guild, on every screen that names a guild.
std::string GuildNameOf(const Reading& call, const Neighbour& neighbour);

// Her party as a side of a battle, with the main character's skills for that kind of battle.
Side NeighbourSide(const KeTableSet& tables, const Neighbour& neighbour, BattleType type);

}  // namespace kest::server
