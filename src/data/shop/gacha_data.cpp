/*
 * Keeps the player's record with each kind of gacha, and looks up what a gacha is and how it
 * looks. Whole lists from the server replace the stored ones; the changes of a pick are merged
 * into them by meta_id, adding a record where there was none. Definitions come from the client's
 * tables, except those of event gachas, which the server sends and UpdateGachaEventData stores.
 * The LookOf overloads bring these sources to one shape, so that GetPrefab and GetIcon share one
 * switch over the kinds.
 */
#include "data/shop/gacha_data.h"

#include "core/time/time.h"
#include "data/record_lists.h"
#include "data/shorthands.h"
#include "engine/base/saturating.h"
#include "engine/base/sort.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

// What a gacha shows, whichever source describes it. Both strings stay empty when the source is
// null.
struct Look {
  std::string prefab;
  std::string icon;
};

// Serves the row types that have both Prefab and Icon. The overloads below are not templates, so
// they are preferred for event definitions and equipment rows.
template <class Row>
Look LookOf(const Ref<Row>& row) {
  return row ? Look{row->Prefab, row->Icon} : Look{};
}

Look LookOf(const Ref<GachaEventDataProto>& event) { return event ? Look{event->prefab, event->icon} : Look{}; }

Look LookOf(const Ref<KeTableGachaEquipData>& row) { return row ? Look{.prefab = row->Prefab} : Look{}; }

Look LookOf(const KeGachaData& gacha, GachaType type, int id) {
  switch (type) {
    case GachaType::GachaAd: return LookOf(gacha.GetGachaAdData(id));
    case GachaType::GachaRegular: return LookOf(gacha.GetGachaRegularData(id));
    case GachaType::GachaEvent: return LookOf(gacha.GetGachaEventData(id));
    case GachaType::GachaOnce: return LookOf(gacha.GetGachaOnceData(id));
    // Here the id is a group's, and one row that Find picks stands for the whole group.
    case GachaType::GachaEquip: return LookOf(gacha.GetGachaEquipDataByGroupId(id));
    default: return {};
  }
}

}  // namespace

void KeGachaData::UpdateUserData(const List<Ref<GachaAdProto>>& records) { UserGachaAdData = WithoutNulls(records); }
void KeGachaData::UpdateUserData(const List<Ref<GachaEventProto>>& records) {
  UserGachaEventData = WithoutNulls(records);
}
void KeGachaData::UpdateUserData(const List<Ref<GachaRegularProto>>& records) {
  UserGachaRegularData = WithoutNulls(records);
}
void KeGachaData::UpdateUserData(const List<Ref<GachaOnceProto>>& records) {
  UserGachaOnceData = WithoutNulls(records);
}
void KeGachaData::UpdateGachaEventData(const List<Ref<GachaEventDataProto>>& definitions) {
  GachaEventData = WithoutNulls(definitions);
}

void KeGachaData::UpdateUserData(const List<Ref<GachaAdChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) {
    const auto purchase = change->buy_change;
    // Passed over before FindOrAdd, which would otherwise add a record for a change that holds no
    // purchase.
    if (!purchase) continue;
    const auto record = FindOrAdd(UserGachaAdData, &GachaAdProto::meta_id, purchase->meta_id);
    record->buy_cnt = purchase->buy_cnt;
    record->last_buy_at = purchase->last_buy_at;
  }
}

void KeGachaData::UpdateUserData(const List<Ref<GachaEventChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) {
    const auto mileage = change->mileage_change;
    const auto sale = change->sale_change;
    if (!mileage && !sale) continue;
    // The id comes from the sale when there is one, else from the mileage. Both parts go into this
    // one record, so they must speak of the same gacha.
    const auto record =
        FindOrAdd(UserGachaEventData, &GachaEventProto::meta_id, sale ? sale->meta_id : mileage->meta_id);
    // Only the part that came is written: a change with mileage alone leaves the sale count and
    // its time as they were.
    if (mileage) {
      record->mileage = mileage->mileage;
      record->last_reward_step = mileage->last_reward_step;
    }
    if (sale) {
      record->sale_buy_cnt = sale->sale_buy_cnt;
      record->last_sale_buy_at = sale->last_sale_buy_at;
    }
  }
}

