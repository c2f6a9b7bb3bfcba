/*
 * Declares the guild tab and the popup that chooses its member order. The tab keeps the last reply
 * of each list, while the guild's figures and the chosen order live in shared data that it
 * subscribes to. Init has to run before the headline follows that data; after it, the button
 * handlers switch panels and start the coroutines. The popup knows nothing of the tab and reports
 * only through the callback given to its Init.
 */
#pragma once

#include "assets/asset.h"
#include "data/guild/guild_data.h"
#include "engine/async/disposable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUIScView;
class KeUISGuildRankItem;
class LayoutGroupEffect;
class Slider;
class Text;

// The guild tab of a member: the guild's figures and popups, its members, applicants and ranking, and her own
// leaving, disbanding and taking over.
class KeUISGuildMember : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // May be called again: earlier subscriptions are dropped first.
  void Init();
  // Reloads whichever list shows.
  void RefreshUI();
  // Counts in the loaded list, so it gives 0 until the member list has arrived once.
  int GetGuildMemberCnt(GuildGradeType grade) const;
  void UpdateExploreNewMark();
  void OnBtnGuildShop();
  // Back from the shop, which covered every panel.
  void ShowMainIfNone();
  // Always returns true, whichever way it stepped back.
  bool ProcessSelfBackNavigation();

  void OnBtnMain();
  void OnBtnMemberList();
  void OnBtnRankList();
  void OnBtnOrderBy();
  void OnBtnApplyList();
  void OnClickChangeAuthority();
  void OnBtnLeave();
  void OnBtnDisband();
  void OnBtnClose();
  void OnBtnSetting();
  void OnBtnMail();
  void OnBtnNotice();
  void OnBtnUnderDevelopment();

 private:
  void ShowMainView(bool show);
  // One of the three list panels, or null to hide them all.
  void ShowOnly(Handle<Node> list);
  void BindHeadline();
  void UpdateButtons();
  void UpdateExp();
  // Does nothing until members have been loaded.
  void RefreshSlots(EGuildMemberOrderBy order, int direction);
  void SetMemberScView();
  void SetApplyScView();
  void SetRankScView(int myRank);
  bool CheckAuthority() const;
  void CheckLeaderLoginTime();
  // Erases the stored notice text when the guild's notice is blank, although it is const.
  bool IsExistNewGuildNotice() const;
  // Her membership has ended on the server: home.
  static void LeaveGuildTab(int messageText);
  Handle<KeUIWindow> Window() const;

  Task<> GuildMemberListAsync();
  Task<> GuildApplyMemberListAsync();
  Task<> RankingTopGuildAsync();
  Task<> GuildMasterAcquireAsync();
  Task<> GuildMemberLeaveAsync();
  Task<> GuildDeleteAsync();

  Handle<Node> m_goMain;
  Handle<Node> m_goExploreNewMark;
  Handle<Text> m_txGuildName;
  Handle<Text> m_txGuildLv;
  Handle<Text> m_txGuildPoint;
  Handle<Text> m_txGuildDia;
  Handle<Text> m_txGuildId;
  Handle<Slider> m_slGuildExp;
  Handle<Text> m_txGuildExp;
  Handle<Node> m_goMemberList;
  Handle<Node> m_goMemberApplyList;
  Handle<KeUIScView> m_ScvMember;
  Handle<LayoutGroupEffect> scvMemberEffect;
  Handle<Text> m_txMemberCnt;
  Handle<KeUIScView> m_ScvApply;
  Handle<LayoutGroupEffect> scvApplyEffect;
  Handle<Text> m_txApplyCnt;
  Handle<Node> m_goApplyEmpty;
  Handle<Text> m_txOrder;
  Handle<Node> btnGuildAuthority;
  Handle<Node> btnGuildApply;
  Handle<Node> btnGuildOut;
  Handle<Node> btnGuildDisband;
  Handle<Node> m_goNoticeNewMark;
  Handle<Node> m_goHistoryNewMark;
  Handle<Node> m_goRankList;
  Handle<KeUIScView> scvRank;
  Handle<LayoutGroupEffect> scvRankEffect;
  Handle<KeUISGuildRankItem> m_MyRankItem;

  // Sorted in place by RefreshSlots; the cells address it by index.
  List<Ref<GuildMemberProto>> guildMembers;
  // Tells a list not yet loaded from an empty one. It turns true with the first good reply, and
  // RefreshSlots, GetGuildMemberCnt and CheckAuthority depend on it.
  bool hasMembers = false;
  List<Ref<GuildMemberProto>> guildApplicants;
  List<Ref<GuildRankingProto>> guildRanks;
  // Holds the headline subscriptions, whose callbacks use this tab.
  CompositeDisposable bindings;
};

// The order of the member list.
class KeUIGuildMemberSortingOption : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(EGuildMemberOrderBy option, std::function<void(EGuildMemberOrderBy)> applyAction);
  void OnBtnOrderField(const std::string& fieldName);
  void OnBtnClose();

 private:
  void UpdateOptions();

  Handle<Node> goFieldGroup;
  // The highlighted choice, handed over only when the popup closes.
  EGuildMemberOrderBy orderOption = EGuildMemberOrderBy::Grade;
  // May be empty; closing then only shuts the popup.
  std::function<void(EGuildMemberOrderBy)> applyAction;
};

}  // namespace kest
