/*
 * Dismantles equipment, from the first choice to the result popup. Setup fills the slots
 * automatically; the list popup can replace that choice, while the grade popup starts with its own
 * pieces. Both starts go through StartDiecast, which may ask for confirmation, then
 * SendDiecastItems, which applies the level filter, and EquipDiecastAsync, which applies the
 * server's reply and starts the effect. FinishDieCastEffect closes the window and shows the
 * result, whether the effect ran out or was skipped. The flag m_bIsDieCast is raised at the
 * request and decides whether the close button closes or skips.
 */
#include "items/diecast/diecast_main.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/rewards/get_reward.h"
#include "items/diecast/diecast_lists.h"
#include "items/diecast/great_success.h"
#include "items/icons/icon_item_equip.h"
#include "net/api_server.h"
#include "protocol/character_item/inventory.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/messages/message_box.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextNothingChosen = 2000318;
constexpr int kTextWarningTitle = 2000163;
constexpr int kTextWarning = 2000323;
constexpr int kTextLeaveOutHighLevel = 2003940;
constexpr int kHighestGrade = 6;
constexpr char kSlotIcon[] = "Pos_Equ";

int GodPointId() { return Tables().ItemMat().GetIdByType(ItemMatType::GOD_POINT); }

Ref<KeTableItemEquData> RowOf(const KeEquipItemData& equip) { return Tables().ItemEquip()[equip.Id]; }

bool IsWithinLevel(const KeEquipItemData& equip) { return KeDataRules::IsEquipLv(RowOf(equip)); }

Handle<Node> IconRootOf(const Handle<Node>& slot) { return slot ? slot->Find(kSlotIcon) : Handle<Node>{}; }

}  // namespace

KEST_REGISTER(KeUIDieCastMain, KeUIWindow) {
  KEST_FIELDS(m_txGodPoint, m_goBg, m_trSlot, m_Animation, m_goEventBlock);
  KEST_HANDLERS(OnBtnDieCast, OnBtnSlot, OnBtnGradeDieCast, OnBtnClose);
}

// Reforge is not counted here; AutoDieCast tests it separately.
bool KeUIDieCastMain::IsGrown(const KeEquipItemData& equip) {
  return equip.Enchant >= 1 || equip.GodOption1 >= 1 || equip.GodOption2 >= 1 || !equip.Jewels.empty();
}

List<Ref<KeEquipItemData>> KeUIDieCastMain::Candidates() {
  List<Ref<KeEquipItemData>> candidates;
  for (const auto& item : Data().Equip->Items) {
    const auto row = RowOf(*item);
    // Grown pieces and pieces outside the level rule stay in, so the list popup offers more than
    // AutoDieCast picks.
    if (item->CharId < 1 && row && row->Grade <= kHighestGrade) candidates.push_back(item);
  }
  SortDieCastEquip(candidates);
  return candidates;
}

void KeUIDieCastMain::SortDieCastEquip(List<Ref<KeEquipItemData>>& list) {
  const auto key = [](const Ref<KeEquipItemData>& item) {
    const auto row = RowOf(*item);
    // Level counts before grade: level 10 grade 3 comes before level 20 grade 1. A piece without a
    // table row sorts as (0, 0). The order of pieces with equal keys is not fixed, as this sort is
    // not stable.
    return row ? std::pair{row->Lv, row->Grade} : std::pair{0, 0};
  };
  std::ranges::sort(list, [&](const auto& a, const auto& b) { return key(a) < key(b); });
}

void KeUIDieCastMain::OnStart() {
  KeUIWindow::OnStart();
  // Pooled: this lasts through every use.
  OnCloseAsObservable().Subscribe(this, [this] {
    for (const auto& slot : m_trSlot) KeAssetManager::Instance().PutAssetChild(IconRootOf(slot));
    m_listAniGradeEquip.clear();
  });
}

