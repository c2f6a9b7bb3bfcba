#include "guild/explore/explore_bg_scroll.h"

#include <cmath>

#include "engine/async/clock.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeUISExploreBgScroll, KeAssetUI) { KEST_FIELDS(m_fScrollSpeed); }

void KeUISExploreBgScroll::Init(bool bPlay) {
  m_renderer = GetNode()->Get<RawImage>();
  m_bPlay = bPlay;
}

void KeUISExploreBgScroll::Update() {
  if (!m_bPlay || !m_renderer) return;
  const Rect uv = m_renderer->UvRect();
  // The texture repeats: only the fraction matters, and keeping it small keeps it precise.
  const auto offset = static_cast<float>(std::fmod(Clock::Time() * m_fScrollSpeed, 1.0));
  const Vec2 corner{offset, uv.min.y};
  m_renderer->SetUvRect({corner, corner + uv.max - uv.min});
}

}  // namespace kest
