/*
 * Lets blackboard expressions ask about the player, the configuration and Korean text, and start a
 * few tutorial actions. RegisterGameObjects binds the objects to the names that expressions use; a
 * call is then matched by method name and ends in a value, MethodNotFound or InvalidParameter,
 * while an unknown property gives null. Facts about the player come from one process-wide
 * KeExpressionPlayer, which starts as the logged-out base and is replaced through Use.
 */
#include "tables/client/blackboard/game_objects.h"

#include "core/config/config.h"
#include "core/options/option_manager.h"
#include "core/states/game_state_manager.h"
#include "core/utils/text_utils.h"
#include "engine/text/strings.h"
#include "protocol/core/enums.h"
#include "tables/blackboard/blackboard.h"
#include "tables/blackboard/library_objects.h"
#include "tables/client/text.h"

namespace kest {
namespace {

using enum MethodResult;

// The slot is filled on first use, so Current() has a player to return even before Use is called.
// With no_destroy the player is not torn down at exit, and code that runs late can still read it.
std::unique_ptr<KeExpressionPlayer>& PlayerSlot() {
  [[clang::no_destroy]] static auto player = std::make_unique<KeExpressionPlayer>();
  return player;
}

const KeExpressionPlayer& Player() { return KeExpressionPlayer::Current(); }

// The fallback replaces only an absent name; a name that is present but empty is kept.
BValue NameValue(std::optional<std::string> name, const char* fallback) {
  return MakeRef<StringValue>(name.value_or(fallback));
}

// A Korean particle, as the ids of its two forms.
struct Particle {
  // Marks a form that adds nothing: ToPredicative leaves a word that ends in a vowel unchanged.
  static constexpr int kNone = 0;

  std::string_view method;
  std::string_view alias;
  int afterConsonant;
  int afterVowel;
  // Further parameters are accepted but ignored, since only the first is read.
  bool allowsMoreParameters = false;
};

// A method is found by either of its two names. ToPossessive has one form, so it gives the same id
// twice.
constexpr Particle kParticles[] = {
    {"ToSubject", "ToSubject", 2001668, 2001669},  {"ToTopic", "ToTopic", 2001670, 2001671, true},
    {"ToObject", "ToObject", 2001672, 2001673},    {"ToPossessive", "Of", 2001674, 2001674},
    {"ToConjunctive", "With", 2001675, 2001676},   {"ToPredicative", "Is", 2001677, Particle::kNone},
    {"ToVocative", "Hey", 2001678, 2001679, true},
};

class BStringObject : public BObjectBase {
 public:
  MethodReturn CallMethod(Blackboard&, std::string_view method, BValues parameters) override {
    for (const Particle& particle : kParticles) {
      if (method != particle.method && method != particle.alias) continue;
      // Parameters are checked only after the name has matched, so an unknown method reports
      // MethodNotFound whatever it was passed.
      if (parameters.empty() || (parameters.size() > 1 && !particle.allowsMoreParameters)) return InvalidParameter;
      return MakeRef<StringValue>(WithParticle(parameters[0]->ToString(), particle));
    }
    return MethodNotFound;
  }

 private:
  static std::string WithParticle(const std::string& word, const Particle& particle) {
    // The stripped word serves only to pick the form; the particle is added to the word as it was
    // given. For ToSubject, a final consonant picks text 2001668, otherwise 2001669.
    const bool endsInConsonant = KeUtils::HasFinalConsonant(KeUtils::GetPureLetterString(word));
    const int id = endsInConsonant ? particle.afterConsonant : particle.afterVowel;
    return id == Particle::kNone ? word : word + GetString(id);
  }
};

class BConfigObject : public BObjectBase {
 public:
  // The current config is fetched at each read, so nothing here has to be refreshed when it
  // changes.
  BValue GetProperty(std::string_view property) override {
    const KeConfig& config = KeConfigManager::Current();
    if (property == "EntryVersion") return IntValue::Parse(config.EntryMetaVersion);
    if (property == "AssetVersion") return IntValue::Parse(config.AssetBundleVersion);
    if (property == "Revision") return IntValue::Parse(config.Revision);
    if (property == "Tag") return MakeRef<StringValue>(config.Tag);
    if (property == "MajorMinor") return FloatValue::Parse(config.StoreVersion);
    if (property == "Version") return MakeRef<StringValue>(config.GetVersion());
    return Const::Null();
  }
};

// `Has(id, count)` over one kind of stack.
class BStackObject : public BObjectBase {
 public:
  MethodReturn CallMethod(Blackboard&, std::string_view method, BValues parameters) override {
    if (method != "Has") return MethodNotFound;
    const List<int> numbers = GetInts(parameters, 2);
    if (numbers.empty()) return InvalidParameter;
    // A missing stack is false even for a count of 0, unlike a stack that exists and holds 0. With
    // 3 held, a count of 3 is true and 4 is false.
    const std::optional<std::int64_t> held = CountOf(numbers[0]);
    return Const::Bool(held && *held >= numbers[1]);
  }

