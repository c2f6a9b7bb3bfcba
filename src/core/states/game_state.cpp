/*
 * Acts on the state's base window, if there is one: a refresh calls CloseNextWindow on it before
 * making it the current window again.
 */
#include "core/states/game_state.h"

#include "ui/window/ui_manager.h"

namespace kest {

void KeBaseGameState::DoRefresh() {
  if (!m_uiBaseWindow) return;
  m_uiBaseWindow->CloseNextWindow();
  KeUIManager::Instance().SetCurrentWindow(m_uiBaseWindow, m_uiBaseWindow->OpenType == EUIOpenType::Notice);
}

void KeBaseGameState::SetVisibility(bool bVisible) {
  if (m_uiBaseWindow) m_uiBaseWindow->SetVisibility(bVisible);
}

}  // namespace kest
