/*
 * Resizes the chat panel under a drag: the start records pointer and height, each move eases the
 * height towards a clamped goal, and the end refreshes the lists that are already initialized.
 */
#include "home/chat/chat_drag.h"

#include <algorithm>

#include "engine/animation/tween.h"
#include "engine/render/display.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/list_view.h"
#include "home/chat/chat_manager.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"

namespace kest {

KEST_REGISTER(KeUIChatDrag, Component) {
  KEST_FIELDS(m_rtPanel);
  KEST_OPTIONAL_FIELDS(SizeMax, m_fDragTime);
}

void KeUIChatDrag::Start() {
  if (const auto constants = KeTableManager::Instance().GameConstant())
    SizeMax = kCanvasSize.y * constants->ChatBgMaxPercent;
}

void KeUIChatDrag::OnBeginDrag(const PointerEvent& event) {
  isDragging = true;
  dragStartY = event.position.y;
  dragStartViewHeight = m_rtPanel->Size().y;
}

// Eased towards the pointer, so that the panel follows it without jumping.
void KeUIChatDrag::OnDrag(const PointerEvent& event) {
  if (!isDragging) return;
  // std::clamp needs SizeMin to be no greater than SizeMax, so the table's share of the canvas
  // must come to at least 360.
  const float target = std::clamp(dragStartViewHeight + (event.position.y - dragStartY), SizeMin, SizeMax);
  const float current = m_rtPanel->Size().y;
  // From a height of 600 towards 800 with m_fDragTime at 0.5, one event gives 700 and the next
  // 750: the easing goes by events, not by time.
  SetPanelHeight(current + (target - current) * m_fDragTime);
}

void KeUIChatDrag::OnEndDrag(const PointerEvent&) {
  isDragging = false;
  for (const auto& list : m_rtPanel->GetAllInChildren<ListView>(Include::Inactive)) {
    if (list->IsInitialized()) list->RefreshItems();
  }
}

void KeUIChatDrag::TweenHide(float height) {
  SetPanelHeight(height);
  if (height > SizeMin) return;
  isDragging = false;
  Tweens::Cancel(m_rtPanel);
  KeChatManager::Instance().CloseChat();
  SetPanelHeight(dragStartViewHeight);
}

void KeUIChatDrag::SetPanelHeight(float height) { m_rtPanel->SetSize({m_rtPanel->Size().x, height}); }

}  // namespace kest
