/*
 * Turns the text of an entry meta file into the one set of server URLs and codes for this build.
 * Parse keeps the sections whose key matches the build, sorts them by Order, lays them over each
 * other with FromJson and lets Resolve evaluate the URLs. A file that holds no object, no matching
 * section or a URL expression that yields nothing ends in Fail, which throws.
 */
#include "core/config/entry_meta.h"

#include "core/config/config.h"
#include "core/system_result.h"
#include "engine/base/sort.h"
#include "engine/json/value.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "tables/blackboard/blackboard.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

constexpr char kDefaultKey[] = "Default";

[[noreturn]] void Fail(std::string log) {
  throw KeSystemResultException(KeSystemResult::New(KeSystemResultCode::EntryMeta_Exception).SetLog(std::move(log)));
}

std::string TextOf(const json::Value& value) {
  if (value.IsString()) return value.AsString();
  if (value.IsBool()) return ToString(value.AsBool());
  return value.IsNumber() && !value.IsInteger() ? ToString(value.AsDouble()) : value.ToJson();
}

void TryGetString(const json::Value& section, std::string_view key, std::string& field) {
  // A null leaves what an earlier section gave, while an empty string replaces it.
  if (!section[key].IsNull()) field = TextOf(section[key]);
}

void TryGetInt(const json::Value& section, std::string_view key, int& field) {
  // Going through text makes 12 and "12" read the same. Text that is no integer leaves the field
  // alone.
  field = ParseInt(TextOf(section[key])).value_or(field);
}

json::Object MembersOf(std::string_view text) {
  json::Value file;
  try {
    file = json::Parse(WithoutByteOrderMark(text));
  } catch (const json::ParseError&) {
    // Reported below, like any other file that holds no object.
  }
  if (!file.IsObject()) Fail("Invalid format");
  return file.Members();
}

int OrderOf(const json::Member& section) {
  // The default section sorts at -1 whatever Order it names, so sections of Order 0 and up
  // override it. With R567 at 5 and E12 at 2, the default is applied first, then E12, then R567,
  // whose fields win.
  return section.key == kDefaultKey ? -1 : KeEntryMeta().FromJson(section.value).Order;
}

bool MatchesBuild(const std::string& key) {
  const KeConfig& config = KeConfigManager::Current();
  for (const std::string& name :
       {std::string(kDefaultKey), "R" + config.Revision, "E" + config.EntryMetaVersion, "V" + config.StoreVersion}) {
    if (EqualsIgnoreCase(key, name)) return true;
  }
  // A key that starts with "$" is a condition to evaluate; one that gives no boolean counts as no
  // match.
  return key.starts_with('$') && KeTableManager::Instance().UntrustedBlackboard().GetBoolFromExpr(key).value_or(false);
}

}  // namespace

KeEntryMeta KeEntryMeta::Parse(std::string_view text) {
  json::Object sections = MembersOf(text);
  std::erase_if(sections,
                [](const json::Member& member) { return !member.value.IsObject() || !MatchesBuild(member.key); });
  if (sections.empty()) Fail("No matching key");
  // The sort is stable, so of two sections with the same Order the later one still wins.
  StableSortBy(sections, OrderOf);

  KeEntryMeta meta;
  for (const json::Member& section : sections) meta.FromJson(section.value);
  meta.Resolve();
  return meta;
}

KeEntryMeta& KeEntryMeta::FromJson(const json::Value& section) {
  TryGetInt(section, "Order", Order);
  TryGetString(section, "EntryUrl", EntryUrl);
  TryGetString(section, "AssetUrl", AssetUrl);
  TryGetInt(section, "ServerCode", ServerCode);
  TryGetInt(section, "Revision", Revision);
  TryGetString(section, "REntryUrl", REntryUrl);
  TryGetInt(section, "RServerCode", RServerCode);
  TryGetString(section, "RAssetUrl", RAssetUrl);
  return *this;
}

void KeEntryMeta::Resolve() {
  for (std::string* url : {&EntryUrl, &AssetUrl}) {
    // A URL without "$" is kept as it is, even when empty.
    if (!Contains(*url, "$")) continue;
    const std::optional<std::string> resolved =
        KeTableManager::Instance().UntrustedBlackboard().GetStringFromExpr(*url);
    if (!resolved || resolved->empty()) Fail("Invalid URL expression");
    *url = *resolved;
  }
}

bool KeEntryMeta::IsIosReview() const {
  // With Revision 500, builds 500 and 512 are under review and 499 is not. A build revision that
  // is no number compares as an empty optional, which is below every number, and gives false.
  return Revision != 0 && ParseInt(KeConfigManager::Current().Revision) >= Revision;
}

}  // namespace kest
