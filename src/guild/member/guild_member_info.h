#pragma once

#include <cstdint>

#include "engine/base/ref.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUISIconUser;
class Text;

// Another player's profile with her place in the guild; the leader hands over, promotes, demotes and expels here.
class KeUIGuildMemberInfo : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // `subLeaders` is how many the hall it was opened from counts, which caps a promotion.
  void Init(Ref<UserProfileInfoRes> portraitInfo, Ref<GuildMemberProto> guildMemberInfo, int subLeaders);
  void SetGuildMember(Ref<GuildMemberProto> guildMemberInfo);

  void OnBtnLeader();
  void OnBtnDeleteSubLeader();
  void OnBtnAddSubLeader();
  void OnBtnGuildOut();
  void OnBtnDetailView();

 private:
  void SetFriend();
  void ShowLeaderMenu(bool show);
  Task<> GuildMasterUpdateAsync();
  Task<> GuildMemberGradeUpdateAsync(GuildGradeType guildGradeType);
  Task<> GuildMemberOutAsync();
  Task<> UserProfileDetailAsync(std::int64_t lUserIdx);

  Handle<Node> m_trIconChar;
  Handle<Text> m_txUserId;
  Handle<Text> m_txUserName;
  Handle<Text> m_txLv;
  Handle<Text> m_txBP;
  Handle<Node> m_goLeaderBtn;
  Handle<Node> m_goDeleteSubLeaderBtn;
  Handle<Node> m_goAddSubLeaderBtn;
  Handle<Node> m_goGetOutBtn;
  Handle<KeUISIconUser> m_uiCharIcon;
  Ref<UserProfileInfoRes> m_PortraitInfo;
  Ref<GuildMemberProto> m_GuildMemberInfo;
  int subLeaderCount = 0;
};

}  // namespace kest
