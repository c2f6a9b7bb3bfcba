/*
 * Puts the string for m_iStrID on the node's Text at start; with 0 the text keeps what it had.
 */
#include "ui/widgets/apply_string.h"

#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/client/text.h"

namespace kest {

KEST_REGISTER(KeUIApplyString, Component) { KEST_OPTIONAL_FIELDS(m_iStrID); }

void KeUIApplyString::ApplyStringTableText() {
  if (m_iStrID != 0) Get<Text>()->SetText(GetString(m_iStrID));
}

}  // namespace kest
