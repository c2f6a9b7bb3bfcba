/*
 * Draws one character into a panel the owning window lays out. Init stores the owner, the user and
 * the equipment list, and UpdateChar then picks the table rows and redraws every section from
 * them, so Init has to come first. A main character and a companion share this path and branch on
 * IsMain for names, marks, skills and holders. The illustration is loaded by a routine, since a
 * swipe has to wait for the old one to slide out, while the small figure and the other sections
 * are drawn at once. UpdateChar also records what it drew, which the public UpdateEquip compares
 * with the next data.
 */
#include "character/panel/character_panel.h"

#include <algorithm>
#include <string>

#include "assets/asset_manager.h"
#include "battle/field/char_anim.h"
#include "character/interaction/char_interact_manager.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/data_manager.h"
#include "data/items/equip_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/animation/skeleton.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/lobby/home.h"
#include "items/icons/icon_item_equip.h"
#include "items/icons/icon_skill.h"
#include "protocol/character_item/home_char.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/catalogue/story_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/spine_tint.h"
#include "ui/utils/display.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextStarsFull = 2003662;
constexpr char kEquipIcon[] = "IconItem/Icon_Item_Equ";
constexpr char kEmptySkill[] = "Common/Com_Icon_Skill_Empty";
constexpr char kIdleAnimation[] = "Idle";
constexpr char kSmileAnimation[] = "Smile";
constexpr char kCloseLeft[] = "Home_CharChange_Common_Close_01";
constexpr char kCloseRight[] = "Home_CharChange_Common_Close_02";
constexpr char kEnterLeft[] = "Home_CharChange_Common_Enter_01";
constexpr char kEnterRight[] = "Home_CharChange_Common_Enter_02";
// The image choice that asks for the second outfit. Any other value, or no entry for the
// character, keeps the everyday illustration.
constexpr int kAlternateImage = 2;

// An index past the end reads as 0. For the awakening requirements this means a skill with no
// entry is open from the start, because no level from 0 up is below 0.
int At(const List<int>& list, int index) { return list.HasIndex(index) ? list[index] : 0; }

int SkillLevel(const KeCharData& character, int skillId) {
  const auto entry =
      character.ActiveSkillLevels.Find([&](const auto& level) { return level && level->skill_id == skillId; });
  // A skill with no level entry counts as level 0.
  return entry ? entry->skill_lv : 0;
}

// The pieces she wears, by slot, in an order that does not depend on how the server listed them.
List<std::string> WornPieces(const KeCharData& character) {
  List<std::string> worn;
  for (const auto& slot : character.Equipments) {
    // Slot and piece are joined into one text, such as "3:120" for piece 120 in slot 3, so moving
    // a piece to another slot counts as a change just as swapping it does. Empty entries are left
    // out.
    if (slot) worn.push_back(std::to_string(static_cast<int>(slot->slot)) + ":" + std::string(slot->equip_idx));
  }
  // This is text order, so "10:" sorts before "2:". That does no harm while the lists are only
  // compared for equality.
  std::ranges::sort(worn);
  return worn;
}

void PutBack(EAssetType type, Handle<Node>& instance) {
  // The handle is cleared as it is handed over, so a second call on the same handle does nothing
  // and no member keeps pointing at a node that was put back.
  if (instance) KeAssetManager::Instance().PutBack(type, std::exchange(instance, nullptr));
}

// The change clip's last pose, so that the illustration rests where it would have ended.
void StopCharAni(Handle<Animator> clips) {
  if (!clips) return;
  clips->Stop();
  clips->Sample(kEnterLeft, 1);
}

}  // namespace

KEST_REGISTER(KeUISCharStarLv, KeAssetUI) {
  KEST_FIELDS(m_maxColor, m_awekenableColor, m_deafultColor, m_txtStarLv, m_goMaxIcon, m_goDefaultIcon);
}

