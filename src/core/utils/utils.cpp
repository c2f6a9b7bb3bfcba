/*
 * Answers small questions from the game tables, builds and reads column names, shortens hashes and
 * empties folders. Nothing is kept between calls: table rows are looked up afresh, and a lookup
 * that finds none gives false or 0.
 */
#include "core/utils/utils.h"

#include <filesystem>

#include "core/debug.h"
#include "core/locale/locale.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

using enum ECharacterFilterBy;

// The table gives a strength only for the attribute that is beaten; the beaten side loses this
// same amount whichever attribute it has.
constexpr float kWeakAttrValue = -0.25f;

// `flags` stand for the ids 1, 2, 3...
bool MatchesGroup(ECharacterFilterBy filter, ECharacterFilterBy group, const List<ECharacterFilterBy>& flags, int id) {
  // A filter that names nothing of the group lets everyone through. Otherwise the id picks one
  // flag: in {Fire, Forest, Water} the id 2 tests Forest, while 0 or 4 fails.
  return !HasAny(filter, group) || (id > 0 && flags.HasIndex(id - 1) && HasAny(filter, flags[id - 1]));
}

bool IsCharOfType(int charID, CharType type) {
  const auto row = KeTableManager::Instance().Character()[charID];
  return row && row->Type == type;
}

}  // namespace

float KeUtils::GetStrongAttrValue(int myAttr, int enemyAttr) {
  const auto row = myAttr == enemyAttr ? nullptr : KeTableManager::Instance().Attr()[myAttr];
  if (!row) return 0;
  if (enemyAttr == row->StrongAttr) return row->StrongAtk;
  return enemyAttr == row->WeakAttr ? kWeakAttrValue : 0;
}

bool KeUtils::IsMainChar(int charID) { return IsCharOfType(charID, CharType::CT_CHAR_MAIN); }

bool KeUtils::IsSubChar(int charID) { return IsCharOfType(charID, CharType::CT_CHAR_SUB); }

bool KeUtils::IsMatchingFilter(int charID, ECharacterFilterBy filterBy) {
  // Id 0 passes here, before the lookup could turn it away for want of a row.
  if (charID == 0 || filterBy == All) return true;
  const auto row = KeTableManager::Instance().Character()[charID];
  return row && MatchesGroup(filterBy, AttributeAll, {Fire, Forest, Water}, row->Attr) &&
         MatchesGroup(filterBy, JobAll, {SwordMan, Archer, Magician, Guard}, row->JobType);
}

std::string KeUtils::AddLanguageCode(std::string_view propertyName) {
  const std::string& code = KeLocale::Current().LanguageCode;
  return code.empty() ? std::string(propertyName) : Format("{0}_{1}", propertyName, code);
}

NullableString KeUtils::GetFieldValue(const records::AnyRecord& source, std::string_view propName) {
  if (const records::FieldInfo* field = source.Info().Find(propName))
    return records::Slot(*field, source.Data()).String();
  KeDebug::LogError(Format("Not found field:{0}", propName));
  return nullptr;
}

std::string KeUtils::GetShortHash(std::string_view hash, std::size_t substrLen) {
  // Between one and two times substrLen the ends overlap: "abcde" with 3 becomes "abc..cde".
  if (hash.empty() || hash.size() < substrLen) return std::string(hash);
  return Format("{0}..{1}", hash.substr(0, substrLen), hash.substr(hash.size() - substrLen));
}

void KeUtils::DeleteFileAndFolder(const std::string& path) {
  if (!std::filesystem::is_directory(path)) return;
  KeDebug::Log("[build] delete all in Folder[" + path + "]");
  // Each entry goes with all that is below it; the folder itself stays.
  for (const auto& entry : std::filesystem::directory_iterator(path)) std::filesystem::remove_all(entry);
}

}  // namespace kest