void KeUIDieCastMain::OnSetupView() {
  m_goEventBlock->SetActive(false);
  m_ListEquip.clear();
  m_ListSelectEquip.clear();
  // Read before AutoDieCast, which uses it to decide on pieces outside the level rule.
  allowHighLevelItem = PlayerPrefsExt::GetBool(KeDefine::SET_DIECAST_HIGH_LEVEL_SETTING, false);
  AutoDieCast();
  for (const auto& animation : m_Animation) {
    // The window is reused, so the effect is put back to its start after an earlier run.
    if (const auto clip = animation->StateAt(0)) animation->Sample(clip->Name(), 0);
  }
  m_bIsDieCast = false;
  const auto subscriptions = PrepareSubscription(this);
  Data()
      .Material->UpdatedAt
      .Subscribe(this, [this] { m_txGodPoint->SetText(ToNumberString(Data().Material->GetCount(GodPointId()))); })
      .AddTo(*subscriptions);
  KeUIWindow::OnSetupView();
}

void KeUIDieCastMain::AutoDieCast() {
  m_ListEquip = Candidates();
  List<Ref<KeEquipItemData>> chosen;
  for (const auto& item : m_ListEquip) {
    // Candidates are sorted, so the lowest levels go first: with six slots and ten suitable
    // pieces, the first six are taken.
    if (chosen.Count() >= m_trSlot.Count()) break;
    // These can still be chosen by hand in the list popup; they are only never picked
    // automatically.
    if (IsGrown(*item) || item->Reforge >= 1) continue;
    if (allowHighLevelItem || IsWithinLevel(*item)) chosen.push_back(item);
  }
  SetDieCastItems(chosen);
}

void KeUIDieCastMain::SetDieCastItems(List<Ref<KeEquipItemData>> list) {
  m_ListSelectEquip = std::move(list);
  ShowInSlots(m_ListSelectEquip, true);
}

void KeUIDieCastMain::ShowInSlots(const List<Ref<KeEquipItemData>>& items, bool opensList) {
  for (int i = 0; i < m_trSlot.Count(); ++i) {
    const auto root = IconRootOf(m_trSlot[i]);
    // The old icon goes back first, or refilling a slot would put a second one on top of it.
    KeAssetManager::Instance().PutAssetChild(root);
    // Pieces beyond the slots are not shown: of nine pieces from the grade popup, six slots show
    // the first six, though all nine are dismantled.
    const bool filled = items.HasIndex(i);
    if (m_goBg.HasIndex(i)) m_goBg[i]->SetActive(!filled);
    if (!filled || !root) continue;
    const auto icon = KeUIUtils::CreateItemCell<KeUISIconItemEquip>(root, KeDefine::ITEM_ICON_EQUIP);
    if (!icon) continue;
    icon->SetItemEquip(items[i]);
    icon->BtnActive(false);
    if (opensList) icon->SetOnClick(Guarded([this] { OnBtnSlot(); }));
  }
}

void KeUIDieCastMain::OnBtnSlot() {
  const auto list = KeUIManager::Instance().OpenPopup<KeUIDieCastEquList>(KeDefine::UI_EQUIP_DIECAST_SELECT, this);
  if (!list) return;
  list->Options = EUIWindowOption::ExclusiveInLayer;
  list->Init(m_ListEquip, m_ListSelectEquip, Guarded([this](List<Ref<KeEquipItemData>> chosen) {
               // A choice saved after this window has closed is dropped.
               if (IsOpened()) SetDieCastItems(std::move(chosen));
             }));
}

void KeUIDieCastMain::OnBtnGradeDieCast() {
  // The handle is kept because the popup stays open during the request, and EquipDiecastAsync
  // closes it on success.
  m_gradePopup = KeUIManager::Instance().OpenPopup<KeUIDieCastGrade>(KeDefine::UI_EQUIP_DIECAST_GRADE, this);
  if (!m_gradePopup) return;
  m_gradePopup->Options = EUIWindowOption::ExclusiveInLayer;
  m_gradePopup->SetOnStart(Guarded([this](List<Ref<KeEquipItemData>> items) {
    if (IsOpened()) StartDiecast(std::move(items));
  }));
}

void KeUIDieCastMain::OnBtnDieCast() { StartDiecast(m_ListSelectEquip); }