void KeUISCharStarLv::SetStarLv(int starLv, int awakenLv) {
  const auto& constants = *Tables().GameConstant();
  // Both limits must be reached. If the limits were awakening 6 and star 10, star 10 at awakening
  // 5 would show "+10" in m_awekenableColor, star 9 at awakening 6 would show "+9" in
  // m_deafultColor, and only 10 with 6 would show the full badge.
  const bool isFull = awakenLv >= constants.AwakenLvMax && starLv >= constants.StarLvMax;
  m_goMaxIcon->SetActive(isFull);
  m_goDefaultIcon->SetActive(!isFull);
  if (isFull) {
    m_txtStarLv->SetText(GetString(kTextStarsFull));
    m_txtStarLv->SetColor(m_maxColor);
    return;
  }
  m_txtStarLv->SetText(Format("+{0}", starLv));
  m_txtStarLv->SetColor(starLv < constants.StarLvMax ? m_deafultColor : m_awekenableColor);
}

void ShowAwakenMarks(const Handle<Node>& marks, int awakenLv) {
  // Marks are named from 1, not 0. With a limit of 5 and awakenLv 2, marks 1 and 2 turn On and
  // marks 3 to 5 turn Off; both halves are set each time, so a redraw for a lower level also
  // clears old marks.
  for (int n = 1; n <= Tables().GameConstant()->AwakenLvMax; ++n) {
    SetActiveIfAny(marks->Find(Format("{0}/On", n)), awakenLv >= n);
    SetActiveIfAny(marks->Find(Format("{0}/Off", n)), awakenLv < n);
  }
}

KEST_REGISTER(KeUISCharacter, Component) {
  KEST_FIELDS(m_txName, m_txGrade, m_txHp, m_txBattlePoint, m_txAttack, m_trChar, m_trCharBg, m_goCharMain, m_goCharSub,
              m_goEquipSlotLeft, m_goEquipSlotRight, m_goCharSubAwakenLv, m_goCharSubStarLv, m_trCharMainJobType,
              m_trCharSubJobType, m_trCharMainSkillRoot, m_trCharSubSkillRoot, m_trAttrRoot);
  // A layout may lack these. The code tests each of these handles before using it, while the
  // handles in the list above are used without such a test, apart from what hangs on them.
  KEST_OPTIONAL_FIELDS(ORDER_IN_LAYER, m_bShowNewMark, m_trCharSD, m_txEduPoint, m_slEduPoint, m_goAttrNew, m_goNewEdu,
                       m_goNewJob);
}

// The owner decides whether swipes are animated, and the equipment list is where worn pieces are
// looked up, so both must be current before UpdateChar. ownerIdx selects the source of the
// daughter's name, while the otherUser flag of UpdateChar hides the education points and the
// enchant mark: callers have to keep the two in agreement.
void KeUISCharacter::Init(Handle<Component> owner, std::int64_t ownerIdx, List<Ref<KeEquipItemData>> equipment,
                          List<Ref<KeCharData>> subChars) {
  runner = owner;
  userIdx = ownerIdx;
  m_ListEquip = std::move(equipment);
  m_SubChars = std::move(subChars);
}

bool KeUISCharacter::IsMain() const { return m_TableChar && m_TableChar->Type == CharType::CT_CHAR_MAIN; }

void KeUISCharacter::UpdateChar(Ref<KeCharData> data, int avatar, bool otherUser, bool, ESwipeDirection swipeDirection,
                                bool bUIHide) {
  if (!data) return;
  m_SelectCharInfo = data;
  isOtherUser = otherUser;
  avatarId = avatar;
  m_TableChar = Tables().Character()[data->CharId];
  // These three are the baseline for the cheer in UpdateEquip. They are copies because the record
  // is changed in place and could not be compared with itself later.
  drawnCharId = data->CharId;
  drawnBattlePoint = data->Parameters ? data->Parameters->battle_point : 0;
  drawnWorn = WornPieces(*data);
  // The show row is chosen here, before UpdateInfo and UpdateLoadChar, which take the name and the
  // illustration from it.
  if (IsMain()) {
    // The badge belongs to companions; UpdateStarLv turns it on again when the panel goes from the
    // main character to one of them.
    m_goCharSubStarLv->GetNode()->SetActive(false);
    m_TableCharShow = KeDataManager::GetCharShow(data->CharId, data->Job, avatarId);
    m_MainCharInfo = data;
    UpdateEduPoint();
    UpdateEdu();
  } else {
    m_TableCharShow = KeDataManager::GetSubCharShow(data->CharId);
    UpdateAwakenLv();
    UpdateStarLv();
  }
  UpdateInfo();
  UpdateLoadChar(swipeDirection);
  UpdateJobType();
  UpdateSkillInfo();
  UpdateEquip();
  UpdateAttrInfo();
  // With bUIHide everything above is still drawn, but the two blocks keep the visibility the owner
  // gave them.
  if (bUIHide) return;
  m_goCharMain->SetActive(IsMain());
  m_goCharSub->SetActive(m_TableChar && m_TableChar->Type == CharType::CT_CHAR_SUB);
}

