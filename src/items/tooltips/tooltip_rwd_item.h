/*
 * Declares the item tooltip and the two functions that open it, one for ready text and one for an
 * equipment row, which must not be null.
 */
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "items/tooltips/tooltip_base.h"
#include "tables/fwd.h"

namespace kest {

class Text;

// Says what an item is, above `target`.
void OpenItemTooltip(const std::string& name, const std::string& desc, Handle<Node> target);
void OpenItemTooltip(Ref<KeTableItemEquData> equip, Handle<Node> target);

class KeUITooltipRwdItem : public KeUITooltipBase {
  KEST_COMPONENT;

 public:
  void Init(const std::string& stName, const std::string& stDesc, Handle<Node> anchor);
  void Init(Ref<KeTableItemEquData> data, Handle<Node> anchor);

 private:
  using KeUITooltipBase::Init;
  // Both public Init forms end here; an empty string hides the label it is meant for.
  void ShowLines(const std::string& name, const std::string& part, const std::string& desc, Handle<Node> anchor);

  Handle<Text> m_txName;
  Handle<Text> m_txPart;
  Handle<Text> m_txDesc;
};

}  // namespace kest
