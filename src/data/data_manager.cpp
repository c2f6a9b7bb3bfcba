// The session, and what the root passes on to its holders.
#include "data/data_manager.h"

#include "core/config/entry_meta.h"
#include "core/define/analytics_events.h"
#include "core/define/preference_keys.h"
#include "core/singleton_making.h"
#include "core/time/time.h"
#include "data/data_events.h"
#include "data/guild/guild_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/missions/mission_data.h"
#include "data/record_lists.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/io/preferences.h"
#include "engine/text/strings.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/hunt.h"
#include "protocol/battle_guild/party_raid.h"
#include "protocol/core/account.h"
#include "protocol/shop_event/shop_vendor.h"
#include "tables/catalogue/item_rows.h"
#include "tables/client/table_manager.h"

namespace kest {

// Carries the server's answers into the holders that KeAccountData owns, and answers a few
// questions from them. Where an update raises a subject of Events, it writes the holders first, so
// a listener that reads back inside its handler finds the new state. Unloading assigns a blank
// KeAccountData over the base part only: the holders go, while Events and what the title set stay.
// The guild, asset and mission methods use their holders without a check, so they need a login
// first.
KEST_SINGLETON(KeDataManager);

namespace {

// Holds the last active-day count that was reported, so that the same count is not sent twice,
// even after a restart.
constexpr std::string_view kActiveDaysKey = "VH_EVENT_ACTIVE_DAY";

}  // namespace

// Both belong to the root and not to KeAccountData, so the reset in OnUnloadGame leaves them in
// place, and subscriptions made before a login still work after it.
KeDataManager::KeDataManager() : Events(MakeRef<KeDataEvents>()), EntryMeta(MakeRef<KeEntryMeta>()) {}

// What the ended session learnt, pushes included, goes with it, rather than holding on through the title until the
// next login replaces it.
void KeDataManager::OnUnloadGame() { static_cast<KeAccountData&>(*this) = KeAccountData(); }

bool KeDataManager::HasPlatformID() const { return Preferences::HasKey(KeDefine::PrefKey_PlatformID); }
std::string KeDataManager::LoadPlatformID() const { return Preferences::GetString(KeDefine::PrefKey_PlatformID); }

// Writes the member for this run and the preference for the next. LoadPlatformID reads only the
// preference, so setting PlatformId alone would not last.
void KeDataManager::SavePlatformID(const std::string& platformId) {
  PlatformId = platformId;
  Preferences::SetString(KeDefine::PrefKey_PlatformID, platformId);
}

int KeDataManager::SelectedServerIdx() const { return SelectServer ? SelectServer->server_idx : 0; }

// An active-day event passes only when its count differs from the stored one: with 3 stored, "3"
// stops here, while "4" is stored and then sent. Text that is no number counts as 0. Other events
// go straight through.
void KeDataManager::UserExperienceEvent(std::string_view eventType, std::string_view paramVal) {
  if (eventType == KeDefine::VH_EVENT_ACTIVE_DAY) {
    const int days = ParseInt(paramVal).value_or(0);
    if (days == Preferences::GetInt(kActiveDaysKey)) return;
    Preferences::SetInt(kActiveDaysKey, days);
  }
  Events->UserExperience.OnNext({.key = std::string(eventType), .value = std::string(paramVal)});
}

void KeDataManager::SetTimeScale(float timeScale) { Clock::SetTimeScale(timeScale); }

// Without statistics the last hourly yields stay as they are.
void KeDataManager::SetBattleStatistic(Ref<HuntStatisticsProto> statistics) {
  if (!statistics) return;
  StatisticsExp.Set(statistics->exp_hour);
  StatisticsGold.Set(statistics->gold_hour);
}

void KeDataManager::UpdateGuild(Ref<GuildProto> guild) {
  Guild->Update(guild);
  // Copied from the holder after its update, so that the user and the guild agree before the
  // listeners run.
  User->GuildIdx.Set(Guild->Idx.Value());
  Events->GuildChanged.OnNext();
}

void KeDataManager::UpdateGuildMember(Ref<GuildMemberProto> member) {
  if (!member) return;
  if (member->member_idx == User->UserIdx) User->SetGuildMemberData(member);
  Events->GuildChanged.OnNext();
}

void KeDataManager::UpdateSimpleGuildMember(const List<Ref<SimpleGuildMemberProto>>& protoData) {
  // RemoveSimpleGuildMember reads each entry without a null check, so the nulls have to be dropped
  // here.
  SimpleGuildMember = WithoutNulls(protoData);
}

void KeDataManager::RemoveSimpleGuildMember(std::int64_t memberIdx) {
  std::erase_if(SimpleGuildMember, [&](const auto& member) { return member->member_idx == memberIdx; });
  Events->GuildChanged.OnNext();
}

void KeDataManager::UpdateGuildSchedule(Ref<GuildInfoRes> res) {
  if (!res) return;
  GuildExploreEndAt = res->explore_end_at;
  GuildExploreClosed = res->explore_closed;
  GuildNextRoundReadyAt = res->guild_war_next_round_time;
  GuildNextRoundType = res->guild_war_next_round_type;
  GuildRaidEndAt = res->guild_raid_end_at;
}

void KeDataManager::SetGuildOut() {
  User->SetGuildMemberData(MakeRef<GuildMemberProto>());
  Guild->Name.Set("");
  Events->GuildChanged.OnNext();
}

// costItem matters only for Material, and useTotal only for DiaFreeFirst, where false leaves the
// paid part out. A cost type not listed gives 0, as if the player owned none of it.
std::int64_t KeDataManager::GetOwnAsset(CostType costType, int costItem, bool useTotal) const {
  switch (costType) {
    case CostType::DiaFreeFirst: return useTotal ? User->DiaTotal.Value() : User->DiaFree.Value();
    case CostType::DiaPaidOnly: return User->DiaPaid.Value();
    case CostType::Gold: return User->GoldTotal.Value();
    case CostType::Material: return Material->GetCount(costItem);
    case CostType::GuildCrystal: return Guild->Crystal.Value();
    default: return 0;
  }
}

void KeDataManager::SetShopTriggerList(const List<Ref<ShopTriggerChangeBaseProto>>& changes) {
  // A null list leaves the offers alone. An empty one goes on and hands ShopTrigger an empty list.
  if (changes.IsNull()) return;
  List<Ref<ShopTriggerProto>> offers;
  for (const auto& change : WithoutNulls(changes)) {
    const auto add = change->add_change;
    if (add)
      offers.push_back(
          Share(ShopTriggerProto{.meta_id = add->meta_id, .type = add->type, .buy_end_at = add->buy_end_at}));
  }
  ShopTrigger->Update(offers);
}

// Takes the first match in list order, not the one that ends soonest. A visit that ends exactly
// now still counts.
Ref<ShopVendorProto> KeDataManager::GetShopVendor() const {
  const DateTime now = KeTime::NowOnServerTimeZone();
  return ShopVendorList.Find([&](const auto& vendor) { return KeTime::ConvertToLocalTime(vendor->buy_end_at) >= now; });
}

void KeDataManager::AddShopVendor(Ref<ShopVendorProto> vendor) {
  if (!vendor) return;
  ShopVendorList.push_back(vendor);
  Events->ShopVendorAdded.OnNext();
}

// The gauge, points and group go in before UpdateGoals, since that raises MissionsChanged and its
// listeners may read them.
void KeDataManager::OnAchieveMissionInfo(Ref<AchieveMissionInfoRes> res) {
  Mission->UpdateGaugeStep(res->mission_gauge_step);
  Mission->UpdateAllStepComplete(res->mission_gauge_complete);
  Mission->Point.Set(res->mission_point);
  Mission->Group.Set(res->mission_grp_meta_id);
  UpdateGoals(res->achieve_mission_info);
}

void KeDataManager::UpdateGoals(Ref<AchieveMissionProto> goals) {
  if (goals) {
    Mission->Update(goals->mission_list);
    Achieve->Update(goals->achieve_list);
  }
  Events->MissionsChanged.OnNext();
}

void KeDataManager::SetTooltipEquipData(Ref<KeEquipItemData> equip) {
  const auto& tables = KeTableManager::Instance();
  // A missing piece or an id without a row leaves the tooltip data of the piece before in place.
  if (!equip || !IsKnownId(tables.ItemEquip(), equip->Id, "equipment")) return;

  const auto row = tables.ItemEquip()[equip->Id];
  // The object is made once and then overwritten whole, so whoever holds the Ref sees the new
  // piece. Set below 1 means no set, and its row is then null.
  if (!TooltipEquipData) TooltipEquipData = MakeRef<TooltipItemEquipData>();
  *TooltipEquipData = {.m_Equip = equip,
                       .m_tableItemEquip = row,
                       .m_tableItemEquipSet = row->Set >= 1 ? tables.ItemEquipSet()[row->Set] : nullptr,
                       .m_tableItemEquipType = tables.ItemEquipType()[row->Type],
                       .m_tableItemEquipGrade = tables.ItemEquipGrade()[row->Grade]};
}

}  // namespace kest
