/*
 * Drives two banners that close by themselves. The timed notice runs as one routine that waits for
 * the start time, then slides the banner in and out until the end time has passed; UpdateNotice
 * stops that routine before it starts another. The client notice shows the text for its type and
 * closes after a short wait. When hidden, the first begins its cycle again on being enabled, and
 * the second closes.
 */
#include "ui/messages/notices.h"

#include "core/time/time.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "protocol/core/notice.h"
#include "ui/window/ui_features.h"

namespace kest {
namespace {

constexpr float kSlideSeconds = 0.35f;
constexpr float kSlideDistance = 140;
constexpr double kShownSeconds = 5;
constexpr double kHiddenSeconds = 60;
constexpr double kClientNoticeSeconds = 3;

Ref<NoticeContentProto> ContentForPlayer(const NoticeProto& notice) {
  const auto contents = notice.content_list.Where([](const auto& content) { return bool(content); });
  const std::string language = KeUIFeatures::PlatformLanguage();
  const auto matching = contents.Find([&](const auto& content) { return content->lang_code == language; });
  // The condition is `matching || contents.empty()`. The first entry stands in for a missing
  // language, and the result is null only when no entry is left.
  return matching || contents.empty() ? matching : contents.front();
}

// A banner covers a strip of the screen, so unlike other notices it leaves the one below it showing: a level-up
// hidden by it would stop its reveal halfway.
void LetNoticesBelowShow(KeUIWindow& banner) { banner.Options = EUIWindowOption::None; }

}  // namespace

KEST_REGISTER(KeUIRealTimeNotice, KeUIWindow) {
  KEST_FIELDS(m_txMessage, m_trBanner);
  KEST_HANDLERS(OnClickVIew);
}

void KeUIRealTimeNotice::UpdateNotice(Ref<NoticeProto> notice) {
  LetNoticesBelowShow(*this);
  StopAllRoutines();
  m_CurNotice = notice;
  StartRoutine(Cycle(notice));
}

// A later notice hides this one, which ends its routine.
void KeUIRealTimeNotice::OnEnable() {
  if (m_CurNotice) UpdateNotice(m_CurNotice);
}

void KeUIRealTimeNotice::OnUnload() {
  // With the notice forgotten, OnEnable has nothing to restart when the window is next enabled.
  m_CurNotice = nullptr;
  m_tweenMove.Cancel();
  m_trBanner->SetAnchoredPosition({});
}

Routine KeUIRealTimeNotice::Cycle(Ref<NoticeProto> notice) {
  // Puts the banner away first, so the text does not change in view when one notice replaces
  // another.
  co_await ShowNotice(false);
  if (const Ref<NoticeContentProto> content = notice ? ContentForPlayer(*notice) : nullptr) {
    m_txMessage->SetText(content->message);
    while (KeTime::ConvertToLocalTime(notice->start_at) > KeTime::NowOnServerTimeZone()) co_await Delay(1);
    // The end time is checked between phases, so a phase that has begun runs to its end. A full
    // round takes 0.35 + 5 + 0.35 + 60 = 65.7 seconds.
    for (bool show = true; KeTime::ConvertToLocalTime(notice->end_at) >= KeTime::NowOnServerTimeZone(); show = !show) {
      co_await ShowNotice(show);
      co_await Delay(show ? kShownSeconds : kHiddenSeconds);
    }
  }
  Close();
}

Routine KeUIRealTimeNotice::ShowNotice(bool isShow) {
  m_tweenMove.Cancel();
  m_tweenMove = Tweens::Move(m_trBanner, {0, isShow ? -kSlideDistance : 0}, kSlideSeconds).SetEase(Ease::OutQuad);
  // Lasts as long as the slide, so the caller's own wait starts once the banner has arrived.
  co_await Delay(kSlideSeconds);
}

KEST_REGISTER(KeUIClientNotice, KeUIWindow) {
  KEST_FIELDS(txtPartyRaidJoin, txtGuildMemeberLogin);
  KEST_HANDLERS(OnBtnClick);
}

void KeUIClientNotice::Show(NotiType type, std::string_view message, int extraValue) {
  LetNoticesBelowShow(*this);
  eNotiType = type;
  partyRaidId = extraValue;
  txtPartyRaidJoin->SetText(message);
  txtPartyRaidJoin->SetActive(type == NotiType::PartyRaidOpen);
  txtGuildMemeberLogin->SetText(message);
  txtGuildMemeberLogin->SetActive(type == NotiType::GuildMemberLogin);
  // Without this, the countdown of an earlier message would cut the new one short.
  StopAllRoutines();
  StartRoutine(CloseSoon());
}

Routine KeUIClientNotice::CloseSoon() {
  co_await Delay(kClientNoticeSeconds);
  Close();
}

void KeUIClientNotice::OnBtnClick() {
  if (eNotiType != NotiType::PartyRaidOpen) return;
  // The countdown must not close this window once it has been handed to JoinPartyRaid.
  StopAllRoutines();
  KeUIFeatures::JoinPartyRaid(this, partyRaidId);
}

// Not at once: the manager may be in the middle of hiding windows.
void KeUIClientNotice::OnDisable() {
  if (IsOpened()) RunOnLateUpdate([this] { Close(); });
}

}  // namespace kest
