/*
 * Runs the window for a guild's joining rules and profile, and the window for its notice. The
 * settings window copies the guild's values into its own fields when set up; a handler checks that
 * the player leads, changes its field and sends the whole set through GuildCondUpdateAsync, with a
 * type naming what changed. The notice window instead collects the last acceptable text and sends
 * it on closing. Both store the guild that comes back in the shared data, and their subscriptions
 * there keep the shown name and notice current.
 */
#include "guild/member/guild_setting.h"

#include <limits>

#include "core/define/asset_paths.h"
#include "core/utils/input_utils.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/base/saturating.h"
#include "engine/input/input.h"
#include "engine/io/preferences.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "engine/widgets/input_field.h"
#include "guild/hall/guild_main.h"
#include "home/profile/user_info_name_change.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild.h"
#include "shared_rules/guild_conditions.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/input_fields.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kNotLeaderText = 2000689;
constexpr int kSavedText = 2000695;
constexpr int kSavedAtMostText = 2000699;
constexpr int kNotANumberText = 2000700;
// Shown in the message about an unreadable number as a sample of how one may be written; it is not
// a limit.
constexpr std::int64_t kLeastPowerExample = 12'500;
constexpr int kIntroduceHintText = 2001616;
constexpr int kNoticeHintText = 2001615;
constexpr int kNoticeSavedText = 2000691;
constexpr int kNoticeAskText = 9190042;
constexpr int kNoNoticeText = 9190069;
constexpr char kNoticePref[] = "GuildNotice";
constexpr float kReadOnlyAlpha = 0.45F;

KeGuildData& Guild() { return *KeDataManager::Instance().Guild; }

// These two grades may edit the notice. The settings window is stricter and asks for the leader
// through CheckLeader.
bool IsStaff(GuildGradeType grade) {
  return grade == GuildGradeType::GUILD_GRADE_LEADER || grade == GuildGradeType::GUILD_GRADE_SUB_LEADER;
}

}  // namespace

// A group of another size is refused, so that a number cut short or mistyped is never read as a smaller one.
std::optional<std::int64_t> ParseBattlePoint(std::string_view text) {
  // Reads digits into `value` and counts those since the last separator. For "12,500" the comma
  // closes a first group of 2, and the final group of 3 completes 12500. "12500" passes as one
  // ungrouped run of any length, while "12,50" fails on its last group.
  constexpr int kGroup = 3;
  std::int64_t value = 0;
  int digitsInGroup = 0;
  bool isGrouped = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // The step is computed in a wider type and then clamped, so a number that is too long stays
      // at the largest 64-bit value instead of wrapping round.
      value = Saturate<std::int64_t>(WideInt{value} * 10 + (c - '0'));
      ++digitsInGroup;
      continue;
    }
    const bool isSeparator = c == ',' || c == '.' || c == '\'';
    // The first group may have one to three digits, each later one exactly three. So ",500" and
    // "1234,567" fail at their separator. Which of the three separators is used is not compared,
    // so "1,234.567" reads as 1234567.
    const bool endsGroup = isGrouped ? digitsInGroup == kGroup : digitsInGroup >= 1 && digitsInGroup <= kGroup;
    if (!isSeparator || !endsGroup) return std::nullopt;
    isGrouped = true;
    digitsInGroup = 0;
  }
  // The last group has no separator after it to check it, so it is checked here. This also refuses
  // an empty text and one that ends in a separator, such as "12,".
  if (digitsInGroup == 0 || (isGrouped && digitsInGroup != kGroup)) return std::nullopt;
  return value;
}

KEST_REGISTER(KeUIGuildSetting, KeUIWindow) {
  KEST_FIELDS(m_goCondBpAcive, m_goCondBpFreeActive, m_goAutoJoinActive, m_goAutoJoinFreeActive, m_goConceptActive,
              m_InputCondBp, m_goCondBpButton, goReadOnlyHint, m_InputIntroduce, txtIntroPlaceHolder, txtGuildName,
              btnRename);
  KEST_HANDLERS(OnBtnIsCondBp, OnBtnAutoJoin, OnBtnCondBp, OnBtnConcept, OnBtnChangeGuildName, OnBtnClose);
}