void KeUISCharacter::UpdateInfo() {
  const KeCharData& shown = *m_SelectCharInfo;
  if (IsMain()) {
    // Another player's daughter carries the name her record has.
    const std::string name = userIdx != 0 ? KeDataManager::Instance().User->DaughterName.Value()
                                          : (m_MainCharInfo ? m_MainCharInfo->Name.Value() : "");
    m_txName->SetText(KeUIUtils::PlayerText(name));
    m_txGrade->SetText("");
    m_txGrade->SetActive(false);
  } else {
    m_txName->SetText(m_TableCharShow ? GetString(m_TableCharShow->Name) : "");
    if (m_TableChar) KeUIUtils::TextCharGrade(static_cast<CharGradeType>(m_TableChar->Grade), m_txGrade);
    m_txGrade->SetActive(true);
  }
  m_txHp->SetText(ToNumberString(static_cast<std::int64_t>(shown.Parameters->life)));
  m_txBattlePoint->SetText(ToNumberString(shown.Parameters->battle_point));
  m_txAttack->SetText(ToNumberString(static_cast<std::int64_t>(shown.Parameters->atk)));
}

void KeUISCharacter::UpdateEduPoint() {
  if (!m_slEduPoint) return;
  m_slEduPoint->SetActive(!isOtherUser);
  const auto& points = KeDataManager::Instance().EduPoint;
  // The total is the local player's own, so it is not written for another player's character,
  // whose slider is hidden above.
  if (!isOtherUser && m_txEduPoint && points) m_txEduPoint->SetText(ToNumberString(points->Total()));
}

void KeUISCharacter::UpdateAwakenLv() {
  const int most = Tables().GameConstant()->AwakenLvMax;
  // Follows the same naming and limits as ShowAwakenMarks, so a change to the marks in the layout
  // must be made in both loops.
  for (int n = 1; n <= most; ++n) {
    SetActiveIfAny(m_goCharSubAwakenLv->Find(Format("{0}/On", n)), m_SelectCharInfo->AwakenLv >= n);
    SetActiveIfAny(m_goCharSubAwakenLv->Find(Format("{0}/Off", n)), m_SelectCharInfo->AwakenLv < n);
  }
}

void KeUISCharacter::UpdateStarLv() {
  m_goCharSubStarLv->GetNode()->SetActive(true);
  m_goCharSubStarLv->SetStarLv(m_SelectCharInfo->StarLevel, m_SelectCharInfo->AwakenLv);
}

void KeUISCharacter::UpdateEdu() {
  if (m_goNewEdu) m_goNewEdu->SetActive(m_bShowNewMark && KeUIUtils::IsNewEdu());
}

// In an inactive window nothing plays: the illustration is swapped at once.
void KeUISCharacter::UpdateLoadChar(ESwipeDirection direction) {
  // The earlier routine must end first, or two of them would load into and put back the same
  // handles. One stopped in mid slide leaves its illustration in m_goLoadChar, where the next run
  // finds it and removes it.
  m_loadChar.Stop();
  const bool plays = runner && runner->IsActiveAndEnabled() && GetNode()->IsActiveInHierarchy();
  m_loadChar = StartRoutine(CoLoadChar(plays ? direction : ESwipeDirection::None));
  LoadSD();
}

