/*
 * Sends growth rolls to the server and shows what comes back. A tap on an item, the OK before the
 * first automatic run and the delayed repeat all end in SetCharSubGrowAsync, whose reply updates
 * the stored items and character and then the labels. After that the window waits for an answer to
 * a bad roll, lets ContinueUsingItem schedule the next one, or returns to UserSetting. Labels,
 * marks, buttons and item ids share one index, so their lists must keep the same order.
 */
#include "character/growth/growth_grade.h"

#include "character/tab/character_tab.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "items/icons/icon_stacks.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char_growth.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/text.h"
#include "ui/buttons/button_ex.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextTitle = 2000163;
constexpr int kTextAllGrown = 2001396;
constexpr int kTextAutoOff = 2001914;
constexpr int kTextAuto = 2001916;
constexpr int kTextAutoAccept = 2001917;
constexpr int kTextUsed = 2001918;
constexpr int kTextBadRoll = 2001919;
constexpr int kTextAutoFirst = 2001948;
constexpr int kTextNoRecord = 2001949;

using Stats = std::array<float, KeUIGrowthGrade::kStats>;

// The order matches the widget lists and the change values handed to UpdatePreStat; another order
// here would put numbers beside the wrong stats.
Stats Current(const CharSubGrowthProto& g) { return {g.str, g.dex, g.wis, g.vit}; }
Stats Caps(const CharSubGrowthProto& g) { return {g.max_str, g.max_dex, g.max_wis, g.max_vit}; }

std::string ChangeText(float value) { return value == 0 ? "-" : ToNumberString(value); }

void ShowIfAny(const List<Handle<Node>>& nodes, int index, bool visible) {
  if (nodes.HasIndex(index) && nodes[index]) nodes[index]->SetActive(visible);
}

void SetTextIfAny(const List<Handle<Text>>& labels, int index, std::string_view text) {
  if (labels.HasIndex(index) && labels[index]) labels[index]->SetText(text);
}

}  // namespace

KEST_REGISTER(KeUIGrowthGrade, KeUIWindow) {
  KEST_FIELDS(m_txStat, m_txStatMax, m_goStatMax, m_goMainMark, m_txGrowthValue, m_goGrowthUpMark, m_goGrowthDownMark,
              uiGrowthItems, m_btnUseItem, m_goBtnAutoCancel, m_goBtnGrowthApply, m_goBtnGrowthCancel, m_tgAuto,
              m_tgAutoAccept, m_txAutoDesc);
  KEST_HANDLERS(OnBtnUseItem, OnBtnAutoToggle, OnBtnAutoAcceptToggle, OnBtnAutoCancel, OnBtnGrowthApply,
                OnBtnGrowthCancel, Close);
}

// Dropping the old growth values keeps OnBtnUseItem from rolling until the reply for this
// character has arrived.
Handle<KeUIGrowthGrade> KeUIGrowthGrade::Init(Ref<KeCharData> charInfo) {
  m_CharInfo = std::move(charInfo);
  m_GrowthInfo = nullptr;
  SubGrowInfoAsync();
  return this;
}

// Clearing first keeps a second setup from leaving two subscriptions, which would redraw the items
// twice per change.
void KeUIGrowthGrade::OnSetupView() {
  shown.Clear();
  Data().Material->UpdatedAt.Subscribe(this, [this](const auto&) { OnMaterialsChanged(); }).AddTo(shown);
}

Task<> KeUIGrowthGrade::SubGrowInfoAsync() {
  if (!m_CharInfo) co_return;
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharSubGrowInfoReq{.char_id = m_CharInfo->CharId});
  if (result != KTResult::KTR_SUCCESS || !context.IsValid() || !res->char_sub_growth_info) co_return;
  m_GrowthInfo = res->char_sub_growth_info;
  InitGrowthInfo();
}

