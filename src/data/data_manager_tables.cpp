// Answers what the tables' rows and expressions ask about the player.
#include <algorithm>

#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/characters/party_data.h"
#include "data/content/alba_data.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/item_rows.h"
#include "tables/client/blackboard/game_objects.h"
#include "tables/client/catalogue/story_progress.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

// Between a soft restart and the next login there is no player, whatever the holders still contain.
const KeAccountData& Account() {
  // Its holders are empty objects and its User is null, so callers may read through the holders
  // freely but must test User first. It is never destroyed, which keeps the reference valid while
  // the program shuts down.
  [[clang::no_destroy]] static const KeAccountData nobody;
  const auto data = KeDataManager::Existing();
  return data && data->User ? *data : nobody;
}

// Lets the tables ask about the player through an interface. It stores nothing and looks the
// account up on each call, so one instance serves across logins.
class StoryProgress : public KeStoryProgress {
 public:
  int Age() const override { return Account().User ? static_cast<int>(Account().User->AgeTypeVar) : 0; }
  int EduTotal() const override { return Account().EduPoint->Total(); }
  int ClearHuntId() const override { return Account().User ? Account().User->ClearHuntId.Value() : 0; }

  bool IsClearStoryInfo(int groupId, int storyId) const override {
    // A User is found only when the manager exists, so Instance() is reached only with one in
    // place.
    return Account().User && KeDataManager::Instance().IsClearStoryInfo(groupId, storyId);
  }

  // Tells apart a character that isn't in the list, one that is there only because ForceMake is
  // set, and a regular entry.
  Job MainCharJob(int charId) const override {
    const auto entry = FindBy(Account().MainCharAllList, &KeCharData::CharId, charId);
    if (!entry) return Job::Unlisted;
    return entry->ForceMake ? Job::Placeholder : Job::Open;
  }

  // No value means the player doesn't own the character, which differs from owning one whose
  // growth is 0.
  std::optional<Growth> SubChar(int charId) const override {
    const auto character = FindBy(Account().SubChars, &KeCharData::CharId, charId);
    if (!character) return std::nullopt;
    return Growth{.awakenLvMax = character->AwakenLvMax, .starLevelMax = character->StarLevelMax};
  }
};

class ExpressionPlayer : public KeExpressionPlayer {
 public:
  std::optional<std::string> Name() const override { return Text(&KeUserData::Name, &KeDataManager::TypedFatherName); }
  std::optional<std::string> DaughterName() const override {
    return Text(&KeUserData::DaughterName, &KeDataManager::TypedDaughterName);
  }

  std::int64_t GoldTotal() const override { return Account().User ? Account().User->GoldTotal.Value() : 0; }
  // Empty when there is no stack for the id, as opposed to a stack that holds 0.
  std::optional<std::int64_t> CharPieceCount(int id) const override { return CountOf(Account().CharPiece->Get(id)); }
  std::optional<std::int64_t> MaterialCount(int id) const override { return CountOf(Account().Material->Get(id)); }

  List<int> SubCharIds() const override {
    List<int> ids;
    for (const auto& character : Account().SubChars) ids.push_back(character->CharId);
    return ids;
  }

  int NormalPartySize() const override { return Account().Party->Get(PartyType::PARTY_NORMAL).Count(); }

  // Walks the table rather than the player's data, so the ids come in table order and one without
  // a row is left out.
  List<int> RunningAlbaIds() const override {
    List<int> ids;
    for (const auto& row : KeTableManager::Instance().Alba()) {
      if (Account().AlbaData->IsAlbaByAlbaId(row->Id)) ids.push_back(row->Id);
    }
    return ids;
  }

  int AlbaLv() const override { return Account().User ? Account().User->AlbaLv.Value() : 0; }

  // True if some item of this slot is worn by nobody, is within the player's level and suits the
  // main character; a JobType of 0 suits every job. `type` is tested first because it proves that
  // the item's row exists, which IsEquipLv() dereferences. Without a player there are no items, so
  // neither User nor MainChar is touched.
  bool IsAvailableEquip(EquipSlotType slot) const override {
    return std::ranges::any_of(Account().Equip->Items, [&](const auto& item) {
      const auto type = TypeInSlot(*item, slot);
      return type && item->CharId < 1 && KeDataRules::IsEquipLv(KeTableManager::Instance().ItemEquip()[item->Id]) &&
             (type->JobType == 0 || type->JobType == static_cast<int>(Account().MainChar->JobType));
    });
  }

  bool IsEquipped(EquipSlotType slot) const override {
    return std::ranges::any_of(Account().Equip->Items,
                               [&](const auto& item) { return item->CharId > 0 && TypeInSlot(*item, slot); });
  }

 private:
  // Until the account exists, the name typed for it, if any.
  static std::optional<std::string> Text(ReactiveProperty<std::string> KeUserData::* field,
                                         std::string KeDataManager::* typed) {
    // Both arguments are member pointers, so the two names share this code. Once there is a user,
    // its own field is used even if it is empty; the typed text is read only before that.
    if (Account().User) return ((*Account().User).*field).Value();
    const auto data = KeDataManager::Existing();
    if (!data || ((*data).*typed).empty()) return std::nullopt;
    return (*data).*typed;
  }

  static std::optional<std::int64_t> CountOf(const Ref<KeStackableItemData>& stack) {
    if (!stack) return std::nullopt;
    return stack->Count.Value();
  }

  // Null when the item is for another slot.
  static Ref<KeTableItemEquTypeData> TypeInSlot(const KeEquipItemData& item, EquipSlotType slot) {
    // An item whose row or type is missing from the tables also gives null, so callers need just
    // one test.
    const auto& tables = KeTableManager::Instance();
    const auto row = tables.ItemEquip()[item.Id];
    const auto type = row ? tables.ItemEquipType()[row->Type] : nullptr;
    return type && type->Slot == static_cast<int>(slot) ? type : nullptr;
  }
};

}  // namespace

// Hands both objects over to the table side. They can be installed before any login, since they
// answer for an empty account until then.
void KeDataManager::Initialize() {
  KeStoryProgress::Use(std::make_unique<StoryProgress>());
  KeExpressionPlayer::Use(std::make_unique<ExpressionPlayer>());
}

// Keeps the id between 0 and the number of rows: with 300 rows, 500 is stored as 300 and -1 as 0.
// The table has to be loaded by then, or every id would become 0.
void KeAccountData::SetTrialTowerMetaID(int metaId) {
  TrialTowerMetaID = std::clamp(metaId, 0, KeTableManager::Instance().TrialTower().Count());
}

}  // namespace kest
