// The bracket of the tournament, which the tournament's window and the previous result draw alike.
#pragma once

#include <cstdint>
#include <string>

#include "data/guild/guild_data.h"
#include "engine/base/enum.h"
#include "engine/base/list.h"
#include "ui/window/window.h"

namespace kest {

class Animator;
class Image;
class Text;
class Toggle;

// Where a cell stands in the bracket.
enum class EGuildBattleSlotRound { None, Slot32, Slot16, Slot8, GroupWinner, Slot4, Slot2, FinalWinner };
KEST_ENUM(EGuildBattleSlotRound, None, Slot32, Slot16, Slot8, GroupWinner, Slot4, Slot2, FinalWinner);

// One side of one match. The template sets where it stands; the window fills it.
class KeUISGuildBattle32MatchInfo : public Component {
  KEST_COMPONENT;

 public:
  Handle<KeUISGuildBattle32MatchInfo> Init();
  // `bAtk` picks the attacking guild; a winner cell also shows the mark of the round's winner.
  void SetData(const KeGuildWarMatchInfo& info, bool bAtk, bool groupWinner);

  // The name of a cell that no guild has reached yet.
  static std::string GetDefaultSlotName(EGuildBattleRoundGroup group, EGuildBattleSlotRound slotRound);
  static std::string GetRoundGroupName(EGuildBattleRoundGroup group);

  EGuildBattleSlotRound SlotRound() const { return m_eSlotRound; }
  int MatchSlotNum() const { return m_iMatchSlotNum; }

 private:
  void SetTextGuildName(const KeGuildWarMatchInfo* info, bool bAtk);
  void SetWinInfo(bool isWin);
  void ChangeLineImage(bool isWin);
  void ChangeLineImageNormal();
  void SetLines(std::string_view sprite, int count);
  EGuildBattleRoundGroup ShownGroup() const;
  void OnBtnBattleRecord();

  Handle<Node> m_goFinalWin;
  Handle<Node> m_goWin;
  Handle<Node> m_goMySlot;
  Handle<Node> m_goDim;
  Handle<Text> m_txGuildName;
  int m_iMatchSlotNum = 0;
  EGuildBattleRoundGroup m_eRoundGroup = EGuildBattleRoundGroup::All;
  EGuildBattleSlotRound m_eSlotRound = EGuildBattleSlotRound::None;
  List<Handle<Image>> m_imgLine;
  std::int64_t m_iGuildIdx = 0;
  KeGuildWarMatchInfo matchInfo;
  Handle<Animator> animSlot;
};

// A window that shows a bracket: one group of the first three rounds, or the semi-finals and the final.
class KeUIGuildBattle32Bracket : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISGuildBattle32MatchInfo;
  static LookupKey<KeUIGuildBattle32Bracket> PartKey() { return {}; }

 public:
  EGuildBattleRoundGroup GetSelectedRoundGroup() const { return eSelectedGroup; }
  // The matches shown, as they came.
  const List<Ref<GuildWarMatchProto>>& Matches() const { return m_Matches; }

 protected:
  // The round that the player's guild has reached.
  virtual void SetMyBattleInfo() {}

  void ClearSlotData();
  // Puts the matches in the place of those shown.
  void SetRoundInfos(const List<Ref<GuildWarMatchProto>>& matches);
  // The group of her guild's first match, or group A.
  void SetView32Group();
  void UpdateAllGroupToggle();
  void InitGuildBattle32();
  // The last match of her guild, or null.
  const KeGuildWarMatchInfo* LastMyMatch() const;

  void OnToggleGroup(int group);
  void OnBtnArrowToSemiFinal();
  void OnBtnArrowTo32Round();

  // The whole bracket area.
  Handle<Node> m_goMatchList;
  Handle<Node> m_trGuildList32;
  Handle<Node> m_trGuildListSemifinal;
  Handle<Node> m_goGroupToggle;
  List<Handle<Toggle>> m_tgGroup;
  Handle<Text> m_txCurrentRound;
  Handle<Text> m_txMyRound;
  Handle<Node> m_goReadyState;

  List<Ref<GuildWarMatchProto>> m_Matches;
  List<KeGuildWarMatchInfo> m_RoundInfos;
  bool isSemiFinalView = false;
  EGuildBattleRoundGroup eSelectedGroup = EGuildBattleRoundGroup::GroupA;

 private:
  void ShowBattle32View();
  void ShowBattleSemiFinalView();
  List<const KeGuildWarMatchInfo*> MatchesOf(GuildWarRoundType round, EGuildBattleRoundGroup group) const;

  List<Handle<KeUISGuildBattle32MatchInfo>> m_uiWarInfo32;
  List<Handle<KeUISGuildBattle32MatchInfo>> m_uiWarInfo16;
  List<Handle<KeUISGuildBattle32MatchInfo>> m_uiWarInfo8;
  List<Handle<KeUISGuildBattle32MatchInfo>> m_uiWarInfo4;
  List<Handle<KeUISGuildBattle32MatchInfo>> m_uiWarInfo2;
  Handle<KeUISGuildBattle32MatchInfo> m_uiWarInfoGroupWinner;
  Handle<KeUISGuildBattle32MatchInfo> m_uiWarInfoWinner;
};

}  // namespace kest
