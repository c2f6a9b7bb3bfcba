/*
 * Fills one cell of the mail list and handles its buttons. SetMailItem builds the message and the
 * reward summary, picks the type's mark and icon, then starts a countdown to the expiry. Claiming
 * goes to the KeUIMailMain above the cell, while the replay button leads to the arena's battle
 * history. Both check the expiry at the moment of the tap.
 */
#include "home/mail/mail_item.h"

#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "home/mail/mail_main.h"
#include "items/icons/icon.h"
#include "protocol/shop_event/mail.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIQuest;

namespace {

constexpr int kTextReward = 2001314;
constexpr int kTextAndMore = 2001324;
constexpr int kTextTooLate = 2003480;
constexpr int kTextExpired = 2003482;

constexpr char kBattleHistory[] = "Pvp/Popup_BattleHistory";
constexpr int kArenaMailId = 1;
// Mails of higher types that carry nothing are removed, not claimed.
constexpr int kGiftType = 1;
// A mail with more arguments than this gets an empty body.
constexpr int kMostArguments = 3;
constexpr int kMostRewardsListed = 4;
// Counted in UTF-16 units.
constexpr int kLongestSummary = 20;

// "#1200025" stands for the text of that id, and "#1200025#1200026" for a list of texts. Anything else may be what
// another player wrote, a guild's name say.
std::string ArgumentText(const std::string& argument) {
  if (!argument.starts_with('#')) return KeUIUtils::PlayerText(argument);
  std::string texts;
  for (const std::string& part : Split(argument.substr(1), '#')) {
    const std::optional<int> id = ParseInt(part);
    // One part that is not a number makes the whole argument plain text, even if the parts before
    // it were ids: "#1200025#x" is shown as it stands.
    if (!id) return KeUIUtils::PlayerText(argument);
    texts += (texts.empty() ? "" : ", ") + GetString(*id);
  }
  return texts;
}

std::string BodyText(int message, const MailProto& mail) {
  if (mail.msg_param_list.Count() > kMostArguments) return {};
  std::vector<std::string> texts;
  for (const std::string& argument : mail.msg_param_list) texts.push_back(ArgumentText(argument));
  return GetStringWith(message, std::vector<FormatArg>(texts.begin(), texts.end()));
}

std::string SummaryText(const List<Ref<RwdItemProto>>& rewards) {
  std::string text;
  for (int i = 0; i < rewards.Count(); ++i) {
    // Checked before a reward is added, so the text may run past the limit by one entry. Of five
    // short rewards, four are listed and the fifth gives way to the closing words.
    if (i == kMostRewardsListed || Utf16Length(text) > kLongestSummary) return text + GetString(kTextAndMore);
    const std::string name = KeUIUtils::GetItemName(rewards[i]->rwd_type, rewards[i]->meta_id);
    text += GetString(kTextReward, name, ToNumberString(rewards[i]->count));
    if (i + 1 < rewards.Count()) text += ',';
  }
  return text;
}

// Negative for a time still to come, which TimeLeft relies on.
TimeSpan TimeSince(std::int64_t unixSeconds) {
  return KeTime::NowOnBaseTimeZone() - KeTime::ConvertToLocalTime(static_cast<double>(unixSeconds), true);
}

}  // namespace

List<Ref<RwdItemProto>> RewardsOf(const MailProto& mail) {
  List<Ref<RwdItemProto>> rewards = mail.item_list;
  // Empty entries and counts of zero or less are dropped, so neither the summary nor the icon
  // shows them.
  std::erase_if(rewards, [](const auto& item) { return !item || item->count <= 0; });
  return rewards;
}

KEST_REGISTER(KeUISMailItem, KeAssetUI) {
  KEST_FIELDS(m_txMsg, m_txDate, m_txEndDate, m_txReward, m_goMailType, m_goEmpty, m_goClaim, m_goDel, m_goReplay);
  KEST_HANDLERS(OnBtnReward, OnBtnRemove, OnBtnReplay);
}