void KeUIDieCastMain::StartDiecast(List<Ref<KeEquipItemData>> items) {
  if (items.empty()) return KeUIUtils::DrawLineMsg(GetString(kTextNothingChosen));
  // The tutorial skips the warning, as do pieces that IsHighQualityToDiecast does not flag.
  if (KeTutorialManager::Instance().IsPlaying() || !IsHighQualityToDiecast(items)) {
    return SendDiecastItems(std::move(items));
  }
  const auto box = KeUIManager::Instance().OpenPopup<KeUIMessageOkCancelToggle>(KeDefine::POPUP_YES_NO_TOGGLE, nullptr);
  if (!box) return;
  box->DrawMessageBox(GetString(kTextWarningTitle), GetString(kTextWarning), GetString(kTextLeaveOutHighLevel),
                      Guarded([this, items](bool allow) {
                        // The setting must change before the send, which filters by it: false
                        // drops the pieces outside the level rule, even those chosen by hand.
                        SetAllowHighLevelItem(allow);
                        SendDiecastItems(items);
                      }));
}

void KeUIDieCastMain::SetAllowHighLevelItem(bool allow) {
  // An unchanged answer is not written again. A new one is stored and also steers the automatic
  // choice at the next opening.
  if (allow == allowHighLevelItem) return;
  allowHighLevelItem = allow;
  PlayerPrefsExt::SetBool(KeDefine::SET_DIECAST_HIGH_LEVEL_SETTING, allow);
}

// One piece is enough for true: outside the level rule, grown, or stronger than what the main
// character or a sub character wears in its place.
bool KeUIDieCastMain::IsHighQualityToDiecast(const List<Ref<KeEquipItemData>>& items) {
  for (const auto& item : items) {
    if (!IsWithinLevel(*item) || IsGrown(*item)) return true;
    if (Data().MainChar && !CheckDieCast(*Data().MainChar, *item)) return true;
    for (const auto& character : Data().SubChars) {
      if (character && !CheckDieCast(*character, *item)) return true;
    }
  }
  return false;
}

// False means the piece would improve this character: worn Bp 900 against 1000 gives false, while
// equal Bp gives true. It is also true when the job does not fit, or when nothing is worn in that
// slot.
bool KeUIDieCastMain::CheckDieCast(const KeCharData& character, const KeEquipItemData& item) {
  if (character.Equipments.empty()) return true;
  const auto row = RowOf(item);
  const auto type = row ? Tables().ItemEquipType()[row->Type] : nullptr;
  // The type is found only through the row, so getting past this test also proves that row is not
  // null for the Bp comparison below.
  if (!type || !KeUIUtils::IsEquipJob(character.TableChar, type)) return true;
  for (const auto& worn : character.Equipments) {
    if (!worn || static_cast<int>(worn->slot) != type->Slot) continue;
    const auto wornItem = Data().Equip->Get(worn->equip_idx);
    const auto wornRow = wornItem ? RowOf(*wornItem) : nullptr;
    if (wornRow && wornRow->Bp < row->Bp) return false;
  }
  return true;
}

void KeUIDieCastMain::SendDiecastItems(List<Ref<KeEquipItemData>> items) {
  fixedGodPoint = 0;
  List<Ref<KeEquipItemData>> shown;
  List<NullableString> idxs;
  for (const auto& item : items) {
    // Applied here as well, because pieces from the list and grade popups have not been through
    // the filter in AutoDieCast.
    if (!allowHighLevelItem && !IsWithinLevel(*item)) continue;
    shown.push_back(item);
    idxs.push_back(item->Idx);
    const auto row = RowOf(*item);
    const auto grade = row ? Tables().ItemEquipGrade()[row->Grade] : nullptr;
    // The sum of the table's fixed points, from which the bonus is worked out once the reply is
    // in.
    if (grade) fixedGodPoint += grade->GodPoint;
  }
  // The filter may have removed everything, even though StartDiecast saw a list that was not
  // empty.
  if (idxs.empty()) return KeUIUtils::DrawLineMsg(GetString(kTextNothingChosen));
  m_listAniGradeEquip = std::move(shown);
  EquipDiecastAsync(std::move(idxs));
}

