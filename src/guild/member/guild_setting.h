#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/disposable.h"
#include "engine/base/list.h"
#include "protocol/core/enums.h"
#include "ui/window/window.h"

namespace kest {

class InputField;
class Text;

// A battle point as shown, with or without separators between groups of three; nothing for any other text. One too
// large for the wire is the largest it carries.
std::optional<std::int64_t> ParseBattlePoint(std::string_view text);

// The guild's joining rules and profile. Each change goes out at once; only the leader may make one.
class KeUIGuildSetting : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void OnBtnIsCondBp(bool isOn);
  void OnBtnAutoJoin(bool isOn);
  void OnBtnCondBp();
  void OnInputIntroduce(const std::string& text);
  void OnBtnConcept(int conceptId);
  void OnBtnChangeGuildName();

 private:
  void OnSetupView() override;
  void OnBtnClose();
  bool ProcessSelfBackNavigation() override;
  bool KeepsRefusedText();
  bool CheckLeader() const;
  void UpdateMarks();
  Task<> IntroduceUpdateAsync();
  // Says `savedText` once saved.
  Task<> GuildCondUpdateAsync(GuildCondUpdateType type, int savedText);

  Handle<Node> m_goCondBpAcive;
  Handle<Node> m_goCondBpFreeActive;
  Handle<Node> m_goAutoJoinActive;
  Handle<Node> m_goAutoJoinFreeActive;
  List<Handle<Node>> m_goConceptActive;
  Handle<InputField> m_InputCondBp;
  Handle<Node> m_goCondBpButton;
  // Tells anyone but the leader that the settings are only to be read.
  Handle<Node> goReadOnlyHint;
  Handle<InputField> m_InputIntroduce;
  Handle<Text> txtIntroPlaceHolder;
  Handle<Text> txtGuildName;
  Handle<Node> btnRename;
  bool m_bCondBp = false;
  std::int64_t m_lCondBp = 0;
  bool m_bAutoJoin = false;
  int m_iConcept = 1;
  CompositeDisposable subscriptions;
};

// The guild's notice; the leader and sub-leaders edit it, and closing saves the edit.
class KeUIGuildNotice : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // `onStale` is what the opener does when the server finds the player's grade changed.
  void Init(std::function<void()> onStale);
  void OnEndInput(const std::string& text);
  void OnClickClose();

 private:
  void ShowEditable(bool editable);
  void OnSetupView() override;
  Task<> GuildNoticeUpdateAsync();

  Handle<InputField> m_Input;
  Handle<Text> txtPlaceHolder;
  std::string strNewNotice;
  std::function<void()> m_onStale;
  CompositeDisposable subscriptions;
};

}  // namespace kest
