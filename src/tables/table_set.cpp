/*
 * Builds a set's tables from KEST_SERVER_TABLES, loads and checks them together, and answers a few
 * queries on bans and constants. The list is expanded into positions, entries and accessors, which
 * must keep the same order, because an accessor casts the entry at its position to its class
 * unchecked. LoadAll fills the tables through the reader, and FirstUnusable then judges what that
 * load left in them. Each table holds a reference to its set and reports changes through
 * NoteChange, which gives the set a new version.
 */
#include "tables/table_set.h"

#include <map>

#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/catalogue/story_tables.h"
#include "tables/catalogue/string_tables.h"
#include "tables/catalogue/unlock_tables.h"

namespace kest {
namespace {

constexpr int kChatFilterMax = 3;

#define KEST_TABLE_POSITION(Accessor, Class, file) k##Accessor,
enum Position { KEST_SERVER_TABLES(KEST_TABLE_POSITION, KEST_TABLE_POSITION) };

// An empty entry would occur in every text.
bool Occurs(std::string_view entry, std::string_view lowerCaseText) {
  // Only the entry is lowered here. The caller passes the text already in lower case, so that it
  // is lowered once and not again for each row.
  return !entry.empty() && Contains(lowerCaseText, ToLower(entry));
}

template <class Row>
std::optional<std::string> FirstBanned(const KeJsonTable<Row>& table, std::string_view text) {
  const std::string lowerCase = ToLower(text);
  const Ref<Row> found = table.Find([&](const Ref<Row>& row) { return Occurs(row->Str, lowerCase); });
  return found ? std::optional<std::string>(found->Str) : std::nullopt;
}

// The first row of the table that names, in a field that references another table of the set, an id that table
// lacks; 0 names none.
std::optional<std::string> BrokenReference(const KeTable& table,
                                           const std::map<std::string_view, const KeTableSet::Entry*>& byAccessor,
                                           GameLanguage language) {
  // The table must have rows, since the field list is taken from the first one. FirstUnusable
  // rules out an empty table before it calls this.
  const std::vector<KeTable::AnyRow>& rows = table.AnyRows();
  const records::FieldInfo& idField = rows.front().Info().fields.front();
  for (const records::FieldInfo& field : rows.front().Info().fields) {
    const auto target = byAccessor.find(field.references);
    if (field.references.empty() || target == byAccessor.end()) continue;
    for (const KeTable::AnyRow& row : rows) {
      const records::Slot slot(field, row.Data());
      std::vector<int> ids;
      // An Int field gives one id and a List one per element, read as Int; other kinds give none.
      // Of a list of 0, 5 and 9, only 5 and 9 are looked up.
      if (slot.Kind() == records::TypeKind::Int) ids.push_back(slot.Int());
      if (slot.Kind() == records::TypeKind::List) {
        for (std::size_t at = 0; at < slot.Count(); ++at) ids.push_back(slot.At(at).Int());
      }
      for (const int id : ids) {
        if (id == 0 || target->second->table->Has(id)) continue;
        return Format("its row {0} names row {1} of {2}, which has no such row",
                      records::Slot(idField, row.Data()).Int(), id, target->second->FileName(language));
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// "String_" with English gives "String_English"; a name without the final underscore is the same
// in every language.
std::string KeTableSet::Entry::FileName(GameLanguage language) const {
  return std::string(file) + (file.ends_with('_') ? EnumName(language) : "");
}

KeTableSet::KeTableSet() {
  // The entry takes ownership. As it holds a pointer, a table stays at its address when m_entries
  // grows.
  const auto add = [this](std::string_view accessor, std::string_view file, KeTable* table) {
    m_entries.push_back({accessor, file, std::unique_ptr<KeTable>(table)});
  };
// The KeTable constructor already calls NoteChange on this set, which works because m_version is
// initialized before this body runs.
#define KEST_ADD_TABLE(Accessor, Class, file) add(#Accessor, file, new Class(*this, Class##Data::kInfo));
  KEST_SERVER_TABLES(KEST_ADD_TABLE, KEST_ADD_TABLE)
}

// The counter is shared by all sets, so a number is given out once: if one set takes 7 and another
// 8, the next change of the first takes 9. It is atomic because sets may load on different
// threads, and the method is const because tables know their set only by const reference.
void KeTableSet::NoteChange() const {
  static std::atomic<std::uint64_t> changes = 0;
  m_version = ++changes;
}

#define KEST_DEFINE_ACCESSOR(Accessor, Class, file) \
  const Class& KeTableSet::Accessor() const { return static_cast<const Class&>(At(k##Accessor)); }
KEST_SERVER_TABLES(KEST_DEFINE_ACCESSOR, KEST_DEFINE_ACCESSOR)

bool KeTableSet::LoadAll(GameLanguage language, const KeTableReader& read) {
  m_language = language;
  bool success = true;
  // &= calls Load even when success is already false, where a short-circuiting && would leave the
  // tables after a failure unloaded.
  for (const Entry& entry : m_entries) success &= entry.table->Load(entry.FileName(language), read);
  return success;
}

std::optional<KeTableSet::Unusable> KeTableSet::FirstUnusable() const {
  // Filled before the checks, since a row may name a table that comes later in load order.
  std::map<std::string_view, const Entry*> byAccessor;
  for (const Entry& entry : m_entries) byAccessor.emplace(entry.accessor, &entry);
  for (const Entry& entry : m_entries) {
    const KeTable& table = *entry.table;
    const auto unusable = [&](std::string why) { return Unusable{entry.FileName(m_language), std::move(why)}; };
    // A fault can leave a table with part of its rows or none, so it is reported ahead of the
    // problems that follow from it.
    if (!table.Fault().empty()) return unusable(table.Fault());
    if (table.AnyRows().empty()) return unusable("it has no rows");
    if (table.UnknownKeys() > 0)
      return unusable(Format("its rows hold {0} keys that no column knows", table.UnknownKeys()));
    // If a target further down the order has no rows, the table that names its ids is reported,
    // not the target.
    if (std::optional<std::string> broken = BrokenReference(table, byAccessor, m_language))
      return unusable(*std::move(broken));
  }
  return std::nullopt;
}

void KeTableSet::ClearAll() {
  for (const Entry& entry : m_entries) entry.table->Clear();
}

// Looks up the row whose id is 0, not the first row of the file.
Ref<KeTableGameConstData> KeTableSet::GameConstant() const { return GameConst()[0]; }

// Call it only once GameConstant gives a row. Element 0 is the level for slot 2, element 4 the one
// for slot 6.
List<int> KeTableSet::GetPartySlotReqLv() const {
  const auto constants = GameConstant();
  return {constants->PartySlot_Btl_ReqLv_2, constants->PartySlot_Btl_ReqLv_3, constants->PartySlot_Btl_ReqLv_4,
          constants->PartySlot_Btl_ReqLv_5, constants->PartySlot_Btl_ReqLv_6};
}

std::optional<std::string> KeTableSet::GetCheckBanName(std::string_view name) const {
  return FirstBanned(BanName(), name);
}

std::optional<std::string> KeTableSet::GetCheckBanWord(std::string_view word) const {
  return FirstBanned(BanWord(), word);
}

List<std::string> KeTableSet::GetExistChatFilter(std::string_view text) const {
  const std::string lowerCase = ToLower(Trim(text));
  List<std::string> found;
  for (const auto& row : BanWord()) {
    if (found.Count() == kChatFilterMax) break;
    if (Occurs(row->Str, lowerCase) && !found.Contains(row->Str)) found.push_back(row->Str);
  }
  return found;
}

}  // namespace kest
