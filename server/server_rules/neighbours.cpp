/*
 * Makes up the other players whom one account meets, with their parties, gear, guilds and visit
 * times, from a seed and the game tables alone. A draw seats each person, rolls her level and
 * build from dice of her own, then deals faces across the whole list. Two rosters, one for the
 * nearby neighbours and one for the far guilds' people, keep their last draw behind a mutex and
 * date it for the second asked about. The lookups read those shared lists, and the ones that hand
 * out people by value clone the records first. Guilds are not stored: they are built from the
 * roster on each call, so they agree with the people in it. Since each roll follows from the one
 * before, adding, removing or moving a dice call changes the people that a seed gives.
 */
#include "server/server_rules/neighbours.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <set>
#include <string_view>

#include "engine/text/strings.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/levels.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/item_rows.h"

namespace kest::server {
namespace {

// Null stands for kPlainWords. The pointer is not owned, and its address is part of the key by
// which a roster knows its last draw.
const NeighbourWords* chosenWords = nullptr;

// A list shorter than the neighbours goes round again.
template <class T>
const T& Nth(const std::vector<T>& list, int index) {
  // Index 41 in a list of 40 gives entry 1. The list must not be empty, since the size is the
  // divisor, so callers whose list may be empty test it first.
  return list[static_cast<std::size_t>(index) % list.size()];
}

// One neighbour in four belongs to no guild.
constexpr int kGuildlessEvery = 4;
// Mixed into a neighbour's dice for her daughter's name.
constexpr std::uint64_t kDaughterNameDice = 0x9e3779b97f4a7c15ULL;
// Also the least that MaxLevel returns, so the span from here to the top is never negative,
// however short the level table is.
constexpr int kLowestLevel = 2;
// Of the education levels, which grow with the level.
constexpr int kLevelsPerEducation = 4;
constexpr int kLevelsPerEnchant = 6;
// Reached for certain from level 60, where 60 / 6 is already 10; at level 54 the extra roll
// decides between 9 and 10.
constexpr int kMaxEnchant = 10;
constexpr int kLevelsPerArmourPiece = 6;
constexpr int kLevelsPerAwakening = 20;
// A neighbour comes back to the game every hour at the most often, and every three days and an hour at the least.
constexpr std::int64_t kShortestVisitGap = kSecondsPerHour;
constexpr std::int64_t kMaxMinutesAway = 3 * 24 * 60;
constexpr std::uint64_t kVisitDice = 0xc2b2ae3d27d4eb4fULL;
// Contribution grows with level alone, so a member list sorted by level is in order of
// contribution too.
constexpr int kContributionPerLevel = 15;
constexpr int kMembersForSubLeader = 4;

// A chain of numbers in which each roll mixes the state left by the last. The same seed and the
// same calls in the same order give the same rolls.
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : state_(seed) {}

  // From 0 up to, not including, `count`.
  int Below(int count) {
    state_ = Mix(state_);
    // The state has moved on even when the count is zero or less and the answer is 0, so such a
    // roll still shifts the ones after it.
    return count > 0 ? static_cast<int>(state_ % static_cast<std::uint64_t>(count)) : 0;
  }
  template <class T>
  const T& Pick(const List<T>& list) {
    return list[Below(list.Count())];
  }

