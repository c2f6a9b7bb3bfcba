/*
 * Builds item icons and answers for an item's name, description, icon id and owned count, mostly
 * by reward type. CreateIcon does the work for the three public icon creators: it gets a template
 * by path through CreateItemCell, fills it through KeItemIconView and then sets the sub info.
 * LookOf matches a type to its table, and the name, description and icon calls each read one field
 * of its result. OwnedCount reads the player's data instead, so it needs no table row.
 */
#include "ui/utils/items.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest {
namespace {

// Ids of texts and of an icon; 0 where there is none.
struct ItemLook {
  int name = 0;
  int desc = 0;
  int icon = 0;
};

template <class Row>
ItemLook LookOf(const Ref<Row>& row) {
  // A missing row gives all zeros, which the getters pass on as an empty text or icon 0.
  return row ? ItemLook{row->Name, row->Desc, row->Icon} : ItemLook{};
}

ItemLook LookOf(RwdType type, int itemId) {
  const KeTableManager& tables = KeTableManager::Instance();
  switch (type) {
    // Currencies have fixed text ids and leave the icon at 0, so a caller who wants a picture must
    // choose it by type, as SetTableItemImage does.
    case RwdType::DiaFree: return {2000412, 2002329};
    case RwdType::GoldFree: return {2000413, 2002331};
    case RwdType::DiaPaid: return {2001704, 2002332};
    case RwdType::Material: return LookOf(tables.ItemMat()[itemId]);
    case RwdType::EquipPiece: return LookOf(tables.ItemPieceEquip()[itemId]);
    case RwdType::Jewel: return LookOf(tables.ItemJewel()[itemId]);
    case RwdType::CharPiece: return LookOf(tables.ItemPieceChar()[itemId]);
    case RwdType::Equip: {
      const auto row = tables.ItemEquip()[itemId];
      // Equipment fills in no description, so its desc stays 0 even when the row exists.
      return row ? ItemLook{.name = row->Name, .icon = row->Icon} : ItemLook{};
    }
    default: return {};
  }
}

std::string_view IconPath(RwdType type) {
  switch (type) {
    case RwdType::DiaFree: return KeDefine::ITEM_ICON_DIAMOND;
    case RwdType::DiaPaid: return KeDefine::ITEM_ICON_DIAMOND_PAID;
    case RwdType::GoldFree: return KeDefine::ITEM_ICON_GOLD;
    case RwdType::Equip: return KeDefine::ITEM_ICON_EQUIP;
    case RwdType::Material: return KeDefine::ITEM_ICON_MAT;
    case RwdType::EquipPiece: return KeDefine::ITEM_ICON_EQUIP_PIECE;
    case RwdType::Jewel: return KeDefine::ITEM_ICON_JEWEL;
    case RwdType::CharPiece: return KeDefine::ITEM_ICON_CHAR_PIECE;
    // An empty path tells CreateIcon that the type has no icon.
    default: return {};
  }
}

// Without options the sub info stays as the template has it.
Handle<Node> CreateIcon(std::string_view path, int itemId, std::int64_t count, Handle<Node> root,
                        std::optional<EItemIconOptions> options) {
  using enum EItemIconOptions;
  const Handle<Node> node = path.empty() ? nullptr : KeUIUtils::CreateItemCell(root, path);
  if (!node) return nullptr;
  const Handle<KeItemIconView> icon = node->Get<KeItemIconView>();
  icon->ShowItem(itemId, count);
  if (!options) return node;
  // Gray wins over red: red alone gives style 1, red with gray (3) gives 0, and red with
  // HideSubInfo (514) gives 1 but hidden. Both setters run whatever the flags say, since a pooled
  // icon may still carry the style of its last use.
  icon->SetSubInfoStyle(HasFlag(*options, StyleSubInfoRed) && !HasFlag(*options, StyleSubInfoGray) ? 1 : 0);
  icon->SetSubInfoActive(!HasFlag(*options, HideSubInfo));
  return node;
}

std::int64_t OwnedCount(RwdType type, int itemId, bool invenOnly) {
  const KeDataManager& data = KeDataManager::Instance();
  switch (type) {
    case RwdType::Material: return data.Material->GetCount(itemId);
    case RwdType::EquipPiece: return data.EquipPiece->GetCount(itemId);
    case RwdType::Jewel: return data.Jewel->GetCount(itemId);
    case RwdType::CharPiece: return data.CharPiece->GetCount(itemId);
    case RwdType::Equip:
      // Each piece of equipment is an entry of its own, so entries are counted. With three of an
      // id, one of them worn (CharId not 0), the result is 2 with invenOnly and 3 without.
      return std::ranges::count_if(
          data.Equip->Items, [&](const auto& item) { return item->Id == itemId && (!invenOnly || item->CharId == 0); });
    // Currencies end here too, so GetItemCount does not tell how much gold or how many diamonds
    // there are.
    default: return 0;
  }
}

}  // namespace

