/*
 * Runs three account popups: coupon entry, log-out and provider linking. A coupon code goes from
 * the input field to the server, and success shows a message and marks the new-mail state for a
 * refresh. Log-out and linking go to the GamePot platform and do nothing when the configuration
 * does not use it. The link window redraws its buttons from the platform's list at setup and again
 * whenever that list changes.
 */
#include "home/profile/user_info_coupon.h"

#include "core/config/config.h"
#include "data/new_mark_data.h"
#include "data/shorthands.h"
#include "engine/input/input.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/input_field.h"
#include "net/api_server.h"
#include "protocol/shop_event/coupon.h"
#include "tables/client/text.h"
#include "title/platform/gamepot_manager.h"
#include "ui/utils/messages.h"

namespace kest {
namespace {

constexpr int kEmptyCodeText = 2003469;
constexpr int kRedeemedText = 119600;

}  // namespace

KEST_REGISTER(KeUIUserInfoCoupon, KeUIWindow) {
  KEST_FIELDS(m_inputCode);
  KEST_HANDLERS(OnBtnRequestCoupon, OnBtnPaste);
}

KEST_REGISTER(KeUIAccountInfo, KeUIWindow) { KEST_HANDLERS(OnBtnLogout); }

KEST_REGISTER(KeUIAccountLink, KeUIWindow) {
  KEST_FIELDS(m_goBtnFacebook, m_goBtnGoogle, m_goBtnGamecenter, m_goBtnFacebookDim, m_goBtnGoogleDim,
              m_goBtnGamecenterDim);
  KEST_HANDLERS(OnBtnLink);
}

void KeUIUserInfoCoupon::OnBtnRequestCoupon() {
  const std::string code = m_inputCode->GetText();
  if (code.empty()) return KeUIUtils::DrawLineMsg(GetString(kEmptyCodeText));
  // Closing at once rules out a second send of the same code.
  UseCoupon(code);
  Close();
}

// An empty clipboard leaves what was already typed.
void KeUIUserInfoCoupon::OnBtnPaste() {
  const std::string text = Input::ClipboardText();
  if (!text.empty()) m_inputCode->SetText(text);
}

Task<> KeUIUserInfoCoupon::UseCoupon(std::string code) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, CouponUseReq{code});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The message and the mark come before the context check, so they do not depend on the popup,
  // which was closed right after sending.
  KeUIUtils::DrawLineMsg(GetString(kRedeemedText));
  Data().NewMark->IsDirty.Set(true);
  if (!context.IsValid()) co_return;
  // The popup is pooled: the next opening starts empty.
  if (m_inputCode) m_inputCode->SetTextSilently("");
}

void KeUIAccountInfo::OnBtnLogout() {
  if (KeConfigManager::Current().UseGamePot()) KeGamePotManager::Instance().AskToLogout();
}

// A link made while the window is open shows at once, so that its buttons agree with what the platform said.
void KeUIAccountLink::OnStart() {
  KeUIWindow::OnStart();
  // Subscribed here and not in OnSetupView, because the handler itself runs OnSetupView and would
  // add one more subscription at each change.
  KeGamePotManager::Instance().LinksChanged().Subscribe(this, [this] {
    if (IsOpened()) OnSetupView();
  });
}

// Resets every button first, since an earlier run may have dimmed some. With only GOOGLE linked,
// the Google button gives way to its dim twin and Facebook stays pressable; the Gamecenter pair
// stays hidden in all cases.
void KeUIAccountLink::OnSetupView() {
  m_goBtnFacebook->SetActive(true);
  m_goBtnGoogle->SetActive(true);
  m_goBtnFacebookDim->SetActive(false);
  m_goBtnGoogleDim->SetActive(false);
  m_goBtnGamecenter->SetActive(false);
  m_goBtnGamecenterDim->SetActive(false);
  if (!KeConfigManager::Current().UseGamePot()) return;
  for (const EGamePotLinking linked : KeGamePotManager::Instance().GetLinkList()) {
    if (linked == EGamePotLinking::GOOGLE) {
      m_goBtnGoogle->SetActive(false);
      m_goBtnGoogleDim->SetActive(true);
    } else if (linked == EGamePotLinking::FACEBOOK) {
      m_goBtnFacebook->SetActive(false);
      m_goBtnFacebookDim->SetActive(true);
    }
  }
}

// The layout's number is cast as it stands, so it must equal the numeric value of an
// EGamePotLinking member.
void KeUIAccountLink::OnBtnLink(int type) {
  if (KeConfigManager::Current().UseGamePot())
    KeGamePotManager::Instance().CreateLink(static_cast<EGamePotLinking>(type));
}

}  // namespace kest