std::string KeUISCharacter::IllustrationPath() const {
  // The second outfit is tested first, so it takes precedence over either everyday path.
  if (HasAlternateImage()) return m_TableCharShow->IllustChar_Adult;
  return KeDataManager::Instance().IsIOSReview ? m_TableCharShow->IllustChar_IOS : m_TableCharShow->IllustChar;
}

// A companion's second everyday outfit, once its story is cleared and it is chosen. The main character has none.
bool KeUISCharacter::HasAlternateImage() const {
  // Reads m_TableCharShow without a test; CoLoadChar returns before this point when there is no
  // show row.
  if (IsMain() || !m_SelectCharInfo || m_TableCharShow->IllustChar_Adult.empty()) return false;
  const auto& data = KeDataManager::Instance();
  const int charId = m_SelectCharInfo->CharId;
  const auto choice = data.HomeCharImageList.Find([&](const auto& entry) { return entry && entry->char_id == charId; });
  if (!choice || choice->image != kAlternateImage) return false;
  // The choice alone is not enough. The show row's Id leads to the story group, and the first
  // story there with a resource to open must be cleared. With image 2 chosen but that story not
  // cleared, the result is false and the everyday illustration is used.
  const auto group =
      Tables().StoryCharGrp().Find([&](const auto& row) { return row->CharName == m_TableCharShow->Id; });
  if (!group) return false;
  const auto story = Tables().StoryMode().GetCharStoryList(group->Id).Find(
      [](const auto& each) { return !each->OpenAdultResource.empty(); });
  return story && data.IsClearStoryInfo(story->Group, story->Id);
}

Routine KeUISCharacter::CoLoadChar(ESwipeDirection direction) {
  const bool slides = direction != ESwipeDirection::None;
  const bool leftwards = direction == ESwipeDirection::Left;
  auto& interaction = KeCharInteractManager::Instance();
  KeAssetManager& assets = KeAssetManager::Instance();
  // The interaction manager was given the old skeleton by BindIllustration, so it is stopped
  // before that illustration is animated away and put back.
  interaction.StopInteraction();
  PutBack(EAssetType::UI, m_goLoadCharBg);
  if (!m_TableCharShow) co_return;
  if (!m_TableCharShow->Bg.empty()) m_goLoadCharBg = assets.GetAsset(EAssetType::UI, m_TableCharShow->Bg, m_trCharBg);

  // A first drawing has no old illustration to slide out, so it goes straight to loading, and a
  // direction of None skips the wait as well.
  if (m_goLoadChar && slides) {
    if (m_spineAni) m_spineAni->SetAnimation(0, kIdleAnimation, true);
    co_await KeUIUtils::CoPlayAnimation(m_goLoadChar->Get<Animator>(), leftwards ? kCloseLeft : kCloseRight);
  }
  // Only now, after the closing clip has finished, can the node be given back, since the clip
  // plays on it.
  PutBack(EAssetType::UI, m_goLoadChar);

  const bool isAlternate = HasAlternateImage();
  const std::string path = IllustrationPath();
  if (path.empty()) co_return;
  m_goLoadChar = assets.GetAsset(EAssetType::UI, path, m_trChar);
  if (!m_goLoadChar) co_return;
  m_spineAni = m_goLoadChar->GetInChildren<Skeleton>();
  BindIllustration(isAlternate);
  // BindIllustration has just started an interaction, so the still case ends it again once the
  // final pose is set.
  if (!slides) {
    StopCharAni(m_goLoadChar->Get<Animator>());
    co_return interaction.StopInteraction();
  }

  if (m_spineAni) m_spineAni->SetAnimation(0, kIdleAnimation, true);
  co_await KeUIUtils::CoPlayAnimation(m_goLoadChar->Get<Animator>(), leftwards ? kEnterLeft : kEnterRight);
  // The second outfit stays in the idle animation and gets no smile, and without a skeleton there
  // is nothing to animate.
  if (isAlternate || !m_spineAni) co_return interaction.StopInteraction();
  const TrackEntry* smile = m_spineAni->SetAnimation(0, kSmileAnimation, false);
  // Queued behind the smile, so the idle loop follows it without a gap.
  m_spineAni->AddAnimation(0, kIdleAnimation, true);
  // The length is read before the routine suspends, and the track entry is not touched again after
  // the wait.
  if (smile) co_await Delay(smile->Duration());
  interaction.StopInteraction();
}

