#include "title/new_account/name_parts.h"

#include "core/define/analytics_events.h"
#include "data/data_manager.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/input_field.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/core/account.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/new_account/char_main_select.h"
#include "ui/utils/input_fields.h"
#include "ui/window/window_parts.h"

namespace kest {
namespace {

constexpr int kTextNameRules = 2000225;
constexpr int kTextDefaultCharName = 200100;

}  // namespace

KEST_REGISTER(KeUISNamePart, Component) { KEST_FIELDS(m_Input, m_goIsCharRegex, m_txRefusal, txtDesc); }

void KeUISNamePart::Start() {
  const auto constants = KeTableManager::Instance().GameConstant();
  txtDesc->SetText(GetString(kTextNameRules, constants->NameLenMin, constants->NameLenMax));
  KeUIUtils::HoldToRule(*m_Input, Rule());
  m_Input->onEndEdit.Subscribe(this, [this](const std::string& text) { OnEndEdit(text); });
  // A refusal speaks of the name she sent, not of the one she is typing.
  m_Input->onValueChanged.Subscribe(this, [this](const std::string&) { HideRefusals(); });
}

void KeUISNamePart::HideRefusals() {
  m_goIsCharRegex->SetActive(false);
  m_txRefusal->GetNode()->SetActive(false);
}

// The line message goes within seconds, over the face above the box as she looks at it; so the refusal also stays
// under the box until she edits the name.
bool KeUISNamePart::Check(const std::string& text) const {
  if (KeInputUtils::CheckInput(text, Rule())) return true;
  m_txRefusal->SetText(KeInputUtils::FindProblem(text, Rule()).value_or(""));
  m_txRefusal->GetNode()->SetActive(true);
  return false;
}

void KeUISNamePart::InitUI() {
  acceptedName.clear();
  HideRefusals();
}

void KeUISNamePart::OnEndEdit(const std::string& text) {
  // Editing also ends when the part goes away with its name accepted, and after Enter has sent the name: the server
  // may still be asked about it, and the name stays the one sent.
  if (!IsActive() || (!acceptedName.empty() && text == acceptedName)) return;
  InitUI();
  Check(text);
}

bool KeUISNamePart::Accept() {
  InitUI();
  if (!Check(m_Input->GetText())) return false;
  acceptedName = m_Input->GetText();
  return true;
}

KEST_REGISTER(KeUISNickName, KeUISNamePart) {
  KEST_FIELDS(m_goIsAleadyExist);
  KEST_HANDLERS(OnBtnConfirm);
}

void KeUISNickName::HideRefusals() {
  KeUISNamePart::HideRefusals();
  m_goIsAleadyExist->SetActive(false);
}

void KeUISNickName::OnBtnConfirm() {
  if (!Accept()) return;
  CheckWithServerAsync(AcceptedName());
}

// The story that follows speaks his name, so the server has its say first: a name it would refuse at registration is
// refused here. An answer to a name she has since changed, or to a second tap, is let go.
Task<> KeUISNickName::CheckWithServerAsync(std::string name) {
  const KeUIWindowRef window = KeUIWindowRef::Around(*GetNode());
  const UserNameCheckReq request{.server_idx = KeDataManager::Instance().SelectedServerIdx(), .user_name = name};
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(window, request,
                                                                            /*skipFallbackErrorPopup=*/true);
  if (!context.IsValid() || !IsActive() || m_Input->GetText() != name) co_return;
  const auto screen = GetNode()->GetInParents<KeUICharMainSelect>(KeUICharMainSelect::PartKey());
  // Refused as a registration is: a name she can mend, or a server that keeps turning her away lets her go.
  if (result != KTResult::KTR_SUCCESS) co_return screen->OnRefused(result);
  KeDataManager::Instance().UserExperienceEvent(KeDefine::VH_EVENT_NAME_COMPLETION, "");
  KeDataManager::Instance().TypedFatherName = name;
  screen->OnNickNameAccepted();
}

KEST_REGISTER(KeUISCharNickName, KeUISNamePart) {
  KEST_FIELDS(m_txNickname, m_goConfirmBtn);
  KEST_HANDLERS(OnBtnConfirm, OnSubmit);
}

void KeUISCharNickName::Start() {
  KeUISNamePart::Start();
  m_Input->Suggest(GetString(kTextDefaultCharName));
}

void KeUISCharNickName::OnEnable() {
  m_txNickname->SetText(GetNode()->Parent()->GetInChildren<KeUISNickName>(Include::Inactive)->AcceptedName());
}

void KeUISCharNickName::OnBtnConfirm() {
  const bool isValid = Accept();
  m_goConfirmBtn->Get<KeUISetVisibility>()->bIsAction = isValid;
  if (isValid) KeDataManager::Instance().TypedDaughterName = AcceptedName();
}

void KeUISCharNickName::OnSubmit() {
  OnBtnConfirm();
  m_goConfirmBtn->Get<KeUISetVisibility>()->OnVisibility();
}

}  // namespace kest