 private:
  std::uint64_t state_;
};

int MaxLevel(const KeTableSet& tables) { return std::max(tables.UserLv().Count(), kLowestLevel); }

// Spreads the levels evenly by index, then moves each by at most one. With 80 levels, index 20
// gets 2 + 20 * 78 / 39 = 42, and so ends at 41, 42 or 43. The clamp keeps the ends within the
// table: index 0 may drop to 1 but no lower.
int NearLevelOf(const KeTableSet& tables, int index, Dice& dice) {
  const int top = MaxLevel(tables);
  const int even = kLowestLevel + index * (top - kLowestLevel) / (kNeighbourCount - 1);
  // Someone stands at the very top.
  const int jitter = index == kNeighbourCount - 1 ? 0 : dice.Below(3) - 1;
  return std::clamp(even + jitter, 1, top);
}

// Far guilds are of every strength, each a mix of levels.
int FarLevelOf(const KeTableSet& tables, Dice& dice) {
  const int top = MaxLevel(tables);
  // The + 1 lets the top level itself come up, as Below leaves out its own count.
  return kLowestLevel + dice.Below(top - kLowestLevel + 1);
}

std::int64_t GuildIdxOf(int index, std::uint64_t seed) {
  // The first few found the guilds, so that none is empty.
  if (index < kNeighbourGuildCount) return kFirstNeighbourGuildIdx + index;
  // Tested after the founders, so index 3 keeps its guild, and 7, 11 and so on up to 39 have none.
  if (index % kGuildlessEvery == kGuildlessEvery - 1) return 0;
  // Taken from the seed and index directly rather than from the neighbour's dice, so a change to
  // her other rolls leaves her guild as it is.
  return kFirstNeighbourGuildIdx + static_cast<std::int64_t>(Mix(seed ^ (index * 31ULL)) % kNeighbourGuildCount);
}

// The best row of that type that she could have found by her level.
Ref<KeTableItemEquData> PieceFor(const KeTableSet& tables, int type, int level) {
  Ref<KeTableItemEquData> best;
  for (const auto& row : tables.ItemEquip()) {
    if (row->Type != type || row->Lv > level) continue;
    // A higher level wins over a higher grade, and of rows equal in both the earlier one stays.
    // The result is null when nothing of the type is within her level.
    if (!best || row->Lv > best->Lv || (row->Lv == best->Lv && row->Grade > best->Grade)) best = row;
  }
  return best;
}

// As many stats as the grade asks, as a drop would roll them, but from her own dice.
List<Ref<EquipOptionProto>> OptionsFor(const KeTableSet& tables, const KeTableItemEquData& row, Dice& dice) {
  using enum EquipOptType;
  const auto grade = tables.ItemEquipGrade()[row.Grade];
  List<EquipOptType> kinds{EOT_STR, EOT_DEX, EOT_WIS, EOT_VIT};
  List<Ref<EquipOptionProto>> options;
  for (int i = 0; grade && i < std::min(grade->MainStatNum, kinds.Count()); ++i) {
    // One step of a shuffle: the kind for place i is picked from those not yet used, so no stat
    // comes twice on a piece. The loop bound stops at the four kinds, however many the grade asks
    // for.
    std::swap(kinds[i], kinds[i + dice.Below(kinds.Count() - i)]);
    const int most = std::max(row.Grade, 1) * kOptionValuePerGrade;
    // The value runs from the grade to `most`, both included. Taking at least 1 for the grade in
    // `most` leaves a piece of grade 0 a range to roll in.
    options.push_back(Share(EquipOptionProto{kinds[i], row.Grade + dice.Below(most - row.Grade + 1)}));
  }
  return options;
}

// Gives the wearer one piece of each type. The level is that of the scratch user, for the party
// members as well as the main character. A type without a fitting row is skipped before any roll,
// so a table change that makes a piece available also shifts the later dice.
void Dress(Call& scratch, const Ref<CharProto>& wearer, const List<int>& types, Dice& dice) {
  for (const int type : types) {
    const auto row = PieceFor(scratch.tables, type, scratch.user.lv);
    if (!row) continue;
    const auto equip =
        Share(EquipProto{.equip_id = row->Id,
                         .equip_idx = "n" + std::to_string(scratch.user.user_idx) + "-" + scratch.NewIdx(),
                         .enchant = std::min(scratch.user.lv / kLevelsPerEnchant + dice.Below(2), kMaxEnchant),
                         .options = OptionsFor(scratch.tables, *row, dice)});
    // Entered among the scratch account's pieces before it is worn, since MakeNeighbour later
    // collects the gear from that account and not from the wearers.
    scratch.AddEquip(equip);
    Wear(scratch, wearer, equip);
  }
}

List<int> WeaponTypes(const KeTableSet& tables, int jobType) {
  List<int> types;
  for (const auto& row : tables.ItemEquipType()) {
    if (row->Slot == static_cast<int>(EquipSlotType::MAIN_WPN) && row->JobType == jobType) types.push_back(row->Id);
  }
  // Only the first type in table order is kept, so a character gets one main weapon even when her
  // job can use several; a job with none gets an empty list.
  return types.empty() ? types : List<int>{types.front()};
}

// Opens one more piece for every six levels, in table order, from the types bound to no job: none
// below level 6, three at level 20.
List<int> ArmourTypes(const KeTableSet& tables, int level) {
  List<int> types;
  for (const auto& row : tables.ItemEquipType()) {
    if (row->JobType == 0 && types.Count() < level / kLevelsPerArmourPiece) types.push_back(row->Id);
  }
  return types;
}

// Each of the six stats rolls on its own from a shared base: at level 30 the base is 30 / 4 = 7,
// so each lands on 7, 8 or 9.
void Educate(Call& scratch, Dice& dice) {
  const int base = scratch.user.lv / kLevelsPerEducation;
  EduProto& edu = *scratch.account.edu_info;
  for (int* level : {&edu.affection, &edu.charm, &edu.harmony, &edu.emotion, &edu.writing, &edu.grace}) {
    *level = base + dice.Below(3);
  }
}

// Fills the open party slots with random sub characters. It stops early if the table runs out of
// them.
void GatherParty(Call& scratch, Dice& dice) {
  const KeTableSet& tables = scratch.tables;
  auto subs = tables.Character().FindAll([](const auto& row) { return row->Type == CharType::CT_CHAR_SUB; });
  const int awakenings = scratch.user.lv / kLevelsPerAwakening;
  // The + 1 counts the main character, who takes a slot but is not in the sub character list.
  while (scratch.account.sub_char_info.Count() + 1 < OpenPartySlots(scratch) && !subs.empty()) {
    const auto row = subs[dice.Below(subs.Count())];
    // Taken out of the pool so that the same character cannot join twice, and so that the loop
    // ends even if slots stay open.
    subs.Remove(row);
    const auto member = AddSubChar(scratch, row->Id);
    // The limit is set along with the level, so both agree: at level 45 a character stands 45 / 20
    // = 2 awakenings above her base.
    member->awaken_lv_max = member->awaken_lv = row->BaseAwakenLv + awakenings;
    member->star_lv_max = member->star_lv = dice.Below(scratch.constants.StarLvMax + 1);
    Dress(scratch, member, WeaponTypes(tables, row->JobType), dice);
  }
}

// A face of their own, never the daughter's that the player sees as hers: the friends' faces.
List<int> FriendsFaces(const KeTableSet& tables) {
  List<int> faces;
  for (const auto& row : tables.Portrait()) {
    const auto character = tables.Character()[row->Char];
    // A portrait whose character has no row is passed over, as is one of a character that is not a
    // sub character.
    if (character && character->Type == CharType::CT_CHAR_SUB) faces.push_back(row->Id);
  }
  return faces;
}

// What a face may not repeat, from the strictest rule to none: a look (that face in that outfit) that anyone has, or
// the face of a mate.
enum class FaceRule { NewLook, NewInGuild, Any };

// Who wears what so far, as the faces are dealt.
class FaceDealer {
 public:
  // The first turn may be larger than the number of faces; Find brings it into range.
  FaceDealer(List<int> faces, int firstTurn) : faces_(std::move(faces)), turn_(firstTurn) {}

