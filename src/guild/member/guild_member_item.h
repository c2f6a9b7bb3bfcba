#pragma once

#include <cstdint>
#include <string>

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

class KeUISIconUser;
class KeUIWindow;
class Text;

// When a member was last seen, as a row shows it to one who is not in the game.
std::string LastSeenText(double minutes);

// A guild member, with grade and presence, or an applicant, with the buttons to take her in or turn her away.
class KeUISGuildMemberItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetGuildMemberItem(std::int64_t guildIdx, Ref<GuildMemberProto> member);

  // A tap anywhere on a member's row opens her card, as her portrait does.
  void OnBtnMember();
  void OnBtnAcceptResApply();
  void OnBtnRejectResApply();

  Handle<KeUIWindow> m_PrevWindow;

 private:
  Task<> GuildApplyAcceptAsync();
  Task<> GuildApplyRejectAsync();

  Handle<Node> m_trIconChar;
  Handle<Text> m_txName;
  Handle<Text> m_txLv;
  Handle<Text> m_txBp;
  Handle<Text> m_txOffline;
  Handle<Node> m_goOnline;
  Handle<Node> m_goMemberStatus;
  Handle<Text> m_txGuildContribute;
  Handle<Node> m_goLeader;
  Handle<Node> m_goSubLeader;
  Handle<Node> m_goNormal;
  Handle<Node> m_goApplyStatus;
  Handle<KeUISIconUser> m_uiCharIcon;
  std::int64_t m_lGuildIdx = 0;
  Ref<GuildMemberProto> m_GuildMemberInfo;
};

}  // namespace kest
