#include "home/rewards/level_openings_popup.h"

#include "engine/render/text.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeUILevelOpenings, KeUIWindow) { KEST_FIELDS(m_goLines, m_txLines); }

void KeUILevelOpenings::Init(const List<std::string>& lines) {
  for (int i = 0; i < m_goLines.Count(); ++i) {
    const bool shown = i < lines.Count() && m_txLines.HasIndex(i);
    m_goLines[i]->SetActive(shown);
    if (shown) m_txLines[i]->SetText(lines[i]);
  }
}

}  // namespace kest