void KeUISCharacter::BindIllustration(bool isAlternate) {
  const auto subway = m_goLoadChar->GetOrAdd<KeSpineSubway>();
  // Set in both directions, so a node that already had the component does not keep an earlier
  // setting. This comes before the skeleton test and so also applies to an illustration without
  // one.
  KeDataManager::Instance().IsSubwayMode ? subway->EnableSubway() : subway->DisableSubway();
  if (!m_spineAni) return;
  m_spineAni->SetSortingOrder(ORDER_IN_LAYER);
  // The second outfit is never handed to the interaction manager, only looped in idle.
  if (isAlternate) {
    m_spineAni->SetAnimation(0, kIdleAnimation, true);
    return;
  }
  KeCharInteractManager::Instance().SetSpineAni(m_spineAni, m_TableChar);
  KeCharInteractManager::Instance().PlayInteraction();
}

void KeUISCharacter::LoadSD() {
  PutBack(EAssetType::SDCharacter, m_goLoadCharSD);
  // The skeleton lived inside the node just put back. Clearing it also keeps UpdateEquip from
  // cheering on a figure that is gone when the character has no small figure.
  m_spineAni_SD = nullptr;
  if (!m_trCharSD || !m_TableCharShow || m_TableCharShow->SdChar.empty()) return;
  m_goLoadCharSD = KeAssetManager::Instance().GetAsset(EAssetType::SDCharacter, m_TableCharShow->SdChar, m_trCharSD);
  m_spineAni_SD = m_goLoadCharSD ? m_goLoadCharSD->GetInChildren<Skeleton>() : nullptr;
  if (m_spineAni_SD) m_spineAni_SD->SetSortingOrder(ORDER_IN_LAYER);
}

void KeUISCharacter::UpdateJobType() {
  // UpdateJobType can be called by itself, so it picks the holder again from the current table
  // row.
  const Handle<Node> holder = IsMain() ? m_trCharMainJobType : m_trCharSubJobType;
  if (const auto image = holder->Get<Image>(); image && m_TableChar) {
    KeUIUtils::SetJobTypeIconEx(static_cast<JobType>(m_TableChar->JobType), image);
  }
  if (m_goNewJob) m_goNewJob->SetActive(m_bShowNewMark && KeUIUtils::IsNewUpgradeJob(0));
}

// The free and locked slots are plain instances: they go back with the icons, or each redraw would add more.
void KeUISCharacter::UpdateSkillInfo() {
  // Both roots are emptied, whichever kind is drawn next, because the panel may have just changed
  // from a main character to a companion. A character without a skill set is left with both empty.
  KeAssetManager::Instance().PutBackChildren(EAssetType::UI, m_trCharMainSkillRoot);
  KeAssetManager::Instance().PutBackChildren(EAssetType::UI, m_trCharSubSkillRoot);
  if (!m_TableChar) return;
  const auto set = Tables().SklSet()[m_TableChar->SklActSet];
  if (!set) return;
  IsMain() ? AddMainCharSkills(*set) : AddSubCharSkills(*set);
}