  // The next face in turn that the strictest rule allows, among the least worn if it can.
  int Deal(const Neighbour& person) {
    if (faces_.empty()) return 0;
    // Worn by the fewest people so far; 0 as long as some face has not been dealt.
    const int least = std::ranges::min(faces_ | std::views::transform([this](int face) { return Worn(face); }));
    for (const FaceRule rule : {FaceRule::NewLook, FaceRule::NewInGuild, FaceRule::Any}) {
      // Evenness gives way before the rule does: a face already worn more often is taken if it
      // keeps the rule, and only when no face keeps it does the next, looser rule get its try.
      // With no rule left, a least worn face is there to be found, so a list with faces in it
      // always gives one.
      for (const bool evenly : {true, false}) {
        if (const auto face = Find(person, rule, evenly ? least : -1)) return Take(person, *face);
      }
    }
    return 0;
  }

 private:
  // Any number of times worn when `wornTimes` is negative.
  std::optional<int> Find(const Neighbour& person, FaceRule rule, int wornTimes) const {
    for (int step = 0; step < faces_.Count(); ++step) {
      // Starts at the turn and wraps, so each face is looked at once: with 5 faces and turn 3 the
      // order is 3, 4, 0, 1, 2.
      const int face = faces_[(turn_ + step) % faces_.Count()];
      if (wornTimes >= 0 && Worn(face) != wornTimes) continue;
      // NewLook must pass this test and the next, NewInGuild this one alone.
      if (rule != FaceRule::Any && guilds_.contains({person.guild_idx, face})) continue;
      if (rule == FaceRule::NewLook && looks_.contains({face, person.avatar_id})) continue;
      return face;
    }
    return std::nullopt;
  }

  int Worn(int face) const {
    const auto found = worn_.find(face);
    return found == worn_.end() ? 0 : found->second;
  }

  // Records the face in all three tallies that Find reads and moves the turn to the face after it.
  // Each dealt face must go through here, or later ones may repeat it.
  int Take(const Neighbour& person, int face) {
    turn_ = (faces_.IndexOf(face) + 1) % faces_.Count();
    ++worn_[face];
    looks_.insert({face, person.avatar_id});
    guilds_.insert({person.guild_idx, face});
    return face;
  }

