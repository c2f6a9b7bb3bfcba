#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "protocol/shop_event/gacha.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/kinds.h"

namespace kest {

// What a pick button offers. The one confirmed last is kept for the result's "pick again".
struct KeGachaPickData {
  GachaType gachaType{};
  GachaPickType pickType{};
  int id = 0;
  int name = 0;
  int buyBonusVIPLv = 0;
  int buyBonusCount = 0;
  int buyMax = 0;
  int ownBuyCount = 0;
  int pickCount = 0;
  CostType costType{};
  int costItem = 0;
  int cost = 0;
  int buyCoolTime = 0;
  std::int64_t ownLastBuyAt = 0;
  int mileage = 0;
  int ownMileage = 0;
  int openVipLv = 0;
};

// The player's record with each gacha, and the lookups by kind.
class KeGachaData {
 public:
  // Whole lists.
  void UpdateUserData(const List<Ref<GachaAdProto>>& records);
  void UpdateUserData(const List<Ref<GachaEventProto>>& records);
  void UpdateUserData(const List<Ref<GachaRegularProto>>& records);
  void UpdateUserData(const List<Ref<GachaOnceProto>>& records);
  void UpdateGachaEventData(const List<Ref<GachaEventDataProto>>& definitions);
  // The changes of a pick.
  void UpdateUserData(const List<Ref<GachaAdChangeBaseProto>>& changes);
  void UpdateUserData(const List<Ref<GachaEventChangeBaseProto>>& changes);
  void UpdateUserData(const List<Ref<GachaRegularChangeBaseProto>>& changes);
  void UpdateUserData(const List<Ref<GachaOnceChangeBaseProto>>& changes);

  // A blank record for a gacha never used.
  Ref<GachaAdProto> GetUserGachaAdData(int id) const;
  Ref<GachaEventProto> GetUserGachaEventData(int id) const;
  Ref<GachaRegularProto> GetUserGachaRegularData(int id) const;
  Ref<GachaOnceProto> GetUserGachaOnceData(int id) const;

  // Null for an unknown id.
  Ref<KeTableGachaAdData> GetGachaAdData(int id) const;
  Ref<KeTableGachaRegularData> GetGachaRegularData(int id) const;
  Ref<KeTableGachaOnceData> GetGachaOnceData(int id) const;
  Ref<KeTableGachaEquipData> GetGachaEquipData(int id) const;
  Ref<GachaEventDataProto> GetGachaEventData(int id) const;
  Ref<KeTableGachaEquipData> GetGachaEquipDataByGroupId(int groupId) const;
  // In the order of display.
  List<Ref<KeTableGachaEquipData>> GetGachaEquipDataList(int groupId) const;

  void SetLastSelectedGachaEquipId(int groupId, int gachaId) { dictLastSelectedGachaEquipId[groupId] = gachaId; }
  // 0 when none was.
  int GetLastSelectedGachaEquipId(int groupId) const;

  // Empty for an unknown id. Equipment gachas have only a prefab, and their id here is the group's.
  std::string GetPrefab(GachaType type, int id) const;
  std::string GetIcon(GachaType type, int id) const;

  // Whether the cool-down of a free pull is over. One that was never pulled does not count.
  bool GetIsAvailableGachaFree() const;

  List<Ref<GachaAdProto>> UserGachaAdData;
  List<Ref<GachaEventProto>> UserGachaEventData;
  List<Ref<GachaRegularProto>> UserGachaRegularData;
  List<Ref<GachaOnceProto>> UserGachaOnceData;
  // Empty until the gacha window has asked for them.
  List<Ref<GachaEventDataProto>> GachaEventData;

 private:
  std::map<int, int> dictLastSelectedGachaEquipId;
};

}  // namespace kest