void KeUIGuildSetting::OnSetupView() {
  const bool isLeader = KeDataManager::Instance().User->GuildGrade.Value() == GuildGradeType::GUILD_GRADE_LEADER;
  // Everyone can open this window; for all but the leader the fields are locked, the apply button
  // is hidden and the hint is shown.
  m_InputCondBp->SetInteractable(isLeader);
  // Long enough that what it cuts off leaves a number still above the largest least power, or none, never a smaller
  // one: she is told of the cut when she applies it.
  m_InputCondBp->characterLimit = static_cast<int>(ToNumberString(std::numeric_limits<std::int64_t>::max()).size());
  m_InputIntroduce->SetInteractable(isLeader);
  m_goCondBpButton->SetActive(isLeader);
  goReadOnlyHint->SetActive(!isLeader);
  // Faded for the others, as the fields are; a tap still says why.
  btnRename->GetOrAdd<CanvasGroup>()->alpha = isLeader ? 1.0F : kReadOnlyAlpha;
  // How long an introduction may be is only for the one who may write it.
  txtIntroPlaceHolder->SetActive(isLeader);
  KeUIUtils::HoldToRule(*m_InputIntroduce, EInputRule::GuildIntro);
  // Setup can run more than once on the same window. Clearing first keeps one handler on the
  // field, so the end of an edit does not send the introduction twice.
  m_InputIntroduce->onEndEdit.Clear();
  m_InputIntroduce->onEndEdit.Subscribe(this, [this](const std::string& text) { OnInputIntroduce(text); });
  txtIntroPlaceHolder->SetText(
      GetString(kIntroduceHintText, KeTableManager::Instance().GameConstant()->GuildIntroduceMaxStringCnt));
  // Cleared for the same reason as the edit handler, so that one subscription writes the name.
  subscriptions.Clear();
  subscriptions.Add(Guild().Name.Subscribe(
      this, [this](const std::string& name) { txtGuildName->SetText(KeUIUtils::PlayerText(name)); }));
  // These copies are what the handlers change and what a request sends, so they have to be loaded
  // before UpdateMarks and before any tap.
  m_bCondBp = Guild().IsCondBp.Value();
  m_lCondBp = Guild().CondBp.Value();
  m_bAutoJoin = Guild().AutoJoin.Value();
  m_iConcept = Guild().Concept.Value();
  UpdateMarks();
  m_InputCondBp->SetTextSilently(ToNumberString(m_lCondBp));
  m_InputIntroduce->SetTextSilently(Guild().Introduce.Value());
}

void KeUIGuildSetting::UpdateMarks() {
  m_goCondBpAcive->SetActive(m_bCondBp);
  m_goCondBpFreeActive->SetActive(!m_bCondBp);
  m_goAutoJoinActive->SetActive(m_bAutoJoin);
  m_goAutoJoinFreeActive->SetActive(!m_bAutoJoin);
  // Concepts are numbered from 1 and the list from 0, so concept 3 lights the mark at index 2. A
  // number outside the list lights none.
  for (int i = 0; i < m_goConceptActive.Count(); ++i) SetActiveIfAny(m_goConceptActive[i], i + 1 == m_iConcept);
}

bool KeUIGuildSetting::CheckLeader() const {
  // The grade is read at each tap, not remembered from setup, since it may change while the window
  // is open. The message is given here, so callers just return on false.
  if (KeDataManager::Instance().User->GuildGrade.Value() == GuildGradeType::GUILD_GRADE_LEADER) return true;
  KeUIUtils::DrawLineMsg(GetString(kNotLeaderText));
  return false;
}

void KeUIGuildSetting::OnBtnIsCondBp(bool isOn) {
  // Tapping the side that is already chosen sends nothing.
  if (!CheckLeader() || isOn == m_bCondBp) return;
  m_bCondBp = isOn;
  UpdateMarks();
  GuildCondUpdateAsync(GuildCondUpdateType::GUILD_COND_UPDATE_BATTLE_POINT, kSavedText);
}

