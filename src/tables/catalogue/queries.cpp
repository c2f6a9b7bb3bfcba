// The queries of the tables in this folder.

#include "engine/base/log.h"
#include "engine/base/sort.h"
#include "engine/text/format.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/catalogue/story_tables.h"
#include "tables/catalogue/string_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/table_set.h"

namespace kest {
namespace {

// Null keeps a missing row apart from a row whose text is empty. Nothing is logged here, unlike in
// TextOrError.
template <class Row>
NullableString TextOrNull(const KeJsonTable<Row>& table, int id) {
  const Ref<Row> row = table[id];
  if (!row) return nullptr;
  return std::string(row->Str);
}

// The caller gets an empty text for a missing row as well as for an empty one, so only the log
// line, with tableName and id, tells the two apart.
template <class Row>
std::string TextOrError(const KeJsonTable<Row>& table, int id, std::string_view tableName) {
  if (const Ref<Row> row = table[id]) return row->Str;
  LogError(Format("[{0}/GetString] String not found. id: {1}", tableName, id));
  return {};
}

}  // namespace

float AwakenPer::GetData(EAwakenPerType type) const {
  // The order must follow the numbers of EAwakenPerType, since the value itself is the index:
  // value 2 gives AtkPer.
  const std::array rates = {LifePer, ManaPer, AtkPer, CriPer, HitPer, AvoPer, PhyDefPer, MagDefPer};
  // A negative value would become a huge size_t here, so the single upper bound check below turns
  // it into 0 too.
  const auto index = static_cast<std::size_t>(type);
  return index < rates.size() ? rates[index] : 0;
}

Ref<KeTableCharStatData> KeTableCharStat::GetDataByJobId(int jobId) const {
  return Find([&](const auto& row) { return row->Job == jobId; });
}

Ref<KeTableCharStatData> KeTableCharStat::GetDataByCharId(int charId) const {
  return Find([&](const auto& row) { return row->Char == charId; });
}

int KeTableItemMat::GetIdByType(ItemMatType matType) const {
  const auto found = Find([&](const auto& row) { return row->Type == matType; });
  return found ? found->Id : -1;
}

// The sort works on the list of matches, so the table's own row order stays as it is.
List<Ref<KeTableItemMatData>> KeTableItemMat::GetItemMatList(ItemMatType matType) const {
  auto rows = FindAll([&](const auto& row) { return row->Type == matType; });
  StableSortBy(rows, [](const auto& row) { return row->Id; });
  return rows;
}

// The answer comes from another table of the same owner: an id is Compose exactly when
// ItemMatCompose has a row under it. Whether the id is a material of this table is not checked.
ItemMatFunc KeTableItemMat::GetItemMatFunc(int id) const {
  return Owner().ItemMatCompose().Has(id) ? ItemMatFunc::Compose : ItemMatFunc::None;
}

int KeTableItemToken::GetIdByType(TokenType tokenType) const {
  const auto found = Find([&](const auto& row) { return row->Type == tokenType; });
  return found ? found->Id : -1;
}

List<Ref<KeTableItemPieceCharExchangeData>> KeTableItemPieceCharExchange::Get(int grade) const {
  return FindAll([&](const auto& row) { return row->Grade == grade; });
}

// Both ends of a row's range count. With ranges 1 to 5 and 6 to 10 in a grade, a count of 5 picks
// the first and 6 the second; a count outside the grade's ranges gives null.
Ref<KeTableItemPieceCharExchangeData> KeTableItemPieceCharExchange::Get(int grade, int exchangeCount) const {
  return Find([&](const auto& row) {
    return row->Grade == grade && row->ExchangeCntMin <= exchangeCount && exchangeCount <= row->ExchangeCntMax;
  });
}

// The sort is stable, so packages that share a TabOrder keep the order in which they came in.
void KeTableShopPackage::Arrange(std::vector<AnyRow>& rows) const {
  StableSortBy(rows, [](const AnyRow& row) { return Typed(row)->TabOrder; });
}

List<Ref<KeTableShopVendorItemData>> KeTableShopVendorItem::GetList(int shopVendorId) const {
  return FindAll([&](const auto& row) { return row->ShopVendor == shopVendorId; });
}

List<Ref<KeTableEventShopItemData>> KeTableEventShopItem::GetList(int eventShopId) const {
  return FindAll([&](const auto& row) { return row->EventShop == eventShopId; });
}

Ref<KeTableShopRefreshCostData> KeTableShopRefreshCost::GetData(int id) const {
  // Count() is used as an id, which finds the last row only while the ids run from 1 without gaps.
  return (*this)[Has(id) ? id : Count()];
}

Ref<KeTableShopRefreshCostData> KeTableShopRefreshCost::GetNextCost(EShopRefreshType shop, int refreshCount) const {
  const auto ladder = FindAll([&](const auto& row) { return row->ShopRefresh == shop; });
  // refreshCount is a position among this shop's rows, not an id. With three rows, 0 picks the
  // first, and 2 or more the third. The empty check has to come first, because std::clamp needs a
  // lower bound that is not above the upper one, and an empty list would give 0 and -1.
  return ladder.empty() ? nullptr : ladder[std::clamp(refreshCount, 0, ladder.Count() - 1)];
}

float RefreshGoodsDiscount(const KeTableShopRefreshResourceData& row, int discount) {
  constexpr int kRed = 1;
  constexpr int kYellow = 2;
  if (discount != kRed && discount != kYellow) return 0;
  // The kind is the index itself, so a Discount list of two entries has indexes 0 and 1 and gives
  // nothing for kind 2.
  return row.Discount.HasIndex(discount) ? row.Discount[discount] : 0;
}

int RefreshGoodsPrice(const KeTableShopRefreshResourceData& row, int discount) {
  const float share = RefreshGoodsDiscount(row, discount);
  // Returning ReqVal directly keeps a full price exact, as a float cannot hold every integer above
  // 16777216.
  if (share == 0) return row.ReqVal;
  // The cast drops the fraction: 99 at a share of 0.25 is 74.25, so the price is 74.
  return static_cast<int>((1.0f - share) * static_cast<float>(row.ReqVal));
}

List<Ref<KeTableHuntData>> KeTableHunt::GetHuntGrp(int huntGrp) const {
  return FindAll([&](const auto& row) { return row->Grp == huntGrp; });
}

List<Ref<KeTableDefenseWarStageData>> KeTableDefenseWarStage::GetStageInfoList(int grp) const {
  return FindAll([&](const auto& row) { return row->DefenseWarGrp == grp; });
}

// With a locationLv of 0 the level test is skipped and the first row of the location is returned,
// whatever its level.
Ref<KeTableAlbaData> KeTableAlba::Get(int location, int locationLv) const {
  return Find(
      [&](const auto& row) { return row->Location == location && (locationLv < 1 || row->LocationLv == locationLv); });
}

int KeTableContentsOpen::GetLevelByType(EContentsOpen type) const {
  const auto row = (*this)[type];
  return row ? row->Lv : 0;
}

int KeTableContentsOpen::GetHuntIdByType(EContentsOpen type) const {
  const auto row = (*this)[type];
  return row ? row->Stage : 0;
}

List<Ref<KeTableStoryModeData>> KeTableStoryMode::GetStoryList(int category) const {
  return FindAll([&](const auto& row) { return row->Cate == category; });
}

// The group is the id of a KeTableStoryCharGrp row: HasNewStory passes its own Id here.
List<Ref<KeTableStoryModeData>> KeTableStoryMode::GetCharStoryList(int charGrp) const {
  return FindAll([&](const auto& row) { return row->Group == charGrp; });
}

// The lookup is by id, not by position: with 20 rows it reads id 20. Ids must therefore run from 1
// without gaps, and the highest level must sit in the last one.
int KeTableSklActCharMainLv::GetMaxLevel() const {
  const auto last = (*this)[Count()];
  return last ? last->Lv : 0;
}

Ref<KeTableSklActCharMainLvData> KeTableSklActCharMainLv::GetDataByLevel(int level) const {
  return Find([&](const auto& row) { return row->Lv == level; });
}

int KeTableSklActCharSubLv::GetMaxLevel() const {
  const auto last = (*this)[Count()];
  return last ? last->Lv : 0;
}

Ref<KeTableSklActCharSubLvData> KeTableSklActCharSubLv::GetDataByLevel(int level) const {
  return Find([&](const auto& row) { return row->Lv == level; });
}

// If levels 1, 2 and 3 have ReqAwakenLv 0, 0 and 1, an awakenLevel of 0 gives 3 and an awakenLevel
// of 1 gives 0. That 0 means that no row sets a limit, so callers must not take it for a level
// cap. The first match counts, so rows have to be in rising order of level.
int KeTableSklActCharSubLv::GetCurrUpgradeMaxLevel(int awakenLevel) const {
  const auto found = Find([&](const auto& row) { return row->ReqAwakenLv > awakenLevel; });
  return found ? found->Lv : 0;
}

NullableString KeTableAppString::GetString(int id) const { return TextOrNull(*this, id); }

std::string KeTableString::GetString(int id) const { return TextOrError(*this, id, "KeTableString"); }

std::string KeTableStoryString::GetString(int id) const { return TextOrError(*this, id, "KeTableStoryString"); }

NullableString KeTableBanWord::GetBadName(int id) const { return TextOrNull(*this, id); }

int KeTableHelpStringLink::GetGachaRatioId(GachaType gachaType, int gachaId) const {
  const auto found = Find([&](const auto& row) { return row->GachaType == gachaType && row->GachaId == gachaId; });
  return found ? found->Id : 0;
}

std::string KeTableImageUrlLink::GetURL(int id, GameLanguage language) const {
  const auto row = (*this)[id];
  if (!row) return {};
  // Unknown is resolved before the choice below. Any language other than ChineseTraditional then
  // gets Url_ko.
  if (language == GameLanguage::Unknown) language = Owner().Language();
  return language == GameLanguage::ChineseTraditional ? row->Url_zh_t : row->Url_ko;
}

// Prefixes are compared as plain characters and the first matching row wins, so a longer Src has
// to stand before a shorter one that it begins with. No match gives nullopt, which lets the caller
// keep its own path.
std::optional<std::string> KeTableAssetPathMap::Map(std::string_view path) const {
  const auto found = Find([&](const auto& row) { return path.starts_with(row->Src); });
  if (!found) return std::nullopt;
  // Only the prefix changes: with Src "a/" and Target "b/c/", the path "a/x" becomes "b/c/x".
  return found->Target + std::string(path.substr(found->Src.size()));
}

}  // namespace kest
