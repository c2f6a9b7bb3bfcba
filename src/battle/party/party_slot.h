#pragma once

#include <functional>

#include "assets/asset.h"
#include "core/options/option_data.h"
#include "data/fwd.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

class KeUISIconCharParty;
class Text;

inline constexpr int kPartySlots = 6;

// Whether the player's level is too low for that slot.
bool IsLockSlot(int slotIndex);
// The ids without the empty slots, as the server takes them.
// The leader and the strongest of the candidates, in as many slots as are open.
List<int> StrongestParty(int leaderId, List<Ref<KeCharData>> candidates);
List<int> PartyMembers(const List<int>& slots);
// Null for a slot that is empty or beyond the list.
Ref<KeCharData> CharacterInSlot(const List<int>& slots, int slotIndex);

// One place of a line-up, the player's or the enemy's: locked, empty or holding a character's icon.
class KeUISBattlePartyInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // One that captures `this` needs Guarded.
  using IconAction = std::function<void(Handle<KeUISIconCharParty>)>;

  bool IsEmpty() const { return m_goEmpty->IsActive(); }
  void SetLock(int iReqLv);

  void SetDefenseInfo(Ref<EntryProto> allyInfo, Ref<EntryProto> planInfo);
  // Empty without a character.
  void SetAllyChar(Ref<KeCharData> charInfo, IconAction onClickIcon, ECharacterOrderBy orderBy, int index, bool showBp,
                   bool isDefense = false);
  void SetEnemyChar(Ref<EntryProto> enemyInfo, IconAction onClickIcon, int index, bool isShowBossTag,
                    bool isDefense = false);
  void SetEnemyChar(Ref<TrialTowerEnemyProto> enemyInfo, IconAction onClickIcon, int index, bool isShowBossTag);
  void SetRaidEnemyChar(Ref<GuildRaidEnemyProto> enemyInfo, IconAction onClickIcon, int index, bool isShowBossTag);

  void SetDim(bool dim) { SetActiveIfAny(m_goDim, dim); }
  // -1 until the slot has been filled.
  int GetEnemyIconIndex() const;
  void SetFocusBG(bool bFocus);
  void SetStrongAttr(int targetAttr);

  int IslotIndex = 0;

 private:
  // The icon, ready to be filled.
  Handle<KeUISIconCharParty> Occupy(IconAction onClickIcon);

  Handle<Node> m_goEmpty;
  Handle<Node> m_goLock;
  Handle<Text> m_txReqLv;
  Handle<Node> m_goActive;
  Handle<Node> m_goDim;
  Handle<Node> m_trCharIconRoot;
  Handle<KeUISIconCharParty> m_uiCharIcon;
  Ref<EntryProto> defenseAllyInfo;
  Ref<EntryProto> defensePlanInfo;
};

// A character's icon below `parent`. A window sets a party with a score of them, so the first build of the template is
// kept below the window, unshown and not awake, and each icon is a copy of it, at half the cost of a build. The copies
// leave out the marks that few icons show (KeUISIconCharParty::SetMarksAside) until one is shown.
Handle<KeUISIconCharParty> MakePartyIcon(Handle<Node> parent);
// Where such an icon finds the marks that it left out; null for one that no window holds.
Handle<Node> PartyIconMarks(Handle<Node> icon);

// The six slots of the player's side, made under `root`.
List<Handle<KeUISBattlePartyInfo>> MakeAllySlots(Handle<Node> root);

}  // namespace kest