  List<int> faces_;
  int turn_ = 0;
  std::map<int, int> worn_;
  // A face with the outfit it was dealt to, over everyone in the list.
  std::set<std::pair<int, int>> looks_;
  // A guild with a face dealt in it; those without a guild share the entry for guild 0.
  std::set<std::pair<std::int64_t, int>> guilds_;
};

// Faces are dealt a guild at a time, those in none as one more, since her own guild's mates come from them: so
// nobody wears a mate's face, nobody on one list looks like another (that face in that outfit) while the faces go
// round, and no face is worn by many more than another. The same world deals the same faces on every draw.
void DealFaces(const KeTableSet& tables, List<Neighbour>& everyone, int firstTurn) {
  List<Neighbour*> order;
  // Pointers into the list itself, so that sorting leaves the people in idx order, on which
  // FindNeighbour relies. The list must not grow while they are in use.
  for (Neighbour& person : everyone) order.push_back(&person);
  std::ranges::sort(order, {}, [](const Neighbour* person) { return std::pair{person->guild_idx, person->user_idx}; });
  FaceDealer dealer(FriendsFaces(tables), firstTurn);
  // Reads the guild and the outfit of each person, so both must be set before the faces are dealt.
  for (Neighbour* person : order) person->portrait_id = dealer.Deal(*person);
}

int AvatarOf(const KeTableSet& tables, JobType job, AgeType age) {
  int chosen = 0;
  for (const auto& row : tables.Avatar()) {
    // Later rows replace earlier ones, so the last outfit in table order that fits the job and age
    // is chosen; 0 means that none fits.
    if (row->ReqJobType == job && row->ReqAge <= static_cast<int>(age)) chosen = row->Id;
  }
  return chosen;
}

// Who someone is before her party is made: the neighbours' dice and the far people's differ by their place.
struct Seat {
  std::uint64_t dice = 0;
  std::int64_t userIdx = 0;
  std::int64_t guildIdx = 0;
  const std::string* name = nullptr;
};

// Each world deals its faces from a place of its own.
int FirstFaceTurn(std::uint64_t seed) { return static_cast<int>(Mix(seed) % 1000); }

Seat NearSeat(std::uint64_t seed, int index) {
  return {.dice = Mix(seed) ^ Mix(static_cast<std::uint64_t>(index) + 1),
          .userIdx = kFirstNeighbourIdx + index,
          .guildIdx = GuildIdxOf(index, seed),
          .name = &Nth(Words().names, index)};
}

// Far person `index` is in the far guild whose share of the far people holds it.
Seat FarSeat(std::uint64_t seed, int index) {
  // The far guilds hold 3, 4 and 5 people in turn, so they begin at 0, 3, 7, 12 and so on: person
  // 7 passes the starts 3 and 7, stops before 12 and lands in guild 2. MakeFarGuild cuts the list
  // by the same FarGuildFirst, so the two agree.
  int guild = 0;
  while (guild + 1 < kFarGuildCount && FarGuildFirst(guild + 1) <= index) ++guild;
  // Counted on from the last neighbour, so that a far person does not share the dice of a near one
  // in the same world.
  return {.dice = Mix(seed) ^ Mix(static_cast<std::uint64_t>(kNeighbourCount + index) + 1),
          .userIdx = kFirstFarNeighbourIdx + index,
          .guildIdx = kFirstFarGuildIdx + guild,
          .name = &Nth(Words().farNames, index)};
}

// Builds one person by playing her account in a scratch call: job, education, gear, then party,
// and at the end copies out what others may see. The caller has already rolled her level from the
// same dice. The portrait stays 0 here, as it depends on everyone else, and so does the time she
// was last seen, as it depends on the clock.
Neighbour MakeNeighbour(const KeTableSet& tables, const Seat& seat, int level, Dice& dice) {
  const SavedAccount empty;
  // A neighbour is made up of the tables alone.
  const SeasonContent noSeason;
  Call scratch(tables, noSeason, empty);
  UserProto& user = scratch.user;
  user.user_idx = seat.userIdx;
  user.lv = level;
  // Gives 1, 2 or 3; 0 is left out.
  user.main_job_type = static_cast<JobType>(1 + dice.Below(3));
  const auto main = OpenJob(scratch, user.main_job_type);
  const AgeType age = Age(scratch);
  const auto& jobs = tables.JobType()[user.main_job_type]->Job;
  // Age 1 takes the first job of the line; the clamp holds younger or older ages to the first or
  // last entry.
  scratch.account.main_job_list.front()->job = jobs[std::clamp(static_cast<int>(age) - 1, 0, jobs.Count() - 1)];
  Educate(scratch, dice);
  Dress(scratch, main, WeaponTypes(tables, static_cast<int>(user.main_job_type)), dice);
  Dress(scratch, main, ArmourTypes(tables, user.lv), dice);
  GatherParty(scratch, dice);
  // Run once the education, the gear and the whole party are in place, and before BattlePoint
  // reads the party.
  RefreshCharacters(scratch);

  // The fields are filled in the order written, so the introduction is rolled before the visit
  // gap. The gap rolls 0 to 4319 minutes on top of the hour, so the longest is three days and 59
  // minutes.
  Neighbour neighbour{
      .user_idx = user.user_idx,
      .user_name = *seat.name,
      .introduce = Nth(Words().introductions, dice.Below(static_cast<int>(Words().introductions.size()))),
      .lv = user.lv,
      .job_type = user.main_job_type,
      .main_job = scratch.account.main_job_list.front()->job,
      .avatar_id = AvatarOf(tables, user.main_job_type, age),
      .edu_total = EducationTotal(*scratch.account.edu_info),
      .guild_idx = seat.guildIdx,
      .visits_every = kShortestVisitGap + kSecondsPerMinute * dice.Below(kMaxMinutesAway)};
  // Falls within one gap from zero, which spreads the neighbours' visits over the clock. It is
  // mixed from the seat's number, not rolled, and leaves the dice untouched.
  neighbour.visits_from =
      static_cast<std::int64_t>(Mix(seat.dice ^ kVisitDice) % static_cast<std::uint64_t>(neighbour.visits_every));
  // Apart from the dice of the rest, so that naming her changes nothing else of the neighbour.
  if (const auto& names = Words().daughterNames; !names.empty()) {
    neighbour.daughter_name = Nth(names, static_cast<int>(Mix(seat.dice ^ kDaughterNameDice) % names.size()));
  }
  neighbour.party.push_back(main);
  for (const auto& member : scratch.account.sub_char_info) neighbour.party.push_back(member);
  for (const auto& piece : scratch.ReadEquips()) neighbour.equips.push_back(records::Clone(piece));
  neighbour.battle_point = BattlePoint(neighbour.party);
  return neighbour;
}

// Keeps person i at place i, so an idx minus the first idx is a place in the list. Faces come
// last, once the whole list is there to compare.
List<Neighbour> DrawNear(const KeTableSet& tables, std::uint64_t seed) {
  List<Neighbour> everyone;
  for (int i = 0; i < kNeighbourCount; ++i) {
    const Seat seat = NearSeat(seed, i);
    Dice dice(seat.dice);
    const int level = NearLevelOf(tables, i, dice);
    everyone.push_back(MakeNeighbour(tables, seat, level, dice));
  }
  DealFaces(tables, everyone, FirstFaceTurn(seed));
  return everyone;
}

List<Neighbour> DrawFar(const KeTableSet& tables, std::uint64_t seed) {
  List<Neighbour> everyone;
  // FarSeat takes a name by remainder, which an empty list cannot give. kPlainWords sets no far
  // names, so with those words there are no far people, and the callers must cope with an empty
  // list.
  if (Words().farNames.empty()) return everyone;
  for (int i = 0; i < kFarNeighbourCount; ++i) {
    const Seat seat = FarSeat(seed, i);
    Dice dice(seat.dice);
    const int level = FarLevelOf(tables, dice);
    everyone.push_back(MakeNeighbour(tables, seat, level, dice));
  }
  // Starts 40 turns after the near faces do, so the two lists do not simply start from the same
  // count.
  DealFaces(tables, everyone, FirstFaceTurn(seed) + kNeighbourCount);
  return everyone;
}

// Drawing everyone is most of what a request that looks at others costs, and the demo account's making and the
// server's ticks draw them many times; only the times they were last seen move with the clock. So the last draw is
// kept, for the same tables, words and seed, and dated for each second.
class DrawnRoster {
 public:
  using Draw = List<Neighbour> (*)(const KeTableSet&, std::uint64_t);
  explicit DrawnRoster(Draw draw) : draw_(draw) {}