 private:
  // Supplies the amount held for `Has`; nullopt means that there is no such stack.
  virtual std::optional<std::int64_t> CountOf(int id) const = 0;
};

class BCharPieceObject : public BStackObject {
  std::optional<std::int64_t> CountOf(int id) const override { return Player().CharPieceCount(id); }
};

class BMaterialObject : public BStackObject {
  std::optional<std::int64_t> CountOf(int id) const override { return Player().MaterialCount(id); }
};

class BGoldObject : public BObjectBase {
 public:
  MethodReturn CallMethod(Blackboard&, std::string_view method, BValues parameters) override {
    if (method != "Has") return MethodNotFound;
    const List<int> amount = GetInts(parameters, 1);
    if (amount.empty()) return InvalidParameter;
    // Gold has no missing state: a player who has not logged in holds 0, so `Has(0)` is true.
    return Const::Bool(Player().GoldTotal() >= amount[0]);
  }
};

class BCharObject : public BObjectBase {
 public:
  MethodReturn CallMethod(Blackboard&, std::string_view method, BValues parameters) override {
    if (method == "Party") {
      if (!parameters.empty()) return InvalidParameter;
      // A party needs at least two members; one alone does not count.
      return Const::Bool(Player().NormalPartySize() > 1);
    }
    if (method == "IsAvailable") {
      if (parameters.size() != 1) return InvalidParameter;
      const std::string content = parameters[0]->ToString();
      return Const::Bool(content == "Alba" || content == "Battle");
    }
    if (method == "DoAlba") return DoAlba(GetInts(parameters, 2));
    // Unknown names are turned down before the shared parsing of a single number below.
    if (method != "Has" && method != "Cnt" && method != "AblaLv") return MethodNotFound;

    const List<int> number = GetInts(parameters, 1);
    if (number.empty()) return InvalidParameter;
    if (method == "Has") return Const::Bool(Player().SubCharIds().Contains(number[0]));
    // Both are minimums: `Cnt(3)` is true with three or more sub characters, and AblaLv compares
    // AlbaLv() in the same way.
    return Const::Bool((method == "Cnt" ? Player().SubCharIds().Count() : Player().AlbaLv()) >= number[0]);
  }

 private:
  static MethodReturn DoAlba(const List<int>& range) {
    if (range.empty()) return InvalidParameter;
    // A reversed range gives null rather than false. Both ends are included, so 5 and 7 match a
    // running job with id 7, and equal ends ask about one job.
    if (range[0] > range[1]) return Const::Null();
    const auto inRange = [&](int id) { return id >= range[0] && id <= range[1]; };
    return Const::Bool(std::ranges::any_of(Player().RunningAlbaIds(), inRange));
  }
};

}  // namespace

const KeExpressionPlayer& KeExpressionPlayer::Current() { return *PlayerSlot(); }

// Takes ownership and destroys the former player, so a reference obtained from Current() must not
// be kept across this call. The player must not be null, because Current() dereferences the slot.
void KeExpressionPlayer::Use(std::unique_ptr<KeExpressionPlayer> player) { PlayerSlot() = std::move(player); }

BValue BFatherObject::GetProperty(std::string_view property) {
  return property == "Name" ? NameValue(Player().Name(), "Father") : Const::Null();
}

BValue BDaughterObject::GetProperty(std::string_view property) {
  return property == "Name" ? NameValue(Player().DaughterName(), "Daughter") : Const::Null();
}

MethodReturn BDaughterObject::CallMethod(Blackboard&, std::string_view method, BValues parameters) {
  if (method != "IsAvailableEquip" && method != "IsEquipped") return MethodNotFound;
  // The one parameter may be the slot's name or its number. A wrong count and a text that fails to
  // parse both end in InvalidParameter.
  const auto slot = parameters.size() == 1 ? ParseEnumOrNumber<EquipSlotType>(parameters[0]->ToString()) : std::nullopt;
  if (!slot) return InvalidParameter;
  return Const::Bool(method == "IsEquipped" ? Player().IsEquipped(*slot) : Player().IsAvailableEquip(*slot));
}

MethodReturn BMethodObject::CallMethod(Blackboard&, std::string_view method, BValues) {
  if (method == "InitFilter") {
    KeOptionData& options = KeOptionManager::Instance().GetData();
    // Saves the old filter and sets All in one step. The filter has to be put back before this
    // runs again, since a second run would save All as the backup.
    FilterBackUp = std::exchange(options.CharacterCollectionFilterBy, ECharacterFilterBy::All);
    return Const::True();
  }
  if (method == "GoHome") {
    // Without an existing state manager nothing changes, and the call still returns true.
    if (const auto states = KeGameStateManager::Existing()) states->ChangeState(EGameState::Home);
    return Const::True();
  }
  return MethodNotFound;
}

// The objects defined here hold no data of their own; the player slot and FilterBackUp are
// process-wide. Registering them on several blackboards therefore gives the same answers on each.
void RegisterGameObjects(Blackboard& blackboard) {
  blackboard.SetStaticVar("Logic", MakeRef<BLogicObject>());
  blackboard.SetStaticVar("String", MakeRef<BStringObject>());
  blackboard.SetStaticVar("Config", MakeRef<BConfigObject>());
  blackboard.SetStaticVar("Father", MakeRef<BFatherObject>());
  blackboard.SetStaticVar("Daughter", MakeRef<BDaughterObject>());
  blackboard.SetStaticVar("CharPiece", MakeRef<BCharPieceObject>());
  blackboard.SetStaticVar("Gold", MakeRef<BGoldObject>());
  blackboard.SetStaticVar("Material", MakeRef<BMaterialObject>());
  blackboard.SetStaticVar("Char", MakeRef<BCharObject>());
  blackboard.SetStaticVar(BMethodObject::kName, MakeRef<BMethodObject>());
}

}  // namespace kest
