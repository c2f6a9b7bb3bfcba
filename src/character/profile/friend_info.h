#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeCharData;
class KeUISIconUser;
class Text;

// Another player's profile (KeDefine::UI_FRIEND_INFO). Its detail shows the party of the list it was opened from.
class KeUIFriendInfo : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(Ref<UserProfileInfoRes> portraitInfo, PartyType type);
  void OnBtnDetailView();

 private:
  Task<> DetailViewAsync(std::int64_t userIdx, PartyType type);
  void OnBtnClose() { Close(); }

  Ref<UserProfileInfoRes> m_PortraitInfo;
  PartyType partyType{};
  Handle<KeUISIconUser> m_uiCharIcon;
  Handle<Node> m_trIconRoot;
  Handle<Text> m_txUserId;
  Handle<Text> m_txName;
  Handle<Text> m_txLevel;
  Handle<Text> m_txBattlePoint;
  Handle<Text> m_txGuild;
  Handle<Text> m_txCollection;
  Handle<Node> m_trDetail;
};

// Six slots of another player's party, just below the control that asked for it (KeDefine::UI_USER_DECK).
class KeUIUserDeck : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(int avatarId, const List<Ref<CharProto>>& charList, const List<Ref<EquipProto>>& equipProtos, int lv,
            Handle<Node> trRect, PartyType eParty);
  void OnBtnSlotCharIcon(Ref<KeCharData> startChar);

  List<Ref<CharProto>> CharList;
  List<Ref<EquipProto>> EquipProtos;
  int UserLevel = 0;
  int AvatarId = 0;

 private:
  void OnBtnClose() { Close(); }

  Handle<Node> m_rtBtnRoot;
  Handle<Text> m_txTitle;
  Handle<Node> m_trView;
  Handle<Node> m_trSlotRoot;
  List<Handle<Node>> m_uiDeckInfos;
};

}  // namespace kest
