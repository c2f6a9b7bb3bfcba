/*
 * Shows an amount and explains it on a tap. SetCount, shared by all the counters, writes the
 * number and installs a click that calls the class's own Explain, which opens a tooltip by reward
 * type, by texts or by token.
 */
#include "items/icons/icon_counters.h"

#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"

namespace kest {

KEST_REGISTER(KeUIIconCounter, KeUIIconItem) {}
KEST_REGISTER(KeUISIconDiamond, KeUIIconCounter) { KEST_FIELDS(isPaid); }
KEST_REGISTER(KeUISIconGold, KeUIIconCounter) {}
KEST_REGISTER(KeUISIconExp, KeUIIconCounter) {}
KEST_REGISTER(KeUISIconVipExp, KeUIIconCounter) {}
KEST_REGISTER(KeUISIconBattlePoint, KeUIIconCounter) {}
KEST_REGISTER(KeUISIconBossTicket, KeUIIconCounter) {}
KEST_REGISTER(KeUISIconGuildExp, KeUIIconCounter) {}
KEST_REGISTER(KeUISIconGuildPoint, KeUIIconCounter) {}

void KeUIIconCounter::SetCount(std::int64_t count) {
  // The number is part of the sub info, which may have been hidden by an earlier use.
  SetSubInfoActive(true);
  ItemCount(count, m_txCount);
  // Explain is virtual and runs at the tap, so one handler serves every kind of counter.
  SetOnClick([this] { Explain(); });
}

// One class serves both kinds of diamond; the bound field isPaid chooses the tooltip.
void KeUISIconDiamond::Explain() const { OpenTooltip(isPaid ? RwdType::DiaPaid : RwdType::DiaFree, 0); }
void KeUISIconGold::Explain() const { OpenTooltip(RwdType::GoldFree, 0); }
void KeUISIconExp::Explain() const { OpenTooltip(GetString(2001110), GetString(2002333)); }
void KeUISIconVipExp::Explain() const { OpenTooltip(GetString(2001627), GetString(2002334)); }
void KeUISIconBattlePoint::Explain() const { OpenTooltip(GetString(2004146), GetString(2004154)); }
void KeUISIconGuildExp::Explain() const { OpenTooltip(GetString(2002335), GetString(2002336)); }

void KeUISIconBossTicket::Explain() const {
  // The ticket is a token, so its id is looked up by type, and name and description follow from
  // the id.
  const int id = KeTableManager::Instance().ItemToken().GetIdByType(TokenType::Boss);
  OpenTooltip(KeUIUtils::GetItemNameByToken(id), KeUIUtils::GetItemDescByToken(id));
}

}  // namespace kest
