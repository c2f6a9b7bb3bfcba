#include "title/new_account/name_parts.h"

#include "core/define/analytics_events.h"
#include "data/data_manager.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/input_field.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/new_account/char_main_select.h"
#include "ui/window/window_parts.h"

namespace kest {
namespace {

constexpr int kTextNameRules = 2000225;
constexpr int kTextDefaultCharName = 200100;

}  // namespace

KEST_REGISTER(KeUISNamePart, Component) { KEST_FIELDS(m_Input, m_goIsCharRegex, txtDesc); }

void KeUISNamePart::Start() {
  const auto constants = KeTableManager::Instance().GameConstant();
  txtDesc->SetText(GetString(kTextNameRules, constants->NameLenMin, constants->NameLenMax));
  m_Input->onEndEdit.Subscribe(this, [this](const std::string& text) { OnEndEdit(text); });
}

void KeUISNamePart::InitUI() {
  acceptedName.clear();
  m_goIsCharRegex->SetActive(false);
}

void KeUISNamePart::OnEndEdit(const std::string& text) {
  // Editing also ends when the part goes away with its name accepted.
  if (!IsActive()) return;
  InitUI();
  KeInputUtils::CheckInput(text, Rule());
}

bool KeUISNamePart::Accept() {
  InitUI();
  if (!KeInputUtils::CheckInput(m_Input->GetText(), Rule())) return false;
  acceptedName = m_Input->GetText();
  return true;
}

KEST_REGISTER(KeUISNickName, KeUISNamePart) {
  KEST_FIELDS(m_goIsAleadyExist);
  KEST_HANDLERS(OnBtnConfirm);
}

void KeUISNickName::InitUI() {
  KeUISNamePart::InitUI();
  m_goIsAleadyExist->SetActive(false);
}

void KeUISNickName::OnBtnConfirm() {
  if (!Accept()) return;
  KeDataManager::Instance().UserExperienceEvent(KeDefine::VH_EVENT_NAME_COMPLETION, "");
  KeDataManager::Instance().TypedFatherName = AcceptedName();
  GetNode()->GetInParents<KeUICharMainSelect>(KeUICharMainSelect::PartKey())->OnNickNameAccepted();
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
