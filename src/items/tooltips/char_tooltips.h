// The tooltips of a character's attribute, job and skills.
#pragma once

#include <functional>

#include "engine/base/ref.h"
#include "items/tooltips/tooltip_base.h"
#include "protocol/core/enums.h"
#include "tables/fwd.h"

namespace kest {

class Button;
class Text;

class KeUITooltipAttr : public KeUITooltipBase {
  KEST_COMPONENT;

 public:
  // With an action it offers the enchant button, which works once.
  void Init(Ref<KeTableAttrData> tableAttr, Handle<Node> anchor, std::function<void()> actionEnchant = {});
  void OnBtnEnchant();

 private:
  using KeUITooltipBase::Init;
  void Update() override;

  Handle<Text> m_txDesc;
  Handle<Button> goEnchant;
  std::function<void()> uaCallback;
};

class KeUITooltipJob : public KeUITooltipBase {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableJobTypeData> tableJobType, Handle<Node> anchor);

 private:
  using KeUITooltipBase::Init;

  Handle<Text> m_txDesc;
};

// The skills of an enemy, at their levels in the stage that the player is about to fight.
class KeUISTooltip_SklList : public KeUITooltipBase {
 public:
  static constexpr char kPath[] = "Tooltip/Char_Skl_Tooltip";

  // The enemy's skills at the levels that battle set gives them.
  void Init(Handle<Node> trOwner, int battleSetId, int charId);

 private:
  using KeUITooltipBase::Init;
};

class KeUISTooltip_SklListCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableSklActData> tableSklAct, int skillLv);

 private:
  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
};

}  // namespace kest
