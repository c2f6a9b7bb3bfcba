#pragma once

#include <string>

#include "core/utils/input_utils.h"
#include "engine/async/task.h"
#include "engine/scene/component.h"

namespace kest {

class InputField;
class Text;

// A step of KeUICharMainSelect that asks for a name.
class KeUISNamePart : public Component {
  KEST_COMPONENT;

 public:
  const std::string& AcceptedName() const { return acceptedName; }
  // The server has refused the name.
  void ShowMalformed() const { m_goIsCharRegex->SetActive(true); }

 protected:
  void Start() override;
  virtual EInputRule Rule() const = 0;
  void InitUI();
  virtual void HideRefusals();
  // Tells the player what is wrong with the name, in a line message and under the box.
  virtual bool Check(const std::string& text) const;
  // Keeps the typed name, or tells the player what is wrong with it.
  bool Accept();

  Handle<InputField> m_Input;

 private:
  void OnEndEdit(const std::string& text);

  Handle<Node> m_goIsCharRegex;
  Handle<Text> m_txRefusal;
  Handle<Text> txtDesc;
  std::string acceptedName;
};

// The father's, which is the player's.
class KeUISNickName : public KeUISNamePart {
  KEST_COMPONENT;

 public:
  void ShowTaken() const { m_goIsAleadyExist->SetActive(true); }

 private:
  EInputRule Rule() const override { return EInputRule::FatherName; }
  void HideRefusals() override;
  void OnBtnConfirm();
  Task<> CheckWithServerAsync(std::string name);

  Handle<Node> m_goIsAleadyExist;
};

// The daughter's. Its confirm button's KeUISetVisibility leads on to the job.
class KeUISCharNickName : public KeUISNamePart {
  KEST_COMPONENT;

  void Start() override;
  void OnEnable() override;
  EInputRule Rule() const override { return EInputRule::DaughterName; }
  void OnBtnConfirm();
  void OnSubmit();

  Handle<Text> m_txNickname;
  Handle<Node> m_goConfirmBtn;
};

}  // namespace kest