void KeUIGrowthGrade::OnMaterialsChanged() {
  for (int i = 0; i < kStats; ++i) {
    const auto row = Tables().ItemMat()[m_iMatItemId[i]];
    const int owned = Data().Material->GetCount(m_iMatItemId[i]);
    if (row && uiGrowthItems.HasIndex(i)) uiGrowthItems[i]->SetItemMat(row, owned, true);
    if (m_btnUseItem.HasIndex(i)) m_btnUseItem[i]->SetInteractable(owned > 0);
  }
}

void KeUIGrowthGrade::InitGrowthInfo() {
  const auto row = m_CharInfo ? Tables().Character()[m_CharInfo->CharId] : nullptr;
  const auto jobType = row ? Tables().JobType()[row->JobType] : nullptr;
  for (int i = 0; i < kStats; ++i) {
    SetTextIfAny(m_txGrowthValue, i, "");
    // StatAttr counts from 1 while the lists count from 0: a StatAttr of 2 lights index 1, Dex.
    // Without a character row the marks are left as they are.
    if (row) ShowIfAny(m_goMainMark, i, jobType && jobType->StatAttr == i + 1);
    ShowIfAny(m_goGrowthUpMark, i, false);
    ShowIfAny(m_goGrowthDownMark, i, false);
  }
  showAlertAutoUse = true;
  m_tgAuto->SetIsOnSilently(false);
  m_tgAutoAccept->SetIsOnSilently(false);
  UpdateAutoDescription();
  SetUI(ProcessState::UserSetting);
  // Comes after the loop that blanks the change labels, because it writes "-" into those of stats
  // already at their cap.
  UpdateCurStat();
}

void KeUIGrowthGrade::UpdateCurStat() {
  if (!m_GrowthInfo) return;
  const Stats current = Current(*m_GrowthInfo);
  const Stats caps = Caps(*m_GrowthInfo);
  for (int i = 0; i < kStats; ++i) {
    SetTextIfAny(m_txStat, i, ToNumberString(current[i]));
    SetTextIfAny(m_txStatMax, i, ToNumberString(caps[i]));
    // A stat of 30 with a cap of 30 swaps its number for the max mark and shows "-" as its change;
    // at 29 it keeps the number.
    const bool atCap = current[i] == caps[i];
    if (m_txStat.HasIndex(i)) m_txStat[i]->SetActive(!atCap);
    ShowIfAny(m_goStatMax, i, atCap);
    if (!atCap) continue;
    SetTextIfAny(m_txGrowthValue, i, "-");
    ShowIfAny(m_goGrowthUpMark, i, false);
    ShowIfAny(m_goGrowthDownMark, i, false);
  }
}

void KeUIGrowthGrade::UpdatePreStat(const Stats& changes) {
  for (int i = 0; i < kStats; ++i) {
    SetTextIfAny(m_txGrowthValue, i, ChangeText(changes[i]));
    ShowIfAny(m_goGrowthUpMark, i, changes[i] > 0);
    ShowIfAny(m_goGrowthDownMark, i, changes[i] < 0);
  }
}

// One stat below its cap is enough to allow more rolls. Without growth values this is false.
bool KeUIGrowthGrade::isGrowthMax() const { return m_GrowthInfo && Current(*m_GrowthInfo) == Caps(*m_GrowthInfo); }

// The toggles are locked in every state but UserSetting, and ContinueUsingItem reads that lock as
// the sign that a run is still going. The item buttons are hidden along with it, so no second roll
// can be tapped meanwhile.
void KeUIGrowthGrade::SetUI(ProcessState next) {
  state = next;
  const bool editable = next == ProcessState::UserSetting;
  m_tgAuto->SetInteractable(editable);
  m_tgAutoAccept->SetInteractable(editable);
  m_goBtnGrowthApply->SetActive(next == ProcessState::UserConfirm);
  m_goBtnGrowthCancel->SetActive(next == ProcessState::UserConfirm);
  m_goBtnAutoCancel->SetActive(next == ProcessState::GrowthAuto);
  for (const auto& button : m_btnUseItem) button->GetNode()->SetActive(editable);
}