void KeUISCharacter::AddMainCharSkills(const KeTableSklSetData& set) {
  const KeCharData& shown = *m_SelectCharInfo;
  for (const int id : set.SklPas) {
    if (id == 0) continue;
    const auto icon = KeUIUtils::CreateSkillIcon(m_trCharMainSkillRoot);
    // Each passive of the set gets an icon, and those she has not learned are drawn locked.
    icon->Init(Tables().SklPas()[id], !shown.PassiveSkills.Contains(id), shown.PassiveSkillLevel);
    KeUIUtils::SetRaycast(icon->GetNode(), false);
  }
  const auto stat = KeDataManager::GetCharStat(shown.CharId, shown.Job);
  // Without a stat row there are 0 open slots, so each place not taken by a skill shows as locked.
  const int slots = stat ? stat->SklActSlotQty : 0;
  // The row always runs to mainCharActSklMAx places. With 2 active skills and 3 open slots, places
  // 0 and 1 hold skills, place 2 shows "Cap" and place 3 shows "Lock". A skill in the list is
  // drawn even if its place lies beyond the open slots.
  for (int i = 0; i < mainCharActSklMAx; ++i) {
    if (i < shown.ActiveNormalSkills.Count()) {
      const int id = shown.ActiveNormalSkills[i];
      const auto icon = KeUIUtils::CreateSkillIcon(m_trCharMainSkillRoot);
      icon->Init(Tables().SklAct()[id], false, SkillLevel(shown, id));
      KeUIUtils::SetRaycast(icon->GetNode(), false);
      continue;
    }
    const auto empty = KeAssetManager::Instance().GetAsset(EAssetType::UI, kEmptySkill, m_trCharMainSkillRoot);
    if (!empty) continue;
    SetActiveIfAny(empty->Find("Cap"), i < slots);
    SetActiveIfAny(empty->Find("Lock"), i >= slots);
    KeUIUtils::SetRaycast(empty, false);
  }
}

void KeUISCharacter::AddSubCharSkills(const KeTableSklSetData& set) {
  const KeCharData& shown = *m_SelectCharInfo;
  List<Handle<KeUISIconSkill>> icons;
  // k pairs each skill with the required awakening level at the same index, so unused entries of 0
  // are skipped in place rather than filtered out first, which would shift the pairs.
  for (int k = 0; k < set.SklPas.Count(); ++k) {
    if (set.SklPas[k] == 0) continue;
    const auto icon = icons.emplace_back(KeUIUtils::CreateSkillIcon(m_trCharSubSkillRoot));
    // Locked while the awakening level is below the requirement: level 2 against 3 is locked, 3
    // against 3 is open.
    icon->Init(Tables().SklPas()[set.SklPas[k]], shown.AwakenLv < At(set.CharSubSklPasOpenAwakenLv, k),
               shown.PassiveSkillLevel);
  }
  for (int k = 0; k < set.SklAct.Count(); ++k) {
    if (set.SklAct[k] == 0) continue;
    const auto icon = icons.emplace_back(KeUIUtils::CreateSkillIcon(m_trCharSubSkillRoot));
    icon->Init(Tables().SklAct()[set.SklAct[k]], shown.AwakenLv < At(set.CharSubOpenAwakenLv, k),
               SkillLevel(shown, set.SklAct[k]));
  }
  for (const auto& icon : icons) KeUIUtils::SetRaycast(icon->GetNode(), false);
  // Sorting searches the root for icons by skill id, so it has to wait until all of them are
  // created.
  SortIconSubCharSkill(set.SklPas);
}

// Passives first, then the character's own set in its order, then the rest as the table has them.
void KeUISCharacter::SortIconSubCharSkill(const List<int>& skillPassiveIDs) {
  const auto icons = m_trCharSubSkillRoot->GetAllInChildren<KeUISIconSkill>(Include::Inactive);
  List<int> order = skillPassiveIDs.Where([](int id) { return id != 0; });
  for (const int id : m_SelectCharInfo->ActiveNormalSkills) order.push_back(id);
  // Whatever is not yet ordered is appended. Passives 11, 0, 12 with own skill 32 and icons 11,
  // 12, 31, 32 give the order 11, 12, 32, 31.
  for (const auto& icon : icons) {
    if (!order.Contains(icon->Skill_ID())) order.push_back(icon->Skill_ID());
  }
  int position = 0;
  for (const int id : order) {
    const auto icon = icons.Find([&](const auto& candidate) { return candidate->Skill_ID() == id; });
    // The position advances only when an icon is found, so an id without an icon leaves no gap.
    if (icon) icon->GetNode()->SetSiblingIndex(position++);
  }
}

void KeUISCharacter::UpdateEquip() {
  // Cleared once here, since both calls of AddEquipSlot append to it.
  m_ListCharEquip.clear();
  InitEquipSlot(m_goEquipSlotLeft);
  InitEquipSlot(m_goEquipSlotRight);
  AddEquipSlot(m_goEquipSlotLeft);
  AddEquipSlot(m_goEquipSlotRight);
}

