#pragma once

#include "ui/window/window.h"

namespace kest {

// The content hub. Its template says what each entry opens.
class KeUIQuest : public KeUIMain {
  KEST_COMPONENT;

 public:
  static bool IsMemorialDay();

  // For a content's window to call as it closes, since it may have used the last ticket.
  void UpdateNewIconQuest();
  // Has the hub, when it is open, do that whenever the content's window closes. Once, as the window starts.
  static void UpdateOnClose(const KeUIWindow& content);
  void DoEnd() override { SetActive(false); }

 protected:
  void OnSetupView() override;

 private:
  void OnBtnClose();

  Handle<Node> m_goPvpNew;
  Handle<Node> m_goAttrDungeonNew;
  Handle<Node> m_goPartyRaidNew;
  Handle<Node> m_goPartyRaidBuff;
  Handle<Node> m_goMemorailDay;
  Handle<Node> m_goDefenseWarNew;
  Handle<Node> m_goBossRetryNew;
};

}  // namespace kest
