/*
 * Runs the settings hub and two of the popups it opens, one for the language and one for the
 * illustration switch. The hub counts taps on its spots, and other buttons clear that count before
 * they act. Both popups keep the choice in their own controls or fields and commit it when they
 * close, through the subscription made in OnStart, so OnSetupView must first load the stored
 * state.
 */
#include "home/settings/setting_main.h"

#include <algorithm>

#include "character/interaction/swipe_manager.h"
#include "core/config/config.h"
#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/game_lifecycle_manager.h"
#include "core/locale/locale.h"
#include "core/options/option_manager.h"
#include "core/player_prefs.h"
#include "data/shorthands.h"
#include "engine/io/preferences.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "home/settings/setting_notices.h"
#include "tables/client/text.h"
#include "title/platform/gamepot_manager.h"
#include "title/platform/nerion_manager.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextHelpDesk = 9041036;
constexpr int kTextHelpDeskAnswer = 2004534;
// The hidden run: the spots in order, each tapped so many times; eleven taps in all.
constexpr std::array kTapsBySpot = {3, 2, 3, 2, 1};
constexpr int kLastSpot = static_cast<int>(kTapsBySpot.size()) - 1;

// Only the publishing platform offers a log-out of its own.
constexpr char kLogoutPath[] = "Window/Body/Cont/Lay/Btn_Logout";

const KeConfig& Config() { return KeConfigManager::Current(); }

void SetChildActive(const Handle<Node>& node, std::string_view child, bool active) {
  if (const auto found = node->Find(child)) found->SetActive(active);
}

}  // namespace

KEST_REGISTER(KeUISettingMain, KeUIWindow) {
  KEST_HANDLERS(OnClick1, OnClick2, OnClick3, OnClick4, OnClick5, OnBtnCsPage, OnBtnLogOut, OnBtnIllust,
                OnBtnPushSetting, OnBtnGameAlarmSetting);
}

KEST_REGISTER(KeUISettingLocale, KeUIWindow) {
  KEST_FIELDS(m_trLocaleBtns);
  KEST_HANDLERS(OnBtnKorean, OnBtnJapanese, OnBtnChinese, OnBtnChineseSimple, OnBtnEnglish);
}

KEST_REGISTER(KeUISettingIllust, KeUIWindow) {
  KEST_FIELDS(m_tgOnOff);
  KEST_HANDLERS(OnBtnAllSetOn, OnBtnAllSetOff, OnBtnOnSave);
}

void KeUISettingMain::ResetOpenClickCount() {
  // With the hub closed there is no count to clear, so nothing happens.
  if (const auto hub = KeUIManager::Instance().FindByClass<KeUISettingMain>()) hub->ResetClickCount();
}

void KeUISettingMain::OnSetupView() {
  ResetClickCount();
  if (const auto logout = GetNode()->Find(kLogoutPath)) {
    // If both platforms are configured the button stays hidden.
    logout->SetActive(Config().UseGamePot() && !Config().UseNerion());
  }
}

// Advances or judges the hidden run. Spots 0 to 3 are counted, while a tap on the last spot is
// never counted: it checks the others, clears everything and opens the popup if the run was
// complete. Taps of 3, 2, 3 and 2 on spots 0 to 3 and then one on spot 4 succeed.
void KeUISettingMain::OnClick(int spot) {
  const auto goal = [](int index) { return kTapsBySpot[static_cast<std::size_t>(index)]; };
  const auto count = [this](int index) -> int& { return clickCounts[static_cast<std::size_t>(index)]; };
  if (spot == kLastSpot) {
    bool complete = true;
    for (int earlier = 0; earlier < kLastSpot; ++earlier) complete = complete && count(earlier) >= goal(earlier);
    // Cleared whether or not the run was complete, so each attempt starts from zero.
    ResetClickCount();
    if (complete) KeUIManager::Instance().OpenPopup<KeUISettingLocale>(KeDefine::UI_POPUP_LOCALE, this);
    return;
  }
  // The first spot has no predecessor and no upper limit: a fourth tap gives 4, which still passes
  // the >= 3 check.
  if (spot == 0) {
    ++count(0);
    return;
  }
  // A middle spot counts only once the one before it has reached its goal, and only up to its own.
  // After three taps on spot 0 and two on spot 1, a third on spot 1 finds 2 >= 2 and clears the
  // whole run.
  if (count(spot - 1) < goal(spot - 1) || count(spot) >= goal(spot)) return ResetClickCount();
  ++count(spot);
}

void KeUISettingMain::OnBtnCsPage() {
  ResetClickCount();
  if (Config().UseNerion()) {
    return KeNerionManager::Instance().ShowCsCenter(std::to_string(Data().SelectedServerIdx()));
  }
  // Without the platform's help centre, the desk says where help is.
  KeUIUtils::DrawMessageBox(GetString(kTextHelpDesk), GetString(kTextHelpDeskAnswer), EMessageBox::Ok);
}