void KeUIGrowthGrade::OnBtnAutoToggle(bool on) { UpdateAutoDescription(); }

void KeUIGrowthGrade::OnBtnAutoAcceptToggle(bool on) {
  if (on && !m_tgAuto->IsOn()) KeUIUtils::DrawLineMsg(GetString(kTextAutoFirst));
  UpdateAutoDescription();
}

// Auto accept has no meaning without auto, so switching auto off clears it too; the last line can
// then look at the accept toggle alone.
void KeUIGrowthGrade::UpdateAutoDescription() {
  if (!m_tgAuto->IsOn()) {
    m_tgAutoAccept->SetIsOnSilently(false);
    return m_txAutoDesc->SetText(GetString(kTextAutoOff));
  }
  m_txAutoDesc->SetText(GetString(m_tgAutoAccept->IsOn() ? kTextAutoAccept : kTextAuto));
}

void KeUIGrowthGrade::OnBtnUseItem(int index) {
  if (!m_GrowthInfo || !m_CharInfo || index < 0 || index >= kStats) return;
  if (isGrowthMax()) {
    return KeUIUtils::DrawMessageBox(GetString(kTextTitle), GetString(kTextAllGrown), EMessageBox::Ok);
  }
  m_trainingCount = 0;
  if (Data().Material->GetCount(m_iMatItemId[index]) < 1) return;
  // Set before the question is shown, because its OK handler and every repeat find the item
  // through MaterialInUse.
  m_iMatItemIndex = index;
  // A single roll starts at once. An automatic run asks first, until the player has agreed once;
  // InitGrowthInfo brings the question back.
  if (!m_tgAuto->IsOn() || !showAlertAutoUse) {
    SetUI(m_tgAuto->IsOn() ? ProcessState::GrowthAuto : ProcessState::Growth);
    SetCharSubGrowAsync(MaterialInUse(), m_CharInfo->CharId);
    return;
  }
  KeUIUtils::DrawMessageBox(GetString(kTextTitle), GetString(m_tgAutoAccept->IsOn() ? kTextAutoAccept : kTextAuto),
                            EMessageBox::Ok_Cancel, Guarded([this] { OnBtnAutoUsingOk(); }));
}

void KeUIGrowthGrade::OnBtnAutoUsingOk() {
  showAlertAutoUse = false;
  if (!m_CharInfo || Data().Material->GetCount(MaterialInUse()) < 1) return;
  SetUI(ProcessState::GrowthAuto);
  SetCharSubGrowAsync(MaterialInUse(), m_CharInfo->CharId);
}

Task<> KeUIGrowthGrade::SetCharSubGrowAsync(int matId, int charId) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharSubGrowAddReq{.item_mat_id = matId,
                                                                    .char_id = charId,
                                                                    .bundle_add = m_tgAuto->IsOn(),
                                                                    .auto_accept = m_tgAutoAccept->IsOn()});
  if (result != KTResult::KTR_SUCCESS) {
    if (context.IsValid()) SetUI(ProcessState::UserSetting);
    co_return;
  }
  // The stock belongs to the user's data and not to the window, so it is updated before the check
  // for a closed window.
  KeUserDataChangeset::New(res->change_list)->Apply();
  // The roll lands on the character whether or not the window is still open.
  if (!context.IsValid()) co_return UpdateCharStatFromServer(false, res->sub_char_info, res->char_sub_growth_info);
  ShowCountTraining(res->add_count, res->bad_stat_generated);
  UpdateCharStatFromServer(true, res->sub_char_info, res->char_sub_growth_info);
  UpdatePreStat({res->change_str, res->change_dex, res->change_wis, res->change_vit});
  if (res->bad_stat_generated) co_return SetUI(ProcessState::UserConfirm);
  if (!ContinueUsingItem(true)) SetUI(ProcessState::UserSetting);
}

