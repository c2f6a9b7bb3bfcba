/*
 * Tells what the untold level rises opened, in one popup at a time. Closing it marks its level as
 * told and checks again, until nothing is left.
 */
#include "home/rewards/level_openings_popup.h"

#include "data/data_manager.h"
#include "data/level_rises.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/rewards/level_openings.h"
#include "home/rewards/level_up.h"
#include "ui/window/ui_manager.h"

namespace kest {

KEST_REGISTER(KeUILevelOpenings, KeUIWindow) { KEST_FIELDS(m_goLines, m_txLines); }

void KeUILevelOpenings::TellUntold(KeUIWindowRef parent) {
  KeUIManager& ui = KeUIManager::Instance();
  if (ui.WindowOf<KeUILevelUp>().IsOpened() || ui.WindowOf<KeUILevelOpenings>().IsOpened()) return;
  const int fromLv = KeLevelRises::Untold();
  if (fromLv == 0) return;
  const int level = KeDataManager::Instance().User->Lv.Value();
  const auto lines = KeLevelOpenings::Between(fromLv, level);
  // Marked as told at once, or these levels would be looked through again on every later call.
  if (lines.empty()) return KeLevelRises::ToldUpTo(level);
  const auto popup = ui.OpenPopup<KeUILevelOpenings>(kPath, parent);
  // Nothing is marked here, so the rises stay untold for a later call.
  if (!popup) return;
  popup->Init(lines);
  // Seen once it is closed; levels that came while it showed are told next.
  popup->SetCloseAction([level] {
    // Must precede the next check, or the same lines would come again.
    KeLevelRises::ToldUpTo(level);
    TellUntold();
  });
}

void KeUILevelOpenings::Init(const List<std::string>& lines) {
  for (int i = 0; i < m_goLines.Count(); ++i) {
    const bool shown = i < lines.Count() && m_txLines.HasIndex(i);
    m_goLines[i]->SetActive(shown);
    if (shown) m_txLines[i]->SetText(lines[i]);
  }
}

}  // namespace kest