void KeUISettingMain::OnBtnLogOut() {
  ResetClickCount();
  if (Config().UseGamePot()) KeGamePotManager::Instance().AskToLogout();
}

void KeUISettingMain::OnBtnIllust() {
  ResetClickCount();
  KeUIManager::Instance().OpenPopup<KeUISettingIllust>(KeDefine::UI_POPUP_ILLUST, this);
}

void KeUISettingMain::OnBtnPushSetting() {
  ResetClickCount();
  KeUIManager::Instance().OpenPopup<KeUISettingPush>(KeDefine::UI_POPUP_SETTING_PUSH, this);
}

void KeUISettingMain::OnBtnGameAlarmSetting() {
  ResetClickCount();
  KeUIManager::Instance().OpenPopup<KeUISettingGameAlarm>(KeDefine::UI_POPUP_SETTING_GAMEALARM, this);
}

void KeUISettingLocale::OnStart() {
  // The pick takes effect on closing, so trying several languages and ending on the current one
  // changes nothing. The option is saved before the game quits, or the next start would not find
  // it.
  OnCloseAsObservable().Subscribe(this, [this] {
    if (changeLang == KeLocale::Current().Language) return;
    // Written by enumerator name, so renaming a GameLanguage value changes what is stored.
    KeOptionManager::Instance().GetData().Language = std::string(EnumName(changeLang));
    KeOptionManager::Instance().SaveOption();
    KeGameLifecycleManager::QuitGame();
  });
}

// Also resets changeLang. Otherwise its default, or a pick from an earlier opening, would count as
// a change on closing.
void KeUISettingLocale::OnSetupView() { Choose(KeLocale::Current().Language); }

void KeUISettingLocale::Choose(GameLanguage language) {
  changeLang = language;
  // The buttons stand in the order of the languages offered.
  const auto offered = KeLanguage::GetSupportedLanguagesInSetting();
  const auto found = std::ranges::find(offered, language);
  // A language that is not offered gives -1, which matches no button and leaves them all
  // unselected.
  SetSelectButton(found == offered.end() ? -1 : static_cast<int>(found - offered.begin()));
}

void KeUISettingLocale::SetSelectButton(int index) {
  for (int i = 0; i < m_trLocaleBtns.Count(); ++i) SetChildActive(m_trLocaleBtns[i], "Select", i == index);
}

void KeUISettingIllust::OnStart() {
  // Every way of closing saves what the toggles show; there is no way to discard.
  OnCloseAsObservable().Subscribe(this, [this] { OnBtnOnSave(); });
}

void KeUISettingIllust::OnSetupView() {
  // Off until it has been saved once. The toggles are set silently, so the captions have to be
  // refreshed by hand afterwards.
  const bool on = PlayerPrefsExt::GetBool(KeDefine::SET_ILLUST_SUBWAY_SETTING, false);
  m_tgOnOff[0]->SetIsOnSilently(on);
  m_tgOnOff[1]->SetIsOnSilently(!on);
  TextSetting();
}

void KeUISettingIllust::OnBtnAllSetOn() {
  // Acts only if its own toggle is now on, so the half of the pair that went off does not redraw.
  if (m_tgOnOff[0]->IsOn()) TextSetting();
}

void KeUISettingIllust::OnBtnAllSetOff() {
  if (m_tgOnOff[1]->IsOn()) TextSetting();
}

void KeUISettingIllust::TextSetting() {
  for (const auto& toggle : m_tgOnOff) {
    SetChildActive(toggle->GetNode(), "Cap_Select", toggle->IsOn());
    SetChildActive(toggle->GetNode(), "Cap", !toggle->IsOn());
  }
}

void KeUISettingIllust::OnBtnOnSave() {
  KeDataManager& data = Data();
  const bool enabled = m_tgOnOff[0]->IsOn();
  data.EnableSubwayModeSetting = enabled;
  // Withdrawing the offer also ends the mode if it is running. The flag is cleared before the
  // refresh, and the saved value goes with it so that the mode is not stored as on. Switching the
  // offer on leaves the mode itself as it was.
  if (!enabled) {
    data.IsSubwayMode = false;
    KeSwipeManager::SubwayModeRefresh();
    PlayerPrefsExt::SetBool(KeDefine::SET_ILLUST_SUBWAY_VALUE, false);
    Preferences::Save();
  }
  PlayerPrefsExt::SetBool(KeDefine::SET_ILLUST_SUBWAY_SETTING, enabled);
  Preferences::Save();
}

}  // namespace kest
