/*
 * Shows the player's profile and lets her edit the introduction, open the rename and coupon popups
 * and reach the platform's notices, terms and log-out. Most texts are bound to observable user
 * data at setup, so a rename or a level-up made elsewhere redraws them without further calls. An
 * edited introduction is checked against the input rule, sent once the pointer is up, and written
 * back to the user data on success. Closing and back navigation both first ask whether the field
 * holds a refused text.
 */
#include "home/profile/user_info_main.h"

#include <string>

#include "character/interaction/char_interact_manager.h"
#include "core/config/config.h"
#include "core/define/asset_paths.h"
#include "core/utils/disposable_collector.h"
#include "core/utils/input_utils.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/input/input.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/input_field.h"
#include "home/profile/user_info_name_change.h"
#include "net/api_server.h"
#include "protocol/core/user.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/text.h"
#include "title/platform/gamepot_manager.h"
#include "title/platform/nerion_manager.h"
#include "ui/utils/images.h"
#include "ui/utils/input_fields.h"
#include "ui/utils/messages.h"
#include "ui/widgets/vip_name.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kLevelText = 2000134;
constexpr int kExpText = 2000406;
constexpr int kIntroduceHintText = 2001032;
constexpr int kIntroduceRefusedText = 2000222;
constexpr char kCouponPath[] = "UserInfo/PopUp_UserInfo_Coupon";
constexpr char kPolicyPath[] = "UserInfo/PopUp_UserInfo_Policy";

KeUserData& User() { return *Data().User; }
const KeConfig& Config() { return KeConfigManager::Current(); }

// The popup must be told which name it changes before it is of use, so Init follows at once; if no
// popup was opened, nothing happens.
void OpenNameChange(Handle<KeUIWindow> parent, KeUIUserInfoNameChange::ENameType type) {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIUserInfoNameChange>(KeDefine::UI_USERINFO_NAMECHANGE, parent,
                                                                               EUIOpenType::PopUp);
  if (popup) popup->Init(type);
}

}  // namespace

KEST_REGISTER(KeUIUserInfoMain, KeUIWindow) {
  KEST_FIELDS(m_imgMainCharIcon, m_goVipLv, m_txUserName, m_txLv, m_txExp, m_txCharName, m_txJob, m_txId,
              m_inputProfile, txtPlaceHolder, m_goBtnCoupon, m_goBtnCopy);
  KEST_HANDLERS(OnBtnChangeUserName, OnBtnChangeNameDaughter, OnBtnCoupon, OnBtnCopyUserId, OnBtnNotice,
                OnBtnTermsOfUse, OnBtnLogOut, OnBtnClose);
}

void KeUIUserInfoMain::OnSetupView() {
  KeCharInteractManager::Instance().StopInteraction();
  // Ties the subscriptions below to this opening; without a collector to hold them, the rest of
  // the setup is skipped too.
  const auto subscriptions = PrepareSubscription(this);
  if (!subscriptions) return;
  User()
      .PortraitId.Subscribe(this, [this](int id) { KeUIUtils::SetPortrait(id, m_imgMainCharIcon); })
      .AddTo(*subscriptions);
  User().Name.Subscribe(this, [this](const std::string& name) { m_txUserName->SetText(name); }).AddTo(*subscriptions);
  // Level and experience share one redraw, because the experience line also shows the goal of the
  // current level.
  User().Lv.Subscribe(this, [this] { ShowLevel(); }).AddTo(*subscriptions);
  User().Exp.Subscribe(this, [this] { ShowLevel(); }).AddTo(*subscriptions);
  User().VipLv.Subscribe(this, [this](int level) { m_goVipLv->SetLevel(level); }).AddTo(*subscriptions);
  User()
      .DaughterName.Subscribe(this, [this](const std::string& name) { m_txCharName->SetText(name); })
      .AddTo(*subscriptions);
  User()
      .Introduce.Subscribe(this, [this](const std::string& text) { m_inputProfile->SetTextSilently(text); })
      .AddTo(*subscriptions);

  // Each lookup may come up empty: no main character, no stat or no job row all end in a blank job
  // text.
  const auto& mainChar = Data().MainChar;
  const auto stat = mainChar ? KeDataManager::GetCharStat(mainChar->CharId, mainChar->Job) : nullptr;
  const auto job = stat ? Tables().Job()[stat->Job] : nullptr;
  m_txJob->SetText(job ? GetStringOrEmpty(job->Name) : std::string());
  m_txId->SetText(std::to_string(User().UserIdx));

  KeUIUtils::HoldToRule(*m_inputProfile, EInputRule::UserIntro);
  // The handler is not part of the collected subscriptions, so the old one is cleared by hand;
  // otherwise a second setup would make one edit call OnInputProfile twice.
  m_inputProfile->onEndEdit.Clear();
  m_inputProfile->onEndEdit.Subscribe(this, [this](const std::string& text) { OnInputProfile(text); });
  txtPlaceHolder->SetText(GetString(kIntroduceHintText, Tables().GameConstant()->UserIntroduceCnt));
  m_goBtnCoupon->SetActive(true);
  m_goBtnCopy->SetActive(false);
}

