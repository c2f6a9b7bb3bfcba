/*
 * Fills the places of a battle line-up and holds the rules for who may stand in them. The methods
 * that put a character or an enemy in a slot all go through Occupy, which makes the icon on first
 * use, keeps it for later fills and binds the tap anew. Icons are cloned from one inactive pattern
 * kept below the surrounding window, so the first request in a window pays for building the
 * template. SetDefenseInfo must run before SetAllyChar, because its entries reach the icon only
 * while that is being filled. In the id lists, 0 or less means an empty slot.
 */
#include "battle/party/party_slot.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/templates/template.h"
#include "items/icons/icon_char_party.h"
#include "tables/client/text.h"
#include "ui/utils/screen_rules.h"
#include "ui/window/window.h"

namespace kest {
namespace {

constexpr int kTextRequiredLevel = 2000134;
// Where a window keeps the pattern of its party icons.
constexpr std::string_view kIconPatterns = "PartyIconPatterns";
// Beside it, the marks that few icons show, among empty stand-ins for the other parts, so that each keeps its place.
constexpr std::string_view kIconMarks = "Marks";

Handle<Node> IconPatterns(const KeUIWindowRef& window) {
  const Handle<Node> node = window.GetNode();
  if (const Handle<Node> patterns = node->Find(kIconPatterns)) return patterns;
  const Handle<Node> patterns = Node::Create(std::string(kIconPatterns), node);
  // Switched off before anything is built in it, so a pattern never shows.
  patterns->SetActive(false);
  return patterns;
}

Handle<Node> IconPattern(const KeUIWindowRef& window) {
  const Handle<Node> patterns = IconPatterns(window);
  if (patterns->ChildCount() > 0) return patterns->Child(0);
  const Ref<Template> source = KeAssetManager::Instance().LoadAsset(EAssetType::UI, KeDefine::ICON_PARTYCHARSUB);
  const Handle<Node> pattern = source ? source->BuildPattern(patterns) : nullptr;
  // The marks are added after the pattern, because Child(0) is taken to be the pattern from then
  // on. If the build fails, the holder stays empty and the next call tries again.
  if (pattern) pattern->Get<KeUISIconCharParty>()->SetMarksAside(Node::Create(std::string(kIconMarks), patterns));
  return pattern;
}

}  // namespace

// Without a window around the parent, or when the pattern can't be built, the icon comes straight
// from the asset manager instead.
Handle<KeUISIconCharParty> MakePartyIcon(Handle<Node> parent) {
  const KeUIWindowRef window = KeUIWindowRef::Around(*parent);
  const Handle<Node> pattern = window ? IconPattern(window) : nullptr;
  if (!pattern) {
    return KeAssetManager::Instance().GetAsset<KeUISIconCharParty>(EAssetType::UI, KeDefine::ICON_PARTYCHARSUB, parent);
  }
  return pattern->Clone(parent)->Get<KeUISIconCharParty>();
}

Handle<Node> PartyIconMarks(Handle<Node> icon) {
  const KeUIWindowRef window = KeUIWindowRef::Around(*icon);
  // IconPattern is called for its effect too: it builds the pattern, and with it the marks, if no
  // icon has asked for them yet.
  if (!window || !IconPattern(window)) return nullptr;
  return IconPatterns(window)->Find(kIconMarks);
}

bool IsLockSlot(int slotIndex) {
  return KeDataManager::Instance().User->Lv.Value() < KeDataRules::ReqLvPartySet(slotIndex);
}

List<int> StrongestParty(int leaderId, List<Ref<KeCharData>> candidates) {
  // SortBattlePoint gives a three-way result; testing for below zero turns it into the strict
  // order that sort needs. Candidates that compare equal may end up in either order.
  std::ranges::sort(candidates, [](const auto& x, const auto& y) { return KeUIUtils::SortBattlePoint(x, y) < 0; });
  List<int> party{leaderId};
  for (const auto& candidate : candidates) {
    // The count is also the index of the next slot to fill: with the leader and two others in, it
    // is 3, and slot 3 must be open. The leader is not filtered out of the candidates, so they
    // must not contain her.
    if (party.Count() == kPartySlots || IsLockSlot(party.Count())) break;
    party.push_back(candidate->CharId);
  }
  return party;
}

// Positions are lost: {5, 0, 7} becomes {5, 7}.
List<int> PartyMembers(const List<int>& slots) {
  return slots.Where([](int charId) { return charId > 0; });
}

Ref<KeCharData> CharacterInSlot(const List<int>& slots, int slotIndex) {
  if (!slots.HasIndex(slotIndex) || slots[slotIndex] <= 0) return nullptr;
  return KeDataManager::Instance().GetCharById(slots[slotIndex]);
}

List<Handle<KeUISBattlePartyInfo>> MakeAllySlots(Handle<Node> root) {
  List<Handle<KeUISBattlePartyInfo>> slots;
  for (int index = 0; index < kPartySlots; ++index) {
    slots.push_back(KeAssetManager::Instance().GetAsset<KeUISBattlePartyInfo>(EAssetType::UI,
                                                                              KeDefine::ICON_PARTY_SETTING_ALLY, root));
    slots.back()->GetNode()->SetName(Format("Slot{0}", index));
  }
  return slots;
}

KEST_REGISTER(KeUISBattlePartyInfo, KeAssetUI) {
  KEST_FIELDS(m_goEmpty, m_goLock, m_txReqLv, m_goActive, m_trCharIconRoot);
  KEST_OPTIONAL_FIELDS(m_goDim);
}

void KeUISBattlePartyInfo::SetLock(int iReqLv) {
  m_goEmpty->SetActive(false);
  m_goActive->SetActive(false);
  m_goLock->SetActive(true);
  // Another player's slot that she has not filled is locked for no level.
  m_txReqLv->SetText(iReqLv > 0 ? GetString(kTextRequiredLevel, iReqLv) : "");
}

// Only stores the entries; an icon already on show keeps its old ones until the next SetAllyChar
// with a character.
void KeUISBattlePartyInfo::SetDefenseInfo(Ref<EntryProto> allyInfo, Ref<EntryProto> planInfo) {
  defenseAllyInfo = allyInfo;
  defensePlanInfo = planInfo;
}

void KeUISBattlePartyInfo::SetAllyChar(Ref<KeCharData> charInfo, IconAction onClickIcon, ECharacterOrderBy orderBy,
                                       int index, bool showBp, bool isDefense) {
  IslotIndex = index;
  m_goLock->SetActive(false);
  // Exactly one of empty and active is on after this, and IsEmpty reads its answer from here.
  m_goEmpty->SetActive(!charInfo);
  m_goActive->SetActive(bool(charInfo));
  if (!charInfo) {
    // Or the hidden icon would still answer with its last character's attribute.
    if (isDefense && m_uiCharIcon) m_uiCharIcon->m_TableChar = nullptr;
    return;
  }
  Occupy(std::move(onClickIcon))->SetDefenseInfo(defenseAllyInfo, defensePlanInfo);
  m_uiCharIcon->SetIconCollection(charInfo, orderBy, showBp, false, isDefense);
}

// The enemy fills touch only the icon and the dimming; the lock, empty and active parts stay as
// they were.
void KeUISBattlePartyInfo::SetEnemyChar(Ref<EntryProto> enemyInfo, IconAction onClickIcon, int index,
                                        bool isShowBossTag, bool isDefense) {
  Occupy(std::move(onClickIcon))->SetIconEnemy(enemyInfo, index, isShowBossTag, isDefense);
}

void KeUISBattlePartyInfo::SetEnemyChar(Ref<TrialTowerEnemyProto> enemyInfo, IconAction onClickIcon, int index,
                                        bool isShowBossTag) {
  Occupy(std::move(onClickIcon))->SetIconTrialTowerEnemy(enemyInfo, index, isShowBossTag);
}

void KeUISBattlePartyInfo::SetRaidEnemyChar(Ref<GuildRaidEnemyProto> enemyInfo, IconAction onClickIcon, int index,
                                            bool isShowBossTag) {
  Occupy(std::move(onClickIcon))->SetIconRaidEnemy(enemyInfo, index, isShowBossTag);
}

Handle<KeUISIconCharParty> KeUISBattlePartyInfo::Occupy(IconAction onClickIcon) {
  if (!m_uiCharIcon) {
    m_uiCharIcon = MakePartyIcon(m_trCharIconRoot);
  }
  // The lambda holds the icon and the action but not the slot, and an empty action makes a tap do
  // nothing.
  m_uiCharIcon->SetOnClick([icon = m_uiCharIcon, action = std::move(onClickIcon)] {
    if (action) action(icon);
  });
  // Filling clears the dimming, so a caller that wants a dimmed slot must dim it afterwards.
  SetDim(false);
  return m_uiCharIcon;
}

int KeUISBattlePartyInfo::GetEnemyIconIndex() const { return m_uiCharIcon ? m_uiCharIcon->iconIndex : -1; }

// Does nothing before the first fill, so callers can run over all slots.
void KeUISBattlePartyInfo::SetFocusBG(bool bFocus) {
  if (m_uiCharIcon) m_uiCharIcon->SetFocusBG(bFocus);
}

void KeUISBattlePartyInfo::SetStrongAttr(int targetAttr) {
  if (m_uiCharIcon) m_uiCharIcon->SetStrongAttr(targetAttr);
}

}  // namespace kest
