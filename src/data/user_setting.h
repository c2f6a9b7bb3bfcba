#pragma once

#include "engine/base/enum.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

enum class NotiType { All, PartyRaidOpen, GuildMemberLogin, LandWarAttack, ExploreOpen, GuildRaidOpen, AutoUpgrade };
KEST_ENUM(NotiType, All, PartyRaidOpen, GuildMemberLogin, LandWarAttack, ExploreOpen, GuildRaidOpen, AutoUpgrade);

// The settings that the server keeps. Only the switch for all notices lives on the device.
class KeUserSetting {
 public:
  void UpdateInfo(Ref<UserSettingProto> setting);
  void UpdateNotiOff(NotiType type, bool off);
  bool GetIsNotiOff(NotiType type) const { return NotiOff.Contains(type); }
  void UpdateAutoSell(const List<EquipGradeType>& grades) { AutoSellGradeList = grades; }
  void UpdateFavoriteList(const List<int>& charIds) { CharFavoriteList = charIds; }

  List<EquipGradeType> AutoSellGradeList;
  List<int> PushOff;
  List<NotiType> NotiOff;
  List<int> CharFavoriteList;
};

}  // namespace kest