void KeGachaData::UpdateUserData(const List<Ref<GachaRegularChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) {
    // Only the sale is taken from the change of a regular gacha; without one, the stored record
    // stays as it is.
    const auto sale = change->sale_change;
    if (!sale) continue;
    const auto record = FindOrAdd(UserGachaRegularData, &GachaRegularProto::meta_id, sale->meta_id);
    record->sale_buy_cnt = sale->sale_buy_cnt;
    record->last_sale_buy_at = sale->last_sale_buy_at;
  }
}

void KeGachaData::UpdateUserData(const List<Ref<GachaOnceChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) {
    const auto purchase = change->buy_change;
    if (purchase) FindOrAdd(UserGachaOnceData, &GachaOnceProto::meta_id, purchase->meta_id)->buy_at = purchase->buy_at;
  }
}

// The four lookups of user records are const, so the blank record that they give for an unknown id
// does not join the stored list. A change has to go through UpdateUserData to be kept.
Ref<GachaAdProto> KeGachaData::GetUserGachaAdData(int id) const {
  return FindOrBlank(UserGachaAdData, &GachaAdProto::meta_id, id);
}
Ref<GachaEventProto> KeGachaData::GetUserGachaEventData(int id) const {
  return FindOrBlank(UserGachaEventData, &GachaEventProto::meta_id, id);
}
Ref<GachaRegularProto> KeGachaData::GetUserGachaRegularData(int id) const {
  return FindOrBlank(UserGachaRegularData, &GachaRegularProto::meta_id, id);
}
Ref<GachaOnceProto> KeGachaData::GetUserGachaOnceData(int id) const {
  return FindOrBlank(UserGachaOnceData, &GachaOnceProto::meta_id, id);
}

Ref<KeTableGachaAdData> KeGachaData::GetGachaAdData(int id) const { return Tables().GachaAd()[id]; }
Ref<KeTableGachaRegularData> KeGachaData::GetGachaRegularData(int id) const { return Tables().GachaRegular()[id]; }
Ref<KeTableGachaOnceData> KeGachaData::GetGachaOnceData(int id) const { return Tables().GachaOnce()[id]; }
Ref<KeTableGachaEquipData> KeGachaData::GetGachaEquipData(int id) const { return Tables().GachaEquip()[id]; }

Ref<GachaEventDataProto> KeGachaData::GetGachaEventData(int id) const {
  return FindBy(GachaEventData, &GachaEventDataProto::meta_id, id);
}

Ref<KeTableGachaEquipData> KeGachaData::GetGachaEquipDataByGroupId(int groupId) const {
  return Tables().GachaEquip().Find([&](const auto& row) { return row->GachaEquGrp == groupId; });
}

List<Ref<KeTableGachaEquipData>> KeGachaData::GetGachaEquipDataList(int groupId) const {
  auto rows = Tables().GachaEquip().FindAll([&](const auto& row) { return row->GachaEquGrp == groupId; });
  // The sort is stable, so rows with an equal ListOrder keep the order in which the table gave
  // them.
  StableSortBy(rows, [](const auto& row) { return row->ListOrder; });
  return rows;
}

int KeGachaData::GetLastSelectedGachaEquipId(int groupId) const {
  const auto selected = dictLastSelectedGachaEquipId.find(groupId);
  // Uses find, because operator[] would insert an entry for the group and cannot be called on a
  // const map.
  return selected == dictLastSelectedGachaEquipId.end() ? 0 : selected->second;
}

std::string KeGachaData::GetPrefab(GachaType type, int id) const { return LookOf(*this, type, id).prefab; }
std::string KeGachaData::GetIcon(GachaType type, int id) const { return LookOf(*this, type, id).icon; }

bool KeGachaData::GetIsAvailableGachaFree() const {
  return std::ranges::any_of(Tables().GachaAd(), [&](const auto& row) {
    // FindBy and not GetUserGachaAdData, whose blank record could not be told from that of a gacha
    // pulled long ago.
    const auto record = FindBy(UserGachaAdData, &GachaAdProto::meta_id, row->Id);
    // Rows with AdView set are left out, whatever their cool-down.
    if (row->AdView || !record) return false;
    // The next pull is free from CoolTime after the last one: with a last pull at 1000 and a
    // CoolTime of 600 it is ready at 1600, that moment included. The saturating sum keeps a huge
    // value from wrapping round into the past.
    return KeTime::ConvertToLocalTime(SaturatingAdd(record->last_buy_at, row->CoolTime)) <=
           KeTime::NowOnServerTimeZone();
  });
}

}  // namespace kest