void KeUISMailItem::SetMailItem(Ref<MailProto> mail) {
  m_MailInfo = mail;
  const auto row = KeTableManager::Instance().Mail()[mail->meta_id];
  m_txMsg->SetText(BodyText(row->Message, *mail));
  m_txDate->SetText(KeUIUtils::ConvertElapsedDateTime(TimeSince(mail->receive_at)));
  m_txReward->SetText(Trim(SummaryText(RewardsOf(*mail))));
  m_txReward->SetActive(!m_txReward->GetText().empty());
  // A type beyond the marks there are uses the last one: with five marks, type 7 becomes 5 and
  // shows index 4.
  ShowMark(std::min(row->Type, m_goMailType.Count()));
  m_goReplay->SetActive(row->Id == kArenaMailId);
  // The cell may have shown another mail before, whose countdown would go on writing to the same
  // label.
  StopAllRoutines();
  StartRoutine(CountDown());
}

void KeUISMailItem::ShowMark(int type) {
  // The former mail's icon is given back and the handle emptied first, so that the last line of
  // this method can tell whether this mail got an icon.
  if (m_uiItemIcon) std::exchange(m_uiItemIcon, nullptr)->PutAsset();
  // This looks at the raw list, not at RewardsOf. A mail whose items all have a count of zero can
  // still be claimed, and m_goEmpty is shown for it.
  const bool isRemoved = type > kGiftType && m_MailInfo->item_list.empty();
  m_goDel->SetActive(isRemoved);
  m_goClaim->SetActive(!isRemoved);

  for (int i = 0; i < m_goMailType.Count(); ++i) m_goMailType[i]->SetActive(i == type - 1);
  if (type > 0) {
    const Handle<Node> mark = m_goMailType[type - 1];
    mark->Find("OpBan")->SetActive(isRemoved);
    if (const auto rewards = RewardsOf(*m_MailInfo); !rewards.empty()) ShowIcon(*rewards[0], mark->Find("PosItem"));
  }
  m_goEmpty->SetActive(!isRemoved && !m_uiItemIcon);
}

void KeUISMailItem::ShowIcon(const RwdItemProto& reward, Handle<Node> parent) {
  const Handle<Node> icon =
      KeUIUtils::CreateItemIcon(reward.rwd_type, reward.meta_id, reward.count, parent, EItemIconOptions::HideSubInfo);
  if (!icon) return;
  m_uiItemIcon = icon->Get<KeUIIcon>();
  // A tap on the icon claims the mail, just as the button does.
  m_uiItemIcon->SetOnClick(Guarded([this] { OnBtnReward(); }));
}

void KeUISMailItem::OnEnable() {
  // A cell can be enabled before it has been given a mail, and then there is nothing to count.
  if (m_MailInfo) StartRoutine(CountDown());
}

Routine KeUISMailItem::CountDown() {
  // Exactly zero still counts as in time, the same limit as in RefuseIfExpired, so the label and
  // the buttons agree.
  while (TimeLeft() >= TimeSpan()) {
    m_txEndDate->SetText(KeUIUtils::ConvertExpireDateTime(TimeLeft()));
    co_await Delay(1);
  }
  m_txEndDate->SetText(GetString(kTextExpired));
}

// An expiry 90 seconds ahead gives -90 from TimeSince, and so 90 left.
TimeSpan KeUISMailItem::TimeLeft() const { return -TimeSince(m_MailInfo->expire_at); }

bool KeUISMailItem::RefuseIfExpired() const {
  if (TimeLeft() >= TimeSpan()) return false;
  KeUIUtils::DrawLineMsg(GetString(kTextTooLate));
  return true;
}

void KeUISMailItem::OnBtnReward() {
  if (RefuseIfExpired()) return;
  if (const auto window = GetNode()->GetInParents<KeUIMailMain>(KeUIMailMain::PartKey()))
    window->MailRewardAsync({m_MailInfo->mail_idx});
}

void KeUISMailItem::OnBtnReplay() {
  // Both checks come before the change of state, so a refusal leaves the player in the mailbox.
  if (RefuseIfExpired() || !KeUIUtils::RequireScreen(KeDefine::UI_PVP_MAIN)) return;
  KeGameStateManager::Instance().ChangeState(EGameState::Quest);
  KeUIManager& ui = KeUIManager::Instance();
  // The arena is opened with the quest hub's window and the history with the arena, so the state
  // has to be Quest first.
  const Handle<KeUIWindow> arena = ui.OpenBody(KeDefine::UI_PVP_MAIN, ui.WindowOf<KeUIQuest>());
  ui.OpenPopup(kBattleHistory, arena);
}

}  // namespace kest
