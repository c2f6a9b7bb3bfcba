#pragma once

#include "ui/window/window.h"

namespace kest {

// The arena battles that the player fought lately, either side: each may be replayed, and a lost defence avenged.
class KeUIPvpHistory : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Pvp/Popup_BattleHistory";

  // Asks for the records again.
  void Refresh() override;
  // From the lobby: what a revenge fought from here runs at its result.
  void SetMatchAction(std::function<void()> action) { matchAction = std::move(action); }
  const std::function<void()>& MatchAction() const { return matchAction; }

 private:
  void OnSetupView() override { Refresh(); }
  Task<> RecordsAsync();

  Handle<Node> m_trHistoryRoot;
  // Says so while there is no record: before her first battle, and before a neighbour has tried her party.
  Handle<Node> m_goNoRecord;
  std::function<void()> matchAction;
};

}  // namespace kest
