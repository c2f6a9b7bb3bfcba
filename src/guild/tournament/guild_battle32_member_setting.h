#pragma once

#include <cstdint>
#include <functional>

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUISIconUser;
class Text;
class Toggle;

// One member in the entry order, with the buttons that move her.
class KeUISGuildBattle32MemberInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  using Move = std::function<void(std::int64_t)>;
  void Init(int iNum, Ref<GuildWarMemberProto> info, Move onPosUp, Move onPosDown);

 private:
  void OnBtnUp();
  void OnBtnDown();

  Handle<Text> m_txNum;
  Handle<Text> m_txName;
  Handle<Node> m_trIconRoot;
  Handle<Text> m_txJob;
  Handle<Text> m_txLevel;
  Handle<Text> m_txMemberCount;
  Handle<Text> m_txBattlePoint;
  Handle<KeUISIconUser> m_uiCharIcon;
  Ref<GuildWarMemberProto> m_memberInfo;
  Move OnMemberPosUp;
  Move OnMemberPosDown;
};

// The order in which the guild's members enter the tournament's matches. Everyone sees it; staff change it.
class KeUIGuildBattle32MemberSetting : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "GuildBattle32/GuildBattle32_MemberSetting";

 private:
  void OnSetupView() override;
  Task<> GuildMatchEntryListInfoAsync();
  void InitMatchMember(List<Ref<GuildWarMemberProto>> members);
  void BtnSetting(bool bActive);
  void UpdateMatchMeberInfo();
  void OnMemberUp(std::int64_t memberIdx);
  void OnMemberDown(std::int64_t memberIdx);
  // Swaps a row with the one below it, and renumbers the two.
  void SwapRows(int upper);
  void OnBtnAutoBp();
  void OnBtnAutoLevel();
  void OnBtnMatchEntryApply();
  Task<> SetGuildMatchEntryListAsync();
  bool CheckStaff() const;
  void ShowFooter(bool sortable);
  Handle<Node> Footer(std::string_view path) const;

  Handle<Node> m_trMemberRoot;
  Handle<Node> m_goAutoBpUp;
  Handle<Node> m_goAutoBpDown;
  Handle<Node> m_goAutoLvUp;
  Handle<Node> m_goAutoLvDown;
  Handle<Toggle> m_tgAutoBp;
  Handle<Toggle> m_tgAutoLv;
  // Each activation of a sort reverses it: the first puts the highest first.
  bool m_bAutoBpUp = true;
  bool m_bAutoLvUp = true;
  List<Ref<GuildWarMemberProto>> m_matchMemberInfos;
  List<Handle<KeUISGuildBattle32MemberInfo>> m_uiMatchMeberInfos;
};

}  // namespace kest