void KeUIGuildSetting::OnBtnCondBp() {
  if (!CheckLeader()) return;
  const std::string text = m_InputCondBp->GetText();
  // A field left blank counts as 0, which takes the minimum away without an error message.
  std::int64_t value = 0;
  bool isCut = false;
  if (!Trim(text).empty()) {
    const auto parsed = ParseBattlePoint(Trim(text));
    if (!parsed) return KeUIUtils::DrawLineMsg(GetString(kNotANumberText, ToNumberString(kLeastPowerExample)));
    // The most stands in for more, and the line says so; the field shows what is kept, as it will when reopened.
    value = std::min(*parsed, kMostLeastPower);
    isCut = value != *parsed;
    m_InputCondBp->SetTextSilently(ToNumberString(value));
  }
  const int savedText = isCut ? kSavedAtMostText : kSavedText;
  // An unchanged value sends no request. If the typed number was cut to the maximum, though, the
  // player is still told, because the field now shows something other than what was typed.
  if (value == m_lCondBp) {
    if (isCut) KeUIUtils::DrawLineMsg(GetString(savedText, ToNumberString(kMostLeastPower)));
    return;
  }
  // Kept even while the condition is switched off, so switching it on again in this window sends
  // this number.
  m_lCondBp = value;
  GuildCondUpdateAsync(GuildCondUpdateType::GUILD_COND_UPDATE_BATTLE_POINT, savedText);
}

void KeUIGuildSetting::OnBtnAutoJoin(bool isOn) {
  if (!CheckLeader() || isOn == m_bAutoJoin) return;
  m_bAutoJoin = isOn;
  UpdateMarks();
  GuildCondUpdateAsync(GuildCondUpdateType::GUILD_COND_UPDATE_AUTO_JOIN, kSavedText);
}

void KeUIGuildSetting::OnInputIntroduce(const std::string& text) {
  if (!CheckLeader() || !m_InputIntroduce) return;
  // Neither an unchanged introduction nor one that breaks the input rule is sent. The refused text
  // stays in the field, where KeepsRefusedText finds it on closing.
  if (Guild().Introduce.Value() == text || !KeInputUtils::CheckInput(text, EInputRule::GuildIntro)) return;
  IntroduceUpdateAsync();
}

// The edit ends as a press elsewhere begins, on the close button as often as not. The request holds input while it
// is answered, so it waits for that press to end, which then still does what it was for.
Task<> KeUIGuildSetting::IntroduceUpdateAsync() {
  // A frame passes before the pointer is first looked at, so that a press starting just as the
  // edit ends is noticed.
  do {
    co_await NextFrame();
  } while (Input::IsPointerDown());
  co_await GuildCondUpdateAsync(GuildCondUpdateType::GUILD_COND_UPDATE_INTRODUCE, kSavedText);
}

// Sent again even when unchanged.
void KeUIGuildSetting::OnBtnConcept(int conceptId) {
  if (!CheckLeader()) return;
  // A number outside the list falls back to concept 1, so an id without a mark is not sent.
  m_iConcept = conceptId >= 1 && conceptId <= m_goConceptActive.Count() ? conceptId : 1;
  UpdateMarks();
  GuildCondUpdateAsync(GuildCondUpdateType::GUILD_COND_UPDATE_CONCEPT, kSavedText);
}

// The settings do not close over an introduction that would be thrown away.
void KeUIGuildSetting::OnBtnClose() {
  if (!KeepsRefusedText()) Close();
}

// Going back is held up by the same test as the close button, so neither way out loses the text.
bool KeUIGuildSetting::ProcessSelfBackNavigation() { return KeepsRefusedText(); }

bool KeUIGuildSetting::KeepsRefusedText() {
  // The field's text is weighed against the introduction already saved.
  return m_InputIntroduce &&
         KeUIUtils::KeepsRefusedText(*m_InputIntroduce, EInputRule::GuildIntro, Guild().Introduce.Value());
}

void KeUIGuildSetting::OnBtnChangeGuildName() {
  if (!CheckLeader()) return;
  // The popup also serves for players' names; Init tells it that the guild is being renamed. The
  // new name reaches this window through the subscription made in OnSetupView.
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIUserInfoNameChange>(KeDefine::UI_USERINFO_NAMECHANGE, this);
  if (popup) popup->Init(KeUIUserInfoNameChange::ENameType::GuildName);
}