// Takes the goal from the level's table row. A level without a row still shows the current
// experience, with an empty argument in the goal's place.
void KeUIUserInfoMain::ShowLevel() {
  const int level = User().Lv.Value();
  m_txLv->SetText(GetString(kLevelText, level));
  const auto row = Tables().UserLv()[level];
  const std::string goal = row ? ToNumberString(row->Exp) : std::string();
  m_txExp->SetText(GetString(kExpText, ToNumberString(User().Exp.Value()), row ? FormatArg(goal) : FormatArg()));
}

void KeUIUserInfoMain::OnBtnChangeUserName() { OpenNameChange(this, KeUIUserInfoNameChange::ENameType::UserName); }

void KeUIUserInfoMain::OnBtnChangeNameDaughter() {
  OpenNameChange(this, KeUIUserInfoNameChange::ENameType::DaughterName);
}

void KeUIUserInfoMain::OnBtnCoupon() { KeUIManager::Instance().OpenPopup(kCouponPath, this, EUIOpenType::PopUp); }

void KeUIUserInfoMain::OnBtnCopyUserId() { Input::SetClipboardText(std::to_string(User().UserIdx)); }

// Nerion is asked first, so a configuration that uses both platforms opens only the member centre.
void KeUIUserInfoMain::OnBtnNotice() {
  if (Config().UseNerion()) return KeNerionManager::Instance().MemberCenter();
  if (Config().UseGamePot()) KeGamePotManager::Instance().ShowNotice(false);
}

// The same precedence as for notices: Nerion gets the game's own policy popup, GamePot its
// platform dialog, and with neither the button does nothing.
void KeUIUserInfoMain::OnBtnTermsOfUse() {
  if (Config().UseNerion()) {
    KeUIManager::Instance().OpenPopup(kPolicyPath, nullptr, EUIOpenType::PopUp);
    return;
  }
  if (Config().UseGamePot()) KeGamePotManager::Instance().ShowAgreeDialog();
}

void KeUIUserInfoMain::OnBtnLogOut() {
  if (Config().UseGamePot()) KeGamePotManager::Instance().AskToLogout();
}

// A refused text stays in the field, for the player to mend.
void KeUIUserInfoMain::OnInputProfile(std::string inputText) {
  if (!m_inputProfile) return;
  // Skips a text equal to the last one saved here: after saving "hi", ending another edit on "hi"
  // sends nothing. A failed save does not update m_stIntroduce, so the same text can be tried
  // again.
  if (m_stIntroduce && m_inputProfile->GetText() == *m_stIntroduce) return;
  if (!KeInputUtils::CheckInput(inputText, EInputRule::UserIntro)) return;
  ChangeIntroduceAsync(std::move(inputText));
}

// The profile does not close over a text that would be thrown away.
void KeUIUserInfoMain::OnBtnClose() {
  if (!KeepsRefusedText()) Close();
}

// Back navigation uses the same test as the close button, so neither way out drops a refused text.
bool KeUIUserInfoMain::ProcessSelfBackNavigation() { return KeepsRefusedText(); }

// Compares the field with the saved introduction under the same rule as the edit. Without a field
// there is nothing to lose, so closing is allowed.
bool KeUIUserInfoMain::KeepsRefusedText() {
  return m_inputProfile &&
         KeUIUtils::KeepsRefusedText(*m_inputProfile, EInputRule::UserIntro, User().Introduce.Value());
}

// The edit ends as a press elsewhere begins, on OK as often as not. The request holds input while it is answered, so it
// waits for that press to end, which then still does what it was for.
Task<> KeUIUserInfoMain::ChangeIntroduceAsync(std::string text) {
  // Waits one frame at least, even when the pointer is already up. If it is down after the first
  // and second frames and up after the third, the request goes out after three.
  do {
    co_await NextFrame();
  } while (Input::IsPointerDown());
  // The general error popup is skipped because a failure gets its own message below.
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, IntroduceUpdateReq{text}, /*skipFallbackErrorPopup=*/true);
  if (result == KTResult::KTR_SUCCESS) {
    // The player's data follows the server even when the window has closed meanwhile.
    User().Introduce.Set(text);
    if (context.IsValid()) m_stIntroduce = text;
    co_return;
  }
  // What was typed stays, with the keyboard, for another try.
  if (context.IsValid() && m_inputProfile) m_inputProfile->Activate();
  // Outside the context check, so the player learns of the failure even if the profile has closed.
  KeUIUtils::DrawLineMsg(GetString(kIntroduceRefusedText));
}

}  // namespace kest
