/*
 * Answers small questions of eligibility, counting and order from the tables and the player's
 * present data. The VIP level search gets its table column from BenefitColumn and scans the rows
 * for it, while the avatar functions match rows by look, age or job. Nothing is cached, so an
 * answer holds only until the player's level, age, jobs or parties change.
 */
#include "ui/utils/screen_rules.h"

#include <map>

#include "data/characters/char_data.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "protocol/character_item/job.h"
#include "protocol/core/character.h"
#include "shared_rules/daily_tickets.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

// Lets one search serve every benefit by naming the column to read. Types without a column, such
// as FAST_BTL_TOKEN, give null, which ReqVipUserBuffCheckLv turns into 0.
int KeTableVipData::* BenefitColumn(EVIPType type) {
  switch (type) {
    case EVIPType::BOSS_BTL_SKIP: return &KeTableVipData::BossBattleSkip;
    case EVIPType::PVP_BTL_SKIP: return &KeTableVipData::PvpBattleSkip;
    case EVIPType::ALBA_MULTI: return &KeTableVipData::AlbaMulti;
    case EVIPType::VIP_SHOP_OPEN_SLOT: return &KeTableVipData::ShopVipSlot;
    case EVIPType::VIP_SHOP_OPEN_EXP: return &KeTableVipData::VipExpBoxBuy;
    case EVIPType::DAY_DUNGEON_SKIP: return &KeTableVipData::DayDungeonBattleSkip;
    case EVIPType::GUILD_RAID_SKIP: return &KeTableVipData::GuildRaidBattleSkip;
    default: return nullptr;
  }
}

}  // namespace

// The formula follows the enum's numbers: 1 gives 8 and 3 gives 18. A value outside the range
// gives 0.
int KeUIUtils::ReqCharAge(AgeType age) {
  return age >= AgeType::AGE_8 && age <= AgeType::AGE_18 ? static_cast<int>(age) * 5 + 3 : 0;
}

int KeUIUtils::ReqVipUserBuffCheckLv(EVIPType type) {
  const auto column = BenefitColumn(type);
  if (!column) return 0;
  // Starts above the row count, so that a benefit nobody has stays out of reach. With 15 rows, a
  // benefit in rows 4 and 5 gives 4, and one in no row gives 16. The order of the rows does not
  // matter.
  int lowest = Tables().Vip().Count() + 1;
  for (const auto row : Tables().Vip()) {
    if ((*row).*column > 0) lowest = std::min(lowest, row->Id);
  }
  return lowest;
}

int KeUIUtils::DailyTicketsOfHerVip(TokenType type) { return DailyTickets(Tables(), type, Data().User->VipLv.Value()); }

bool KeUIUtils::IsEquipSlot(const Ref<KeTableItemEquTypeData>& type, EquipSlotType slot) {
  return type->Slot == static_cast<int>(slot);
}

// A type with JobType 0 fits every character.
bool KeUIUtils::IsEquipJob(const Ref<KeTableCharacterData>& character, const Ref<KeTableItemEquTypeData>& type) {
  return type->JobType == 0 || type->JobType == character->JobType;
}

std::map<int, int> KeUIUtils::BattlePartyCounts() {
  std::map<int, int> partyCount;
  for (int type = 1; type <= static_cast<int>(PartyType::PARTY_LAND_WAR_DEFENSE); ++type) {
    for (const int charId : KeDataManager::Instance().Party->Get(static_cast<PartyType>(type))) {
      // A 0 ends the party, so ids are expected to be packed at the front.
      if (charId == 0) break;
      ++partyCount[charId];
    }
  }
  return partyCount;
}

int KeUIUtils::SortBattlePoint(const Ref<KeCharData>& x, const Ref<KeCharData>& y) {
  const std::pair first(x->Parameters->battle_point, x->CharId);
  const std::pair second(y->Parameters->battle_point, y->CharId);
  // Reversed on purpose to sort downwards: 500 against 300 gives -1, so `x` leads. At equal
  // points, id 12 comes before id 7.
  return (first < second) - (first > second);
}

bool KeUIUtils::IsLockCharMain(const Ref<KeTablePortraitData>& portrait) {
  const KeDataManager& data = KeDataManager::Instance();
  const auto character = Tables().Character()[portrait->Char];
  const auto isHerJob = [&](const Ref<JobProto>& job) { return static_cast<int>(job->job_type) == character->JobType; };
  // The null check must come first, since `isHerJob` reads `character`. A missing character or
  // avatar row counts as locked.
  if (!character || std::ranges::none_of(data.MainCharJobList, isHerJob)) return true;
  const auto avatar = Tables().Avatar().Find([&](const auto& row) { return row->CharShow == portrait->Show; });
  return !avatar || static_cast<int>(data.User->AgeTypeVar) < avatar->ReqAge;
}

Ref<KeTableAvatarData> KeUIUtils::FindMainAvatarData(int charId, bool isDefault) {
  const auto character = Tables().Character()[charId];
  if (!character) return MakeRef<KeTableAvatarData>();
  const int age = static_cast<int>(KeDataManager::Instance().User->AgeTypeVar);
  const JobType job = isDefault ? JobType::JT_NONE : static_cast<JobType>(character->JobType);
  // The age must match exactly here, whereas IsLockCharMain accepts any age from ReqAge up.
  return Tables().Avatar().Find([&](const auto& row) { return row->ReqAge == age && row->ReqJobType == job; });
}

}  // namespace kest