  // Holds the lock through a draw, so callers who come at once wait for one draw instead of each
  // making it. The returned list is never changed afterwards: a new second or a new draw makes
  // another, and whoever holds the old one can go on reading it. Only the last seed is kept, so
  // callers who alternate between two seeds draw each time.
  std::shared_ptr<const List<Neighbour>> At(const KeTableSet& tables, std::uint64_t seed, std::int64_t now) {
    const std::scoped_lock lock(mutex_);
    if (const Key wanted{tables.Version(), &Words(), seed}; !(wanted == last_) || !dated_) {
      undated_ = draw_(tables, seed);
      // Set after the draw, so a draw that throws leaves the former key with the former people.
      last_ = wanted;
      // Without this a new draw asked for in the same second would return the former people.
      dated_.reset();
    }
    if (!dated_ || datedAt_ != now) {
      auto everyone = std::make_shared<List<Neighbour>>(undated_);
      // The last visit no later than now is the first one after now less a gap. With visits from
      // 100 every 3600 seconds and now 10000, the first after 6400 is 7300, and the one after
      // that, 10900, is still to come. A visit due at this very second counts as made.
      for (Neighbour& neighbour : *everyone) neighbour.last_seen = NextVisit(neighbour, now - neighbour.visits_every);
      dated_ = std::move(everyone);
      datedAt_ = now;
    }
    return dated_;
  }
  std::shared_ptr<const List<Neighbour>> At(const Reading& call) {
    return At(call.tables, NeighbourSeed(call), call.now);
  }

