#pragma once

#include <cstdint>

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "items/icons/icon_user.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeCharData;

// Another player's battle party over the list entry it was opened from, for the arena, the land war and the
// tournament (KeDefine::UI_BATTLEUSER_INFO). A character's tap asks for the whole party and shows it in detail.
class KeUIBattleUserInfo : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISIconUserSimple;
  static LookupKey<KeUIBattleUserInfo> PartKey() { return {}; }

 public:
  // Every opening starts afresh: what another mode left is forgotten.
  void Init(List<Ref<SimpleCharProto>> party, int userLv, Handle<Node> target, BATTLE_TYPE type);
  void SetUserData(Ref<PvpRankingProto> opponent) { pvpUserData = std::move(opponent); }
  void SetLandWarData(std::int64_t guild, std::int64_t member, int land, List<Ref<LandWarBattleCharProto>> defense);
  void SetGuildBattleData(std::int64_t guild, std::int64_t member);

  void PvpPartyInfo(int charId) { PvpPartyInfoAsync(charId); }
  void LandWarPartyInfo(int charId) { LandWarPartyInfoAsync(charId); }
  void GuildBattlePartyInfo(int charId) { GuildBattlePartyInfoAsync(charId); }
  void ShowDetailView(const List<Ref<CharProto>>& charProtos, const List<Ref<EquipProto>>& equipProtos, int startId,
                      int avatarId);

 private:
  void OnSetupView() override;
  Task<> PvpPartyInfoAsync(int charId);
  Task<> LandWarPartyInfoAsync(int charId);
  Task<> GuildBattlePartyInfoAsync(int charId);
  void OnBtnClose() { Close(); }

  Handle<Node> m_trDeckSlot;
  Handle<Node> m_trChild;
  List<Ref<SimpleCharProto>> partyList;
  Handle<Node> trTarget;
  int userLevel = 0;
  BATTLE_TYPE battleType = BATTLE_TYPE::NONE;
  Ref<PvpRankingProto> pvpUserData;
  std::int64_t guildIdx = 0;
  std::int64_t memberIdx = 0;
  int landIdx = 0;
  List<Ref<LandWarBattleCharProto>> defenseCharList;
};

}  // namespace kest