void KeUISCharacter::InitEquipSlot(const List<Handle<Node>>& slots) {
  for (const auto& slot : slots) {
    // Removes the last icon and brings the background back, which AddEquipSlot hides under a worn
    // piece. Without this a slot that is now empty would keep its old look.
    KeAssetManager::Instance().PutAssetChild(slot->Find("Pos_Equ"));
    slot->SetActive(true);
    SetActiveIfAny(slot->Find("Bg"), true);
  }
}

// Compared before the redraw: when a change of what she wears made her stronger, the small figure cheers. Other
// growth is drawn without it.
void KeUISCharacter::UpdateEquip(Ref<KeCharData> charInfo, int avatar) {
  if (!charInfo) return;
  const auto after = charInfo->Parameters;
  // All conditions must hold. For the same character, a rise from 1000 to 1200 with a new piece
  // counts; the same rise with unchanged pieces, as after a level gain, does not. UpdateChar below
  // overwrites the baseline, so the test cannot move after it.
  const bool stronger = after && charInfo->CharId == drawnCharId && drawnBattlePoint < after->battle_point &&
                        WornPieces(*charInfo) != drawnWorn;
  if (m_spineAni_SD && stronger && m_TableChar)
    KeCharAnim::SetSkelAnimation(m_spineAni_SD, EBattleActorSDAni::Win, false, m_TableChar->JobType);
  UpdateChar(charInfo, avatar, isOtherUser, false, ESwipeDirection::None, false);
}

void KeUISCharacter::AddEquipSlot(const List<Handle<Node>>& slots) {
  for (const auto& slot : slots) {
    // The slot's kind is read from its node name, so the names in the layout must match
    // EquipSlotType. A name that does not parse gives a slot with no piece and no new mark.
    const auto kind = ParseEnum<EquipSlotType>(slot->Name());
    Ref<KeEquipItemData> shownItem;
    for (const auto& worn : m_SelectCharInfo->Equipments) {
      if (!kind || worn->slot != *kind) continue;
      // A worn entry is only an index into the equipment given to Init. A piece missing from that
      // list, or without a usable table row, leaves the slot looking empty.
      const auto item = m_ListEquip.Find([&](const auto& candidate) { return candidate->Idx == worn->equip_idx; });
      const auto row = item ? Tables().ItemEquip()[item->Id] : nullptr;
      if (!row || row->Type == 0) continue;
      // Added before the icon is loaded, so the owning window still sees the piece if the icon
      // cannot be made.
      m_ListCharEquip.push_back(item);
      const auto icon = KeAssetManager::Instance().GetAsset<KeUISIconItemEquip>(EAssetType::Character, kEquipIcon,
                                                                                slot->Find("Pos_Equ"));
      if (!icon) continue;
      icon->SetItemEquip(item);
      icon->BtnActive(false);
      SetActiveIfAny(slot->Find("Bg"), false);
      shownItem = item;
    }
    // shownItem is null for a slot without an icon, and the check receives that null together with
    // the slot's kind.
    const bool isNew = m_bShowNewMark && kind && KeUIUtils::IsNewCharEquipSlot(shownItem, m_TableChar, *kind);
    SetActiveIfAny(slot->Find("New"), isNew);
  }
}

void KeUISCharacter::UpdateAttrInfo() {
  const auto attr = m_TableChar ? Tables().Attr()[m_TableChar->Attr] : nullptr;
  if (const auto image = m_trAttrRoot->Get<Image>(); image && attr) KeUIUtils::SetAttrTypeIconEx(attr->Id, image, true);
  // Called even when no attribute row was found, so the mark is set again on each drawing instead
  // of staying from the previous character.
  CheckAttrEnchant(attr);
}

// Neither the main character nor another player's invite an enchant.
void KeUISCharacter::CheckAttrEnchant(const Ref<KeTableAttrData>& attrData) {
  if (!m_goAttrNew) return;
  m_goAttrNew->SetActive(!IsMain() && !isOtherUser && KeUIUtils::IsNewAttrEnchant(m_SelectCharInfo, attrData));
}

}  // namespace kest