 private:
  // What a draw depends on. The words are compared by address, not by content, so they must stay
  // as they are while in use.
  struct Key {
    std::uint64_t tables = 0;
    const NeighbourWords* words = nullptr;
    std::uint64_t seed = 0;
    bool operator==(const Key&) const = default;
  };
  Draw draw_;
  std::mutex mutex_;
  Key last_;
  // The people as drawn, with `last_seen` still 0; each second's list starts as a copy of it.
  List<Neighbour> undated_;
  std::shared_ptr<const List<Neighbour>> dated_;
  std::int64_t datedAt_ = 0;
};

// Drawn on first use: the nearby neighbours, and the far guilds' people.
DrawnRoster& NearRoster() {
  static DrawnRoster near(DrawNear);
  return near;
}
DrawnRoster& FarRoster() {
  static DrawnRoster far(DrawFar);
  return far;
}

// A copied neighbour still refers to the roster's own characters and pieces. This replaces them
// with clones, so that a change made by one caller does not show up for the others.
void OwnRecords(Neighbour& neighbour) {
  for (auto& member : neighbour.party) member = records::Clone(member);
  for (auto& equip : neighbour.equips) equip = records::Clone(equip);
}

// Her join date lies one day per level before her last visit: at level 30, thirty days. It
// therefore moves along with her visits.
Ref<GuildMemberProto> MemberOf(const Neighbour& neighbour, GuildGradeType grade) {
  return Share(GuildMemberProto{.guild_idx = neighbour.guild_idx,
                                .member_idx = neighbour.user_idx,
                                .member_grade = grade,
                                .contribute = neighbour.lv * kContributionPerLevel,
                                .join_date = neighbour.last_seen - neighbour.lv * kSecondsPerDay,
                                .member_name = neighbour.user_name,
                                .portrait_id = neighbour.portrait_id,
                                .lv = neighbour.lv,
                                .battle_point = neighbour.battle_point,
                                .time = neighbour.last_seen});
}

// Gathers the people whose guild idx matches and builds the guild around them. Name, notice,
// points and joining terms follow from the index alone or with the leader, so no dice are used.
NeighbourGuild MakeGuild(const KeTableSet& tables, const List<Neighbour>& everyone, int index) {
  const std::int64_t guildIdx = kFirstNeighbourGuildIdx + index;
  List<const Neighbour*> members;
  for (const Neighbour& neighbour : everyone) {
    if (neighbour.guild_idx == guildIdx) members.push_back(&neighbour);
  }
  // The strongest leads.
  std::ranges::sort(members, std::greater{}, [](const Neighbour* member) { return member->lv; });
  // There is always someone in front, because GuildIdxOf puts person `index` in guild `index` for
  // the first six.
  const Neighbour& leader = *members.front();

  NeighbourGuild result;
  for (int i = 0; i < members.Count(); ++i) {
    // A guild big enough has a sub-leader too.
    const auto grade = i == 0                                              ? GuildGradeType::GUILD_GRADE_LEADER
                       : i == 1 && members.Count() >= kMembersForSubLeader ? GuildGradeType::GUILD_GRADE_SUB_LEADER
                                                                           : GuildGradeType::GUILD_GRADE_NORMAL;
    result.members.push_back(MemberOf(*members[i], grade));
  }
  const int levels = std::max(tables.GuildLv().Count(), 1);
  // Stronger leaders have higher guilds, with up to two steps more by index: guild 4 led from
  // level 65 takes row 1 + 3 = 4, held to the last row. Without a row the guild counts as level 1
  // and as full.
  const auto level = tables.GuildLv().Get(std::min(index % 3 + leader.lv / 20, levels - 1));
  const GuildWords& look = Nth(Words().guilds, index);
  result.guild = Share(GuildProto{.guild_idx = guildIdx,
                                  .guild_name = look.name,
                                  .guild_lv = level ? level->Id : 1,
                                  .guild_exp = level ? static_cast<int>(level->Exp / 2) : 0,
                                  .guild_point = 500 * (index + 1),
                                  .guild_crystal = 300 * (index + 2),
                                  .member_cnt = members.Count(),
                                  .max_member_cnt = level ? level->Member : members.Count(),
                                  .guild_leader_idx = leader.user_idx,
                                  .guild_leader_name = leader.user_name,
                                  .guild_leader_portrait_id = leader.portrait_id,
                                  .auto_join = index % 2 == 0,
                                  .concept_ = 1 + index % 4,
                                  .is_cond_battle_point = index % 3 == 1,
                                  .cond_battle_point = index % 3 == 1 ? leader.battle_point / 4 : 0,
                                  .notice = look.notice,
                                  .introduce = look.introduce});
  return result;
}

// Of the far people, those of that guild.
NeighbourGuild MakeFarGuild(const KeTableSet& tables, const List<Neighbour>& far, int index) {
  List<const Neighbour*> members;
  // Guild 4 begins after 3 + 4 + 5 + 3 = 15 people and has 4, so it takes places 15 to 18.
  for (int i = 0; i < FarGuildSize(index); ++i) members.push_back(&far[FarGuildFirst(index) + i]);
  std::ranges::sort(members, std::greater{}, [](const Neighbour* member) { return member->lv; });
  const std::int64_t guildIdx = kFirstFarGuildIdx + index;
  NeighbourGuild result;
  for (int i = 0; i < members.Count(); ++i) {
    result.members.push_back(
        MemberOf(*members[i], i == 0 ? GuildGradeType::GUILD_GRADE_LEADER : GuildGradeType::GUILD_GRADE_NORMAL));
  }
  const Neighbour& leader = *members.front();
  const int levels = std::max(tables.GuildLv().Count(), 1);
  const auto level = tables.GuildLv().Get(std::min(index % 4 + leader.lv / 25, levels - 1));
  result.guild = Share(GuildProto{.guild_idx = guildIdx,
                                  .guild_name = Nth(Words().farGuildNames, index),
                                  .guild_lv = level ? level->Id : 1,
                                  .guild_point = 300 * (index % 9 + 1),
                                  .member_cnt = members.Count(),
                                  .max_member_cnt = level ? level->Member : members.Count(),
                                  .guild_leader_idx = leader.user_idx,
                                  .guild_leader_name = leader.user_name,
                                  .guild_leader_portrait_id = leader.portrait_id,
                                  .concept_ = 1 + index % 4});
  return result;
}

}  // namespace