Task<> KeUIDieCastMain::EquipDiecastAsync(List<NullableString> idxs) {
  // Block and flag go up before the wait. A failed reply takes both down so that the player can
  // try again.
  m_goEventBlock->SetActive(true);
  m_bIsDieCast = true;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, EquipDiecastReq{.equip_idxs = idxs});
  if (result != KTResult::KTR_SUCCESS) {
    if (!context.IsValid()) co_return;
    m_goEventBlock->SetActive(false);
    m_bIsDieCast = false;
    co_return;
  }
  // Applied before the context is tested: the server has already dismantled the pieces, so the
  // player's data must follow even if the window is gone.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  std::int64_t godPoints = 0;
  for (const auto& change : changes->MaterialChanges) {
    // The points may be spread over several changes, so their deltas are added up.
    if (change.Id == GodPointId()) godPoints += change.Delta;
  }
  const int gained = static_cast<int>(
      std::ranges::count_if(res->change_list, [](const auto& change) { return change && change->equip_change_add; }));
  // The voice comes from the grade popup if it is open, otherwise from this window, never from
  // both.
  if (const Handle<KeUIDieCastGrade> grade = m_gradePopup; grade && grade->IsOpened()) {
    grade->SetVoice();
    grade->Close();
  } else if (context.IsValid()) {
    SetVoice();
  }
  if (!context.IsValid()) co_return;
  userDataDiff = changes;
  // With 120 points received and 100 fixed, the bonus is 20.
  bonusGodPoint = godPoints - fixedGodPoint;
  equipCount = gained;
  // The slots switch to the pieces really sent, which can differ from the earlier choice after a
  // grade start or the level filter.
  if (!m_listAniGradeEquip.empty()) ShowInSlots(m_listAniGradeEquip, false);
  StartRoutine(DieCastEffect());
}

Routine KeUIDieCastMain::DieCastEffect() {
  float longest = 0;
  for (const auto& animation : m_Animation) {
    if (const auto clip = animation->StateAt(0)) {
      animation->Play(clip->Name());
      // The animations start together, so the wait lasts as long as the longest clip: lengths of
      // 1.2 and 2.0 give 2.0.
      longest = std::max(longest, clip->Length());
    }
  }
  co_await Delay(longest);
  FinishDieCastEffect();
}

void KeUIDieCastMain::AniSkip() {
  for (const auto& animation : m_Animation) {
    if (const auto clip = animation->StateAt(0)) animation->Sample(clip->Name(), 1);
  }
}

void KeUIDieCastMain::FinishDieCastEffect() {
  m_bIsDieCast = false;
  // The results are copied before Close, so the popups below do not depend on the fields of a
  // closed window.
  const auto changes = userDataDiff;
  const auto bonus = bonusGodPoint;
  const int gained = equipCount;
  Close();
  if (!changes) return;
  // One newly gained piece of equipment is enough for the great success popup; otherwise the
  // normal one opens.
  const bool great = std::ranges::any_of(changes->EquipChanges, [](const auto& change) { return change.IsNew; });
  auto& ui = KeUIManager::Instance();
  if (great) {
    const auto popup = ui.OpenPopup<KeUIGetRewardGreatSuccess>(KeDefine::UI_EQUIP_DIECAST_GREAT_SUCCESS, nullptr);
    if (!popup) return;
    popup->Init(changes);
    popup->SetGodPointBonus(bonus);
    popup->SetEquipBonus(gained);
    return;
  }
  if (const auto popup = ui.OpenPopup<KeUIGetReward>(KeDefine::UI_EQUIP_DIECAST_NORMAL_SUCCESS, nullptr)) {
    popup->Init(changes, true);
  }
}

void KeUIDieCastMain::OnBtnClose() {
  if (!m_bIsDieCast) return Close();
  // A tap during the effect skips it.
  StopAllRoutines();
  // The effect routine is already stopped here; left running, it would call FinishDieCastEffect a
  // second time after its delay.
  AniSkip();
  FinishDieCastEffect();
}

}  // namespace kest
