#pragma once

#include <string_view>

#include "core/options/option_data.h"
#include "data/fwd.h"
#include "engine/base/ref.h"
#include "items/icons/icon.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

class Slider;

// Lights `level` of the row's stars: its children, named from "0" up, each with a style pack of lit and unlit.
void ShowAwakenStars(Handle<Node> row, int level);

// One of the player's characters, or an enemy, where a party is set (KeDefine::ICON_PARTYCHARSUB).
class KeUISIconCharParty : public KeUIIcon {
  KEST_COMPONENT;

 public:
  // `showBp` shows the figure that `orderBy` sorts by. In the defense war, call SetDefenseInfo first.
  void SetIconCollection(Ref<KeCharData> character, ECharacterOrderBy orderBy, bool showBp, bool useLongPress,
                         bool isDefense = false);
  void SetDefenseInfo(Ref<EntryProto> allyInfo, Ref<EntryProto> planInfo);
  void SetIconEnemy(Ref<EntryProto> enemy, int index, bool isBoss, bool isDefense = false);
  void SetIconRaidEnemy(Ref<GuildRaidEnemyProto> enemy, int index, bool isBoss);
  void SetIconTrialTowerEnemy(Ref<TrialTowerEnemyProto> enemy, int index, bool isBoss);

  // Marks an advantage or a weakness against that attribute; 0 for neither.
  void SetStrongAttr(int targetAttr);
  int GetCharacterAttr() const;
  void SetFocusBG(bool active) { ShowMark("FocusBG", active); }
  void SetBossTag(bool active);
  void UpdateState(bool bIsPartyIn);
  // Chosen for the defence war's set, from which each stage's party is picked later.
  void UpdateSetState(bool isInSet);
  void ShowAwakenLv(bool show) { Part("AwakenLv")->SetActive(show); }
  void UpdateAwakenLv(int level) { ShowAwakenStars(Part("AwakenLv"), level); }
  // Runs the bar of that name between two percentages.
  void SetHP(float preValue, float curValue, std::string_view objectName);
  void OnLongPress();
  // Of a pattern: moves the marks that few icons show below `marks`, so that its copies are made without them and
  // make each from there once it is shown.
  void SetMarksAside(Handle<Node> marks);

  Ref<KeCharData> data;
  Ref<KeTableCharacterData> m_TableChar;
  Ref<EntryProto> enemyInfo;
  Ref<GuildRaidEnemyProto> guildRaidEnemyInfo;
  Ref<TrialTowerEnemyProto> trialTowerEnemyInfo;
  bool m_bIsPartyIn = false;
  // The character has fallen in the defense war.
  bool m_bDefenseEnd = false;

 protected:
  void OnDisable() override;

 private:
  Handle<Node> Part(std::string_view path) const { return GetNode()->Find(path); }
  // A part that may have been left out, made now if need be; null if it cannot be.
  Handle<Node> Mark(std::string_view name);
  void ShowMark(std::string_view name, bool show);
  void ShowCharacter(int charId, int job, int avatarId, int awakenLv);
  void ShowEnemy(int charId, int job, int avatarId, int index, bool isBoss, std::string_view info);
  void ShowEnemyLife(float percent);
  void ShowDefenseLife();
  void ShowFallen(bool fallen);
  std::string InfoText(bool isDefense) const;
  std::int64_t DefenseBattlePoint() const;
  static Routine LeanHP(float preValue, float curValue, Handle<Slider> bar);

  // Strong, and weak.
  List<Handle<Node>> m_goStrongAttrs;
  Handle<Node> m_goBossTag;
  bool m_bUseLongPress = false;
  bool m_showBp = false;
  ECharacterOrderBy m_orderBy = ECharacterOrderBy::BattlePoint;
  Ref<EntryProto> defenseAllyInfo;
  Ref<EntryProto> defensePlanInfo;
};

}  // namespace kest