// The SplitMix64 step: an added constant, then shifts and multiplications that spread each input
// bit over the whole result. The added constant keeps 0 from staying 0. Every person, guild and
// face follows from it, so any change here gives each account another world.
std::uint64_t Mix(std::uint64_t value) {
  value += 0x9e3779b97f4a7c15ULL;
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

const NeighbourWords& Words() { return chosenWords ? *chosenWords : kPlainWords; }
// The next request to a roster sees another address in its key and draws again.
void UseNeighbourWords(const NeighbourWords* words) { chosenWords = words; }

std::uint64_t NeighbourSeed(const Reading& call) { return Mix(static_cast<std::uint64_t>(call.user.user_idx)); }

std::shared_ptr<const List<Neighbour>> SharedNeighbours(const KeTableSet& tables, std::uint64_t seed,
                                                        std::int64_t now) {
  return NearRoster().At(tables, seed, now);
}

std::shared_ptr<const List<Neighbour>> SharedNeighbours(const Reading& call) { return NearRoster().At(call); }

std::int64_t NextVisit(const Neighbour& neighbour, std::int64_t after) {
  // Keeps the division below valid for a neighbour whose gap was never set.
  const std::int64_t every = std::max<std::int64_t>(neighbour.visits_every, 1);
  const std::int64_t since = after - neighbour.visits_from;
  // Rounded down, before the start of the clock too.
  const std::int64_t visits = since / every - (since % every < 0 ? 1 : 0);
  return neighbour.visits_from + (visits + 1) * every;
}

List<Neighbour> Neighbours(const KeTableSet& tables, std::uint64_t seed, std::int64_t now) {
  // Copies the list out of the shared roster, which is dated and may be in use by others.
  List<Neighbour> everyone = *SharedNeighbours(tables, seed, now);
  // Each caller gets records of its own to change.
  for (Neighbour& neighbour : everyone) OwnRecords(neighbour);
  return everyone;
}

List<Neighbour> Neighbours(const Reading& call) { return Neighbours(call.tables, NeighbourSeed(call), call.now); }

std::shared_ptr<const List<Neighbour>> SharedFarNeighbours(const KeTableSet& tables, std::uint64_t seed,
                                                           std::int64_t now) {
  return FarRoster().At(tables, seed, now);
}

std::shared_ptr<const List<Neighbour>> SharedFarNeighbours(const Reading& call) { return FarRoster().At(call); }

// Tests the number ranges only, without drawing anyone, so it also accepts a far idx when the
// words give no far people; FindNeighbour then finds nobody.
bool IsNeighbour(std::int64_t userIdx) {
  return (userIdx >= kFirstNeighbourIdx && userIdx < kFirstNeighbourIdx + kNeighbourCount) ||
         (userIdx >= kFirstFarNeighbourIdx && userIdx < kFirstFarNeighbourIdx + kFarNeighbourCount);
}

bool IsNeighbourName(const Reading& call, std::string_view name) {
  const std::string wanted = ToLower(name);
  const auto named = [&](const Neighbour& other) { return ToLower(other.user_name) == wanted; };
  return std::ranges::any_of(*SharedNeighbours(call), named) || std::ranges::any_of(*SharedFarNeighbours(call), named);
}

std::optional<Neighbour> FindNeighbour(const Reading& call, std::int64_t userIdx) {
  if (!IsNeighbour(userIdx)) return std::nullopt;
  // The far range lies wholly above the near one, so after the check above one comparison tells
  // them apart.
  const bool far = userIdx >= kFirstFarNeighbourIdx;
  const auto everyone = far ? SharedFarNeighbours(call) : SharedNeighbours(call);
  const auto index = static_cast<int>(userIdx - (far ? kFirstFarNeighbourIdx : kFirstNeighbourIdx));
  // Reached when the far list is empty for want of names.
  if (index >= everyone->Count()) return std::nullopt;
  Neighbour found = (*everyone)[index];
  OwnRecords(found);
  return found;
}

Neighbour NeedNeighbour(const Reading& call, std::int64_t userIdx) {
  auto found = FindNeighbour(call, userIdx);
  Require(found.has_value(), KTResult::UnknownUser);
  return std::move(*found);
}

List<NeighbourGuild> NeighbourGuilds(const Reading& call) {
  const auto everyone = SharedNeighbours(call);
  List<NeighbourGuild> guilds;
  for (int i = 0; i < kNeighbourGuildCount; ++i) guilds.push_back(MakeGuild(call.tables, *everyone, i));
  return guilds;
}

std::optional<NeighbourGuild> FindNeighbourGuild(const Reading& call, std::int64_t guildIdx) {
  if (guildIdx < kFirstNeighbourGuildIdx || guildIdx >= kFirstNeighbourGuildIdx + kNeighbourGuildCount) {
    return std::nullopt;
  }
  // The list is held until MakeGuild returns, and the guild keeps copies of what it needs from it.
  return MakeGuild(call.tables, *SharedNeighbours(call), static_cast<int>(guildIdx - kFirstNeighbourGuildIdx));
}

List<NeighbourGuild> BracketGuilds(const Reading& call) {
  return BracketGuilds(call.tables, *SharedNeighbours(call), *SharedFarNeighbours(call));
}

List<NeighbourGuild> BracketGuilds(const KeTableSet& tables, const List<Neighbour>& near, const List<Neighbour>& far) {
  List<NeighbourGuild> guilds;
  for (int i = 0; i < kNeighbourGuildCount; ++i) guilds.push_back(MakeGuild(tables, near, i));
  // With fewer people than the far guilds' sizes add up to, MakeFarGuild would read past the end,
  // so the bracket then has the six near guilds alone.
  if (far.Count() < kFarNeighbourCount) return guilds;
  for (int i = 0; i < kFarGuildCount; ++i) guilds.push_back(MakeFarGuild(tables, far, i));
  return guilds;
}

std::string GuildNameOf(const Neighbour& neighbour) {
  if (neighbour.guild_idx == 0) return {};
  // Tested before the near guilds, since a far idx lies above their first idx too. The index is
  // worked out as in MakeGuild and MakeFarGuild, so the name matches the one on the guild itself.
  if (neighbour.guild_idx >= kFirstFarGuildIdx) {
    return Nth(Words().farGuildNames, static_cast<int>(neighbour.guild_idx - kFirstFarGuildIdx));
  }
  return Nth(Words().guilds, static_cast<int>(neighbour.guild_idx - kFirstNeighbourGuildIdx)).name;
}

std::string GuildNameOf(const Reading& call, const Neighbour& neighbour) {
  const auto& mates = call.State<GuildState>().mates;
  // Mates in the player's guild keep the `guild_idx` they were drawn with, so her own guild's list
  // has to be asked first.
  if (call.account.guild && FindBy(mates, &GuildMemberProto::member_idx, neighbour.user_idx)) {
    return call.account.guild->guild_name;
  }
  return GuildNameOf(neighbour);
}

Side NeighbourSide(const KeTableSet& tables, const Neighbour& neighbour, BattleType type) {
  return CharacterSide(tables, neighbour.party, neighbour.lv, neighbour.main_job, neighbour.avatar_id,
                       neighbour.daughter_name, type);
}

}  // namespace kest::server