Handle<Node> KeUIUtils::CreateItemCell(Handle<Node> root, std::string_view path) {
  return KeAssetManager::Instance().GetAsset(EAssetType::UI, path, root);
}

Handle<Node> KeUIUtils::CreateItemIcon(RwdType type, int itemId, std::int64_t count, Handle<Node> root,
                                       EItemIconOptions options) {
  // Equipment passes no options on, so what the caller asked for is ignored and its sub info is
  // left alone.
  return CreateIcon(IconPath(type), itemId, count, root,
                    type == RwdType::Equip ? std::nullopt : std::optional(options));
}

Handle<Node> KeUIUtils::CreateItemIconByToken(int tokenId, std::int64_t count, Handle<Node> root,
                                              EItemIconOptions options) {
  const auto token = KeTableManager::Instance().ItemToken()[tokenId];
  // Of the tokens, just the boss kind has an icon; a missing row gives null as well.
  if (!token || token->Type != TokenType::Boss) return nullptr;
  return CreateIcon(KeDefine::ITEM_ICON_BOSSTICKET, tokenId, count, root, options);
}

Handle<Node> KeUIUtils::CreateOverrideItemIcon(RwdTypeOverride type, std::int64_t count, Handle<Node> root,
                                               EItemIconOptions options) {
  switch (type) {
    case RwdTypeOverride::Guild_Exp: return CreateIcon(KeDefine::ITEM_ICON_GUILD_EXP, 0, count, root, options);
    case RwdTypeOverride::Guild_Point:
    case RwdTypeOverride::Guild_Contribute: return CreateIcon(KeDefine::ITEM_ICON_GUILD_POINT, 0, count, root, options);
    default: return nullptr;
  }
}

void KeUIUtils::SetIconActiveOptions(Handle<Node> icon, RwdType type, EIconActiveOptions options) {
  const List<RwdType> withParts = {RwdType::GoldFree, RwdType::Material, RwdType::EquipPiece, RwdType::CharPiece};
  if (!icon || options == EIconActiveOptions::None || !withParts.Contains(type)) return;
  // This is the overload for single parts, which does nothing in a view that does not override it.
  if (const auto view = icon->Get<KeItemIconView>()) view->SetSubInfoActive(options);
}

std::string KeUIUtils::GetItemName(RwdType type, int itemId) { return GetStringOrEmpty(LookOf(type, itemId).name); }
std::string KeUIUtils::GetItemDesc(RwdType type, int itemId) { return GetStringOrEmpty(LookOf(type, itemId).desc); }
int KeUIUtils::GetItemIconId(RwdType type, int itemId) { return LookOf(type, itemId).icon; }

std::string KeUIUtils::GetItemNameByToken(int tokenId) {
  const auto token = KeTableManager::Instance().ItemToken()[tokenId];
  return GetStringOrEmpty(token ? token->Name : 0);
}

std::string KeUIUtils::GetItemDescByToken(int tokenId) {
  const auto token = KeTableManager::Instance().ItemToken()[tokenId];
  return GetStringOrEmpty(token ? token->Desc : 0);
}

std::string KeUIUtils::GetItemCount(RwdType type, int itemId, bool invenOnly) {
  return ToNumberString(OwnedCount(type, itemId, invenOnly));
}

}  // namespace kest