Task<> KeUIGuildSetting::GuildCondUpdateAsync(GuildCondUpdateType type, int savedText) {
  // Every setting travels with each request, whatever `type` says, so all the fields must hold
  // current values before this is called.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GuildCondUpdateReq{.guild_idx = Guild().Idx.Value(),
                               .guild_cond_type = type,
                               .is_cond_battle_point = m_bCondBp,
                               .cond_battle_point = m_bCondBp ? std::max<std::int64_t>(m_lCondBp, 1) : 0,
                               .auto_join = m_bAutoJoin,
                               .introduce = m_InputIntroduce->GetText(),
                               .concept_ = m_iConcept});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // From here on just the shared data and a message are used, not the window, so its closing
  // during the wait needs no test.
  KeDataManager::Instance().UpdateGuild(res->guild_info);
  KeUIUtils::DrawLineMsg(GetString(savedText, ToNumberString(kMostLeastPower)));
}

KEST_REGISTER(KeUIGuildNotice, KeUIWindow) {
  KEST_FIELDS(m_Input, txtPlaceHolder);
  KEST_HANDLERS(OnClickClose);
}

void KeUIGuildNotice::Init(std::function<void()> onStale) {
  m_onStale = std::move(onStale);
  subscriptions.Clear();
  // A notice changed elsewhere while this window is open is put into the field.
  subscriptions.Add(
      Guild().Notice.Subscribe(this, [this](const std::string& notice) { m_Input->SetTextSilently(notice); }));
  // Following the grade lets the field lock or unlock when the player is promoted or demoted with
  // the window open.
  subscriptions.Add(KeDataManager::Instance().User->GuildGrade.Subscribe(
      this, [this](GuildGradeType grade) { ShowEditable(IsStaff(grade)); }));
  m_Input->characterLimit = KeTableManager::Instance().GameConstant()->GuildNoticeMaxStringCnt;
  m_Input->onEndEdit.Clear();
  m_Input->onEndEdit.Subscribe(this, [this](const std::string& text) { OnEndInput(text); });
}

// A member who may not write the notice is not told how long it may be, nor asked to write one.
void KeUIGuildNotice::ShowEditable(bool editable) {
  m_Input->SetInteractable(editable);
  txtPlaceHolder->SetActive(editable);
  if (const auto placeholder = m_Input->Placeholder()) {
    placeholder->SetText(GetString(editable ? kNoticeAskText : kNoNoticeText));
  }
}

void KeUIGuildNotice::OnSetupView() {
  txtPlaceHolder->SetText(
      GetString(kNoticeHintText, KeTableManager::Instance().GameConstant()->GuildNoticeMaxStringCnt));
  // Starting from the saved notice makes a close without edits count as unchanged, so it sends
  // nothing.
  strNewNotice = Guild().Notice.Value();
}

void KeUIGuildNotice::OnEndInput(const std::string& text) {
  if (!m_Input) return;
  // Typing the saved notice back undoes an earlier edit. It is taken without the input check,
  // since there is nothing new to send.
  if (text == Guild().Notice.Value()) {
    strNewNotice = text;
    return;
  }
  // A refused text leaves strNewNotice at the last accepted one, and that is what closing compares
  // and sends.
  if (KeInputUtils::CheckInput(text, EInputRule::GuildNotice)) strNewNotice = text;
}

void KeUIGuildNotice::OnClickClose() {
  if (strNewNotice == Guild().Notice.Value()) return Close();
  GuildNoticeUpdateAsync();
}

Task<> KeUIGuildNotice::GuildNoticeUpdateAsync() {
  // Copied before the wait, so the text stored in the preferences is the very one that was sent,
  // even if another edit ends meanwhile.
  const std::string notice = strNewNotice;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, GuildNoticeUpdateReq{.guild_idx = Guild().Idx.Value(), .notice = notice});
  if (result == KTResult::KTR_SUCCESS) {
    KeDataManager::Instance().UpdateGuild(res->guild_info);
    Preferences::SetString(kNoticePref, notice);
    KeUIUtils::DrawLineMsg(GetString(kNoticeSavedText));
  } else if (result == KTResult::KTR_GUILD_TARGET_GRADE_WRONG && m_onStale) {
    m_onStale();
  }
  Close();
}

}  // namespace kest