// A bad roll is left out of the total and named on a line of its own. With 3 counted so far and a
// reply of 4 that ends badly, count becomes 6 and the bad line is given 7; a bad first roll leaves
// 0 and shows the bad line alone.
void KeUIGrowthGrade::ShowCountTraining(int serverCount, bool badStat) {
  const int count = m_trainingCount + serverCount - (badStat ? 1 : 0);
  m_trainingCount = count;
  if (!badStat) return m_txAutoDesc->SetText(GetString(kTextUsed, count));
  const std::string bad = GetString(kTextBadRoll, count + 1);
  m_txAutoDesc->SetText(count >= 1 ? GetString(kTextUsed, count) + "\n" + bad : bad);
}

// With isValid false this still updates the stored character but leaves the window's own fields
// and widgets alone. If either record is missing, no stats change.
void KeUIGrowthGrade::UpdateCharStatFromServer(bool isValid, Ref<CharProto> charInfo,
                                               Ref<CharSubGrowthProto> growthInfo) {
  if (!charInfo || !growthInfo) {
    if (isValid && m_tgAuto->IsOn() && m_tgAutoAccept->IsOn()) KeUIUtils::DrawLineMsg(GetString(kTextNoRecord));
    return;
  }
  const auto stored = Data().GetCharByProto(charInfo);
  const Ref<CharParamProto> before = stored ? stored->Parameters : nullptr;
  KeUIUtils::DrawLineMsg_CharParameter(before, charInfo->char_param, false);
  const auto updated = Data().UpdateChar(charInfo);
  if (!isValid) return;
  if (updated) m_CharInfo = updated;
  m_GrowthInfo = growthInfo;
  UpdateCurStat();
}

bool KeUIGrowthGrade::ContinueUsingItem(bool isValid) {
  // An interactable auto toggle means the window has gone back to UserSetting, so a cancel pressed
  // while a request was out ends the run when its reply arrives.
  if (!isValid || !m_tgAuto->IsOn() || m_tgAuto->IsInteractable() || isGrowthMax()) return false;
  autoStep.Stop();
  autoStep = StartRoutine(CoAutoProcess());
  return true;
}

Routine KeUIGrowthGrade::CoAutoProcess() {
  co_await Delay(m_fAutoProcessTime);
  // The previous roll may have used the last item, so stock is checked before each repeat; an
  // empty stock ends the run as a cancel would.
  if (!m_CharInfo || Data().Material->GetCount(MaterialInUse()) < 1) co_return OnBtnAutoCancel();
  SetCharSubGrowAsync(MaterialInUse(), m_CharInfo->CharId);
}

void KeUIGrowthGrade::OnBtnGrowthApply() {
  if (!m_CharInfo) return;
  m_trainingCount = 0;
  SetUI(m_tgAuto->IsOn() ? ProcessState::GrowthAuto : ProcessState::Growth);
  UseCharSubGrowSetAsync(m_CharInfo->CharId);
}

Task<> KeUIGrowthGrade::UseCharSubGrowSetAsync(int charId) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, CharSubGrowBadStatAcceptReq{.char_id = charId});
  if (result != KTResult::KTR_SUCCESS) {
    if (context.IsValid()) SetUI(ProcessState::UserSetting);
    co_return;
  }
  UpdateCharStatFromServer(context.IsValid(), res->sub_char_info, res->char_sub_growth_info);
  if (!context.IsValid()) co_return;
  if (!ContinueUsingItem(true)) SetUI(ProcessState::UserSetting);
}

// Refusing sends no request and does not resume an automatic run; the window just takes input
// again.
void KeUIGrowthGrade::OnBtnGrowthCancel() { SetUI(ProcessState::UserSetting); }

// Stop ends a repeat still waiting in its delay. The state change deals with a request already
// sent, whose reply then starts no other.
void KeUIGrowthGrade::OnBtnAutoCancel() {
  SetUI(ProcessState::UserSetting);
  autoStep.Stop();
}

}  // namespace kest
