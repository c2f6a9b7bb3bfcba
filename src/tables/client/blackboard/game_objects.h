// What expressions can ask about the game.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/options/option_data.h"
#include "protocol/fwd.h"
#include "tables/blackboard/value.h"

namespace kest {

// The player as expressions see them. This base is a player who has not logged in.
class KeExpressionPlayer {
 public:
  virtual ~KeExpressionPlayer() = default;

  static const KeExpressionPlayer& Current();
  static void Use(std::unique_ptr<KeExpressionPlayer> player);

  // Nothing until the user data exists, or the main character.
  virtual std::optional<std::string> Name() const { return std::nullopt; }
  virtual std::optional<std::string> DaughterName() const { return std::nullopt; }

  virtual std::int64_t GoldTotal() const { return 0; }
  // Nothing when there is no such stack.
  virtual std::optional<std::int64_t> CharPieceCount(int id) const { return std::nullopt; }
  virtual std::optional<std::int64_t> MaterialCount(int id) const { return std::nullopt; }

  virtual List<int> SubCharIds() const { return {}; }
  virtual int NormalPartySize() const { return 0; }
  // The part-time jobs that are running and have a row.
  virtual List<int> RunningAlbaIds() const { return {}; }
  virtual int AlbaLv() const { return 0; }

  // Whether an item for that slot is worn by nobody and suits the main character's job and the player's level.
  virtual bool IsAvailableEquip(EquipSlotType slot) const { return false; }
  // Whether anybody wears an item in that slot.
  virtual bool IsEquipped(EquipSlotType slot) const { return false; }
};

class BFatherObject : public BObjectBase {
 public:
  BValue GetProperty(std::string_view property) override;
};

class BDaughterObject : public BObjectBase {
 public:
  BValue GetProperty(std::string_view property) override;
  MethodReturn CallMethod(Blackboard& blackboard, std::string_view method, BValues parameters) override;
};

// The actions that tutorials run when they start and end.
class BMethodObject : public BObjectBase {
 public:
  static constexpr const char* kName = "Method";

  MethodReturn CallMethod(Blackboard& blackboard, std::string_view method, BValues parameters) override;

  // The collection's filter as "InitFilter" found it, for the tutorial to put back.
  static inline ECharacterFilterBy FilterBackUp = ECharacterFilterBy::All;
};

void RegisterGameObjects(Blackboard& blackboard);

}  // namespace kest
