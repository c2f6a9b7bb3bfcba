/*
 * Builds the list of benefits for one VIP level out of that level's table row. The browsed level
 * is kept apart from the player's own: SetVipInfo resets it, the next and previous steps move it,
 * and each of them redraws the whole list through UpdateVipLvInfo. That method turns each granted
 * column into a buff type and a value, and SetData makes one line of text and picture from them.
 */
#include "shop/vip/vip_info.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"
#include "ui/widgets/vip_name.h"

namespace kest {
namespace {

// The user-buff types that describe each benefit.
enum EVipBuff {
  // These must match the ids in the user-buff table, as SetData looks rows up by them. Entries
  // without a number follow on from the one above, so kFastHuntToken is 6 and kGuildRaidSkip is
  // 16; one inserted among them would shift the rest.
  kBossSkip = 1,
  kArenaSkip = 3,
  kGeneralShopSlot = 5,
  kFastHuntToken,
  kBossToken,
  kVipShopSlot = 9,
  kVipExpBoxBuy = 11,
  kDungeonSkip,
  kArenaShopSlot,
  kGoldBuyToken,
  kGachaSaleBonus,
  kGuildRaidSkip,
  kHuntExp = 18,
  kHuntGold,
};

}  // namespace

KEST_REGISTER(KeUISVipText, KeAssetUI) { KEST_FIELDS(m_trSymbolRoot, m_txVip); }

void KeUISVipText::SetVipInfo(Ref<KeTableUserBuffTypeData> tableUserBuffType, float vipValue) {
  // The value is formatted first, then put into the translated description as its argument.
  const std::string value = KeUIUtils::ConvertFormatString(tableUserBuffType->Format, vipValue);
  m_txVip->SetText(GetString(tableUserBuffType->Desc, value));
  KeUIUtils::SetImage(tableUserBuffType->Icon, m_trSymbolRoot);
}

void KeUISVipInfo::SetVipInfo() { UpdateVipLvInfo(m_iVipLv = Data().User->VipLv.Value()); }

// The level is stored before the redraw, which reads the member for its buttons. At a top of 10,
// another step from 10 stays at 10.
void KeUISVipInfo::SetNextLv() { UpdateVipLvInfo(m_iVipLv = std::min(m_iVipLv + 1, m_iMaxVipLv)); }

void KeUISVipInfo::SetPrevLv() { UpdateVipLvInfo(m_iVipLv = std::max(m_iVipLv - 1, 1)); }

void KeUISVipInfo::UpdateVipLvInfo(int iVipLv) {
  m_BtnNextLv->SetActive(m_iVipLv < m_iMaxVipLv);
  m_BtnPrevLv->SetActive(m_iVipLv > 1);
  m_goCurrVip->GetNode()->SetActive(true);
  // A player without VIP sees what the first level gives.
  const int shown = iVipLv == 0 ? 1 : iVipLv;
  m_goCurrVip->SetLevel(shown);

  // The old lines have to go before new ones are put under the same node, or the levels would pile
  // up.
  KeAssetManager::Instance().PutAssetChild(m_trTextPos);
  const auto row = Tables().Vip()[shown];
  if (!row) return;
  // Switches pass a plain 1 as their value, while counts pass the number in the row.
  const auto add = [this](bool granted, int buff, float value) {
    if (granted) SetData(buff, value);
  };
  add(row->BossBattleSkip == 1, kBossSkip, 1);
  add(row->PvpBattleSkip == 1, kArenaSkip, 1);
  add(row->ShopGeneralSlot > 0, kGeneralShopSlot, static_cast<float>(row->ShopGeneralSlot));
  add(row->FastHuntToken > 0, kFastHuntToken, static_cast<float>(row->FastHuntToken));
  add(row->BossBattleToken > 0, kBossToken, static_cast<float>(row->BossBattleToken));
  add(row->ShopVipSlot > 0, kVipShopSlot, static_cast<float>(row->ShopVipSlot));
  add(row->VipExpBoxBuy == 1, kVipExpBoxBuy, 1);
  add(row->DayDungeonBattleSkip == 1, kDungeonSkip, 1);
  add(row->ShopPvpSlot > 0, kArenaShopSlot, static_cast<float>(row->ShopPvpSlot));
  add(row->GoldBuyToken > 0, kGoldBuyToken, static_cast<float>(row->GoldBuyToken));
  // This bonus is not in the VIP row: it comes from the first regular gacha that names a level for
  // it, and holds from that level up. With no such gacha the value is 0 and no line is added.
  const auto sale = Tables().GachaRegular().Find([](const auto& gacha) { return gacha->SaleBuyBonusVipLv > 0; });
  add(sale && shown >= sale->SaleBuyBonusVipLv, kGachaSaleBonus, sale ? static_cast<float>(sale->SaleBuyBonusCnt) : 0);
  add(row->GuildRaidBattleSkip > 0, kGuildRaidSkip, static_cast<float>(row->GuildRaidBattleSkip));
  add(row->HuntExp > 0, kHuntExp, static_cast<float>(row->HuntExp));
  add(row->HuntGold > 0, kHuntGold, static_cast<float>(row->HuntGold));
}

// A benefit whose description is missing is left out rather than shown as a blank line.
void KeUISVipInfo::SetData(int userBuffId, float value) {
  const auto buff = Tables().UserBuffType().Find([userBuffId](const auto& row) { return row->Id == userBuffId; });
  if (!buff) return;
  const auto line =
      KeAssetManager::Instance().GetAsset<KeUISVipText>(EAssetType::UI, KeDefine::UI_VIP_INFO, m_trTextPos);
  if (line) line->SetVipInfo(buff, value);
}

}  // namespace kest
