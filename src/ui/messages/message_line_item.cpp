/*
 * Gives a row its text and colour, then fades it out and deactivates it. SetLineMsg starts the
 * fade, and the styling setters work on the same text beforehand. The VIP row writes to its own
 * name widget and uses the base class for colour and fade.
 */
#include "ui/messages/message_line_item.h"

#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/render/color_ramp.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "ui/widgets/vip_name.h"

namespace kest {

KEST_REGISTER(KeUIMessageLineItem, KeAssetUI) {
  KEST_FIELDS(m_ColorUp, m_ColorDown, m_ColorNormal, m_txMsg, m_txCurve);
}
KEST_REGISTER(KeUIMessageLineItemVip, KeUIMessageLineItem) { KEST_FIELDS(keVipName); }

void KeUIMessageLineItem::SetLineMsg(std::string_view message, float playTime, EColorType color) {
  SetFontColor(color == EColorType::Up ? m_ColorUp : color == EColorType::Down ? m_ColorDown : m_ColorNormal);
  if (!message.empty()) m_txMsg->SetText(message);
  StartRoutine(Fade(playTime));
}

Routine KeUIMessageLineItem::Fade(float playTime) {
  const Handle<CanvasGroup> canvasGroup = GetNode()->GetOrAdd<CanvasGroup>();
  // Age is a fraction of the play time: with 5 seconds, a frame of 0.1 adds 0.02. The curve ends
  // the loop, not the age. A play time of zero or less skips the division and hides the row at
  // once.
  for (float age = 0; playTime > 0;) {
    age += Clock::DeltaTime() / playTime;
    const float clearness = m_txCurve.Evaluate(age);
    if (clearness >= 1) break;
    // The clamp keeps alpha from passing 1 where the curve dips below zero.
    canvasGroup->alpha = 1 - std::max(clearness, 0.0f);
    co_await NextFrame();
  }
  SetActive(false);
}

void KeUIMessageLineItem::SetFontSize(int size) { m_txMsg->EditFormat().size = size; }

void KeUIMessageLineItem::SetFontColor(Color color) { m_txMsg->SetColor(color); }

void KeUIMessageLineItem::SetFontGradient(Color top, Color bottom) {
  m_txMsg->GetNode()->GetOrAdd<ColorRamp>()->SetColors(top, bottom);
}

void KeUIMessageLineItem::SetFontOutline(Color color, Vec2 distance) {
  TextFormat& format = m_txMsg->EditFormat();
  format.outlineColor = color;
  // The format has a single width, so the larger offset counts: {-2, 1} gives 2.
  format.outlineWidth = std::max(std::abs(distance.x), std::abs(distance.y));
}

void KeUIMessageLineItem::SetFontShadow(Color color, Vec2 distance) {
  TextFormat& format = m_txMsg->EditFormat();
  format.shadowColor = color;
  format.shadowOffset = distance;
}

void KeUIMessageLineItemVip::SetLineMsg(std::string_view message, float playTime, int vipLevel, EColorType color) {
  keVipName->SetLevel(vipLevel);
  keVipName->SetText(message);
  KeUIMessageLineItem::SetLineMsg({}, playTime, color);
}

}  // namespace kest
