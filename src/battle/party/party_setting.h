#pragma once

#include <cstdint>
#include <functional>

#include "battle/party/party_slot.h"
#include "protocol/core/enums.h"
#include "ui/window/window.h"

namespace kest {

class StylePack;
struct KeDragEventData;

// Where the player arranges the party of one mode, by tapping and dragging. Nothing is stored until it is applied.
//
// A mode derives from it and builds its template on the theme's PartyScreen. It sets the party type, in OnStart or
// through Init once the server has named the enemies; shows those in UpdateEnemyPartySlot; and starts its battle
// through ConfirmParty. KeUIBossBattlePartySetting is the pattern.
class KeUIBattlePartySetting : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISIconCharParty;
  static LookupKey<KeUIBattlePartySetting> PartKey() { return {}; }

 public:
  virtual Handle<KeUIBattlePartySetting> Init(PartyType partyType, List<Ref<EntryProto>> defenseAllyList = {},
                                              List<Ref<EntryProto>> defensePlanList = {});
  // Goes back to the stored party.
  void Refresh() override;
  // A member's stats have changed.
  void RefreshPartyInfo() { UpdateAllyPartySlot(); }

  // One id to a slot, 0 for an empty one.
  const List<int>& PartySet() const { return m_listPartySet; }

  // Given by the opener: what it does when the player comes back to it, from this setting or from the fight that the
  // setting started. A mode's battle takes it over.
  void SetOnEnd(std::function<void()> onEnd) { m_onEnd = std::move(onEnd); }
  const std::function<void()>& OnEnd() const { return m_onEnd; }
  void RunOnEnd() const {
    if (m_onEnd) m_onEnd();
  }

 protected:
  void OnStart() override;
  void OnSetupView() override;
  void OnDisable() override;

  // The party.
  virtual void InitPartySet();
  virtual void UpdateAllyPartySlot();
  virtual void UpdatePartyBattlePoint();
  virtual bool IsJoinParty(int charId) const { return m_listPartySet.Contains(charId); }
  virtual Ref<KeCharData> GetPartyCharInfo(int slotIndex) const { return CharacterInSlot(m_listPartySet, slotIndex); }
  // The main character stands in for an empty list.
  void SetListPartyIDs(const List<int>& ids);
  void InitAllyPartySlot();

  // The characters to choose from.
  virtual void RefreshSlots();
  virtual void SortSubChar(List<Ref<KeCharData>>& list) const;
  // A tap in the list while the defense war picks its characters.
  virtual void UpdateDefenseChar(Handle<KeUISIconCharParty> charIcon) {}
  // A mode that the automatic button fills with something else than the party does it here, and says so.
  virtual bool AutoChoose() { return false; }
  // Gives that many icons, shown and listening for taps, and hides the rest.
  List<Handle<KeUISIconCharParty>> ShowListIcons(int count);

  // The enemies.
  virtual void UpdateEnemyPartySlot() {}
  virtual void UpdateAttrStatus();
  void InitEnemyPartySlot();
  // The line-up and its total. For other records than entries, fill an AddEnemySlot each, with EnemyAction.
  void ShowEnemies(const List<Ref<EntryProto>>& enemies, bool isLedByBoss);
  Handle<KeUISBattlePartyInfo> AddEnemySlot();
  KeUISBattlePartyInfo::IconAction EnemyAction();
  void SelectBossIcon(Handle<KeUISIconCharParty> uiIcon);
  // The battle set of the fight this window prepares, whose skill levels an enemy's tooltip shows; 0 for none.
  virtual int EnemyBattleSet() const { return 0; }
  void ResetBossFocus();

  // Runs the action, after a question when a slot is empty although a character is left over.
  void ConfirmParty(std::function<void()> action);
  virtual void OnBtnApplyPartySetting();
  Task<> PartyPosAsync();
  // After saving. Without a party nothing had to be saved.
  virtual void UpdatePartyPos(Ref<PartyProto> party);

  PartyType m_ePartyType = PartyType::PARTY_NORMAL;
  List<int> m_listPartySet;
  std::int64_t m_fSumBp = 0;
  // Of the enemy tapped last, or 0.
  int m_ISelectAttr = 0;
  ReactiveProperty<ECharacterOrderBy> OrderBy{ECharacterOrderBy::BattlePoint};
  ReactiveProperty<ECharacterOrderDirection> OrderDirection{ECharacterOrderDirection::Descending};
  ReactiveProperty<ECharacterFilterBy> FilterBy{ECharacterFilterBy::All};

  List<Handle<KeUISBattlePartyInfo>> m_uiAllyPartyInfos;
  List<Handle<KeUISBattlePartyInfo>> m_uiEnemyPartyInfos;
  List<Handle<KeUISIconCharParty>> listSlots;
  Handle<Text> m_txTotalBattlePoint_Enemy;

  // The defense war edits its deck, or else picks the characters of the next stage.
  bool m_bDefenseDeckSetting = false;
  List<Ref<EntryProto>> m_listDefensePlanlist;
  List<Ref<EntryProto>> m_listDefenseAllylist;

 private:
  std::function<void()> m_onEnd;

  // Swaps two slots as one is dragged onto the other.
  class PartyDragDropController {
   public:
    explicit PartyDragDropController(KeUIBattlePartySetting& owner) : _owner(owner) {}
    // Forgets a drag in progress.
    void Init() { _dragCharId = 0; }
    void OnDragState(const KeDragEventData& event);

   private:
    int SlotOf(Handle<Node> object) const;
    void Begin(int source);
    Handle<Node> DragIcon(Ref<KeCharData> character);
    void ShowSwap(int source, int target, int targetId);

    KeUIBattlePartySetting& _owner;
    Handle<KeUISIconCharParty> _dragIcon;
    int _dragCharId = 0;
    // The party as the drag began, with the source empty.
    List<int> _copyPartyIDs;
    Handle<Node> _prevHoverGO;
  };

  bool IsDefenseWar() const { return m_ePartyType == PartyType::PARTY_DEFENSE_WAR; }
  bool IsDefenseDeck() const { return IsDefenseWar() && m_bDefenseDeckSetting; }
  int LeaderId() const;
  void Build();
  void SetPartyInfo(int index);
  void SettingFilter();
  void OnListOptionChanged();
  void Join(int charId);
  void Leave(int charId);
  List<Ref<KeCharData>> AutoCandidates() const;
  // The leader and the strongest candidates, in the slots open.
  List<int> AutoParty() const;

  void OnBtnSubCharIcon(Handle<KeUISIconCharParty> icon);
  void OnBtnSlotCharIcon(Handle<KeUISIconCharParty> icon);
  void OnBtnAutoSetting();
  void OnBtnMyDeck();
  void OnDeckLoad(Ref<DeckProto> deck);
  void OnBtnOrderBy();
  void OnBtnOrderDirection();
  void OnBtnFilterBy();
  void OnBtnAttrInfo();

  Handle<Node> m_trAllySlotRoot;
  Handle<Node> m_trEnemySlotRoot;
  Handle<Node> m_trCharIconRoot;
  Handle<Node> goNobodyListed;
  Handle<Text> m_txTotalBattlePoint_Ally;
  Handle<Text> txOrderBy;
  Handle<Text> txOrderDirection;
  Handle<StylePack> styleOrderDirection;
  Handle<StylePack> styleFilterBy;
  // The main character is listed too, and may leave the party.
  bool _removableDaughter = false;
  // A drag previews its swap.
  bool _useHover = true;
  PartyDragDropController _dragDrop{*this};
  CompositeDisposable filterBindings;
};

}  // namespace kest
