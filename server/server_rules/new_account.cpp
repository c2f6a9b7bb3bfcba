/*
 * Checks a proposed player name and fills in the fields of a new account. Starting values come
 * partly from constants and partly from the first rows of tables, so row order there matters. The
 * job chosen by the caller decides the avatar, the first character, the portrait and the first
 * piece of equipment.
 */
#include "server/server_rules/new_account.h"

#include "engine/text/strings.h"
#include "server/handler.h"
#include "server/server_rules/levels.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/shop_rows.h"

namespace kest::server {
namespace {

constexpr int kStartingGold = 5000;
constexpr int kStartingDia = 300;

// Takes the first ItemEquip row whose type belongs to the job, grants it and puts it on the main
// character. A job with no such row starts without one.
void GiveFirstWeapon(Call& call, JobType job) {
  const auto weapon = call.tables.ItemEquip().Find(
      [&](const auto& row) { return call.tables.ItemEquipType()[row->Type]->JobType == static_cast<int>(job); });
  if (weapon) Wear(call, MainChar(call), GrantEquip(call, weapon->Id));
}

}  // namespace

bool IsValidName(const Reading& call, std::string_view name) {
  // Counted in UTF-16 units, so a character outside the basic plane, such as most emoji, counts as
  // two. Both limits are inclusive.
  const int length = Utf16Length(name);
  return length >= call.constants.NameLenMin && length <= call.constants.NameLenMax && !IsBlank(name) &&
         !call.tables.GetCheckBanName(name);
}

void SetUpAccount(Call& call, JobType job) {
  Account& account = call.account;
  UserProto& user = call.user;
  account.created_at = user.last_hunt_reward_at = call.now;
  user.lv = 1;
  user.vip_lv = call.tables.Vip().Get(0)->Id;
  user.equip_slot_id = call.tables.InvenEquSlot().Get(0)->Id;
  user.gold_free = kStartingGold;
  user.dia_free = kStartingDia;
  RefillTokens(call);

  user.main_job_type = job;
  user.avatar_id = AvatarFor(call, job);
  // The character opened here also gives the portrait and the first home image, so this comes
  // before both.
  const int daughter = user.home_char_id = OpenJob(call, job)->char_id;
  user.portrait_id = call.tables.Portrait().Find([&](const auto& row) { return row->Char == daughter; })->Id;
  account.home_char_image_list.push_back(Share(HomeCharImageProto{daughter, 1}));
  GiveFirstWeapon(call, job);
  // No mode's party is set yet: the daughter fights alone until she sets one, and the first party she is shown is her
  // strongest.

  account.attendance_basic_info->five_meta_id = call.tables.AttendanceFive().Get(0)->Id;
  account.user_alba->alba_lv = 1;
  for (const auto& row : call.tables.Alba()) {
    // Keyed by location, so rows that share a location share one record.
    FindOrAdd(account.alba_list, &AlbaProto::location, row->Location)->location_lv = 1;
  }
  call.Raise(NewAccount{});
}

}  // namespace kest::server
