/*
 * Shows confirmation windows and reports the player's choice once they have closed. DrawMessageBox
 * stores the callbacks, OnBtnOK records a confirmation and closes the window, and the close event
 * hands okaySelected to the subclass's Answer. Closing without OnBtnOK leaves the flag false,
 * which counts as a refusal where Answer looks at it. Answer takes its callbacks out of the
 * members before running one, so a second close cannot run it again.
 */
#include "ui/messages/message_box.h"

#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "ui/window/ui_features.h"

namespace kest {

KEST_REGISTER(KeUIMessageBox, KeUIWindow) {
  KEST_FIELDS(m_txTitle, m_txDesc, m_txDesc2);
  KEST_HANDLERS(OnBtnOK, OnBtnCancel);
}
KEST_REGISTER(KeUIMessageOK, KeUIMessageBox) { KEST_HANDLERS(OnBtnOk); }
KEST_REGISTER(KeUIMessageOKCancel, KeUIMessageBox) {}
KEST_REGISTER(KeUIMessageOkCancelToggle, KeUIMessageBox) { KEST_FIELDS(m_Toggle); }

void KeUIMessageBox::OnStart() {
  OnCloseAsObservable().Subscribe(this, [this] { Answer(okaySelected); });
}

void KeUIMessageBox::Fill(std::string_view title, std::string_view desc, std::string_view desc2) {
  m_txTitle->SetText(title);
  m_txDesc->SetText(desc);
  m_txDesc2->SetText(desc2);
  m_txDesc2->SetActive(!desc2.empty());
  // A box that is filled again must not inherit an earlier confirmation.
  okaySelected = false;
}

void KeUIMessageBox::OnBtnOK() {
  okaySelected = true;
  Close();
}

void KeUIMessageOK::DrawMessageBox(std::string_view title, std::string_view desc, std::string_view desc2,
                                   std::function<void()> onOkay) {
  Fill(title, desc, desc2);
  okayAction = std::move(onOkay);
}

// The tutorial's overlay would cover the button.
void KeUIMessageOK::OnSetupView() {
  if (KeUIFeatures::IsTutorialPlaying()) KeUIFeatures::SetTutorialVisibility(false);
}

void KeUIMessageOK::Answer(bool okay) {
  if (const auto action = std::exchange(okayAction, nullptr)) action();
  // Asked again after the action, so the overlay returns only if a tutorial is playing by then.
  if (KeUIFeatures::IsTutorialPlaying()) KeUIFeatures::SetTutorialVisibility(true);
}

void KeUIMessageOKCancel::DrawMessageBox(std::string_view title, std::string_view desc, std::string_view desc2,
                                         std::function<void()> onOkay, std::function<void()> onCancel) {
  Fill(title, desc, desc2);
  okayAction = std::move(onOkay);
  cancelAction = std::move(onCancel);
}

void KeUIMessageOKCancel::Answer(bool okay) {
  // Both are taken, so the callback that was not chosen is released as well.
  const auto onOkay = std::exchange(okayAction, nullptr);
  const auto onCancel = std::exchange(cancelAction, nullptr);
  if (const auto& action = okay ? onOkay : onCancel) action();
}

void KeUIMessageOkCancelToggle::DrawMessageBox(std::string_view title, std::string_view desc, std::string_view desc2,
                                               std::function<void(bool)> onOkay) {
  Fill(title, desc, desc2);
  okayAction = std::move(onOkay);
  // The stored value has the opposite sense to the tick: false, or nothing stored, shows a ticked
  // box.
  m_Toggle->SetIsOn(!PlayerPrefsExt::GetBool(KeDefine::SET_DIECAST_HIGH_LEVEL_SETTING, false));
}

void KeUIMessageOkCancelToggle::Answer(bool okay) {
  const auto action = std::exchange(okayAction, nullptr);
  if (okay && action) action(!m_Toggle->IsOn());
}

}  // namespace kest
