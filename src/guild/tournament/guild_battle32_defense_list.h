#pragma once

#include <cstdint>

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUISIconUser;
class Text;

// One member of a guild in the tournament, and the party that defends for her.
class KeUIGuildBattle32DefenseListItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetGuildWarDefenseItem(Ref<GuildWarMemberProto> defenseInfo, std::int64_t guildIdx);

 private:
  void OnBtnInfo();
  Task<> GuildWarPartyInfoAsync();

  Handle<Node> m_trIconChar;
  Handle<Text> m_txName;
  Handle<Text> m_txBp;
  Handle<Text> m_txMember;
  Handle<KeUISIconUser> m_uiCharIcon;
  Ref<GuildWarMemberProto> m_DefenseInfo;
  std::int64_t m_lGuildIdx = 0;
};

// The members that one guild sends into the tournament.
class KeUIGuildBattle32DefenseListMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "GuildBattle32/GuildBattle32_Defense_List_Main";

  // Right after the open call.
  void SetGuildWarIdx(std::int64_t guildIdx) { m_lGuildIdx = guildIdx; }
  // Loads the list again.
  void Refresh() override;

 private:
  void OnStart() override;
  void OnSetupView() override;
  Task<> GuildWarDefenseDeckInfo();
  void UpdateDefenseList(List<Ref<GuildWarMemberProto>> members);
  void OnBtnRefesh() { Refresh(); }

  Handle<Node> m_trDeck;
  std::int64_t m_lGuildIdx = 0;
  List<Ref<GuildWarMemberProto>> m_defenseList;
};

}  // namespace kest
