/*
 * Reads the build settings from a JSON asset and holds them for the whole process. Read passes
 * each member of the object to Set, which finds the field by its registered name and lets the
 * field's type parse the text. Held reads the asset on first use and keeps two copies, the
 * settings as read and those in use, so that Reset can put the first back.
 */
#include "core/config/config.h"

#include <atomic>
#include <mutex>

#include "engine/json/value.h"
#include "engine/resources/resources.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"

namespace kest {
namespace {

constexpr std::string_view kSettingsAsset = "settings.json";

std::string WithTag(const std::string& version, const std::string& tag) {
  return tag.empty() ? version : version + "-" + tag;
}

}  // namespace

KEST_REGISTER_RECORD(KeConfig) {
  // Set finds only the fields listed here; a new field left out of the list would be refused as an
  // unknown setting.
  KEST_FIELDS(DistTarget, BundleIDForAndroid, AssetBundleSourceForAndroid, Language, FallbackLanguage, EntryMetaVersion,
              AssetBundleVersion, Revision, Tag, StoreVersion, AndroidBundleVersionCode, EntryMetaUrl, GamePotEnabled,
              GamePotProjectId, PushNotificationEnabled, GameChatEnabled, GameChatProjectId, NerionEnabled,
              GoogleAdmobAppIdForAndroid, GoogleAdmobUnitIdForAndroid, EngineAdsGameIdForAndroid, TutorialOff,
              Use3rdShop, GoogleStoreAppLink, TableZipPassword, TablePassPhrase, AdReportUrl, AdReportSigningKey,
              SecurityPassPhrase, SecuritySalt, RequestTimeoutSeconds, PrepareAhead);
}

void KeConfig::Read(std::string_view json) {
  const json::Value settings = json::Parse(json);
  if (!settings.IsObject()) throw std::invalid_argument("the settings must be a JSON object");
  // Strings go in without their quotes and other values as JSON text, so 30 arrives as "30" and
  // true as "true". If one member throws, those before it stay set.
  for (const auto& [key, value] : settings.Members()) Set(key, value.IsString() ? value.AsString() : value.ToJson());
}

void KeConfig::Set(std::string_view key, std::string_view value) {
  const FieldInfo* field = TypeInfo::Find(typeid(KeConfig))->FindField(key);
  if (!field) throw std::invalid_argument(Format("there is no setting \"{0}\"", key));
  try {
    field->type->parse(value, field->locate(this));
  } catch (const std::invalid_argument&) {
    // The parser's own message is dropped, since it could quote the value of a secret field.
    throw std::invalid_argument(Format("the setting \"{0}\" has a bad value", key));
  }
}

std::string KeConfig::GetVersion() const { return StoreVersion + "." + Revision; }

std::string KeConfig::GetVersionWithTag() const { return WithTag(GetVersion(), Tag); }

std::string KeConfig::GetInternalVersion() const {
  // Versions 12, 34 and 567 with the tag "beta" give "E12.A34.R567-beta"; with no tag the hyphen
  // goes too.
  return WithTag(Format("E{0}.A{1}.R{2}", EntryMetaVersion, AssetBundleVersion, Revision), Tag);
}

std::string KeConfig::GetEntryMetaUrl() const {
  // Trailing slashes are cut first, so "base//" gives "base/E-Android.json". With nothing but
  // slashes find_last_not_of returns npos, and npos + 1 wraps to 0, which leaves an empty base.
  return Format("{0}/E-{1}.json", EntryMetaUrl.substr(0, EntryMetaUrl.find_last_not_of('/') + 1), "Android");
}

std::string KeConfig::GetAssetBundleMetaFilename() const {
  return GetAssetBundleMetaFilename(std::stoi(AssetBundleVersion));
}

// Pads to four digits: 42 gives "A0042.json".
std::string KeConfig::GetAssetBundleMetaFilename(int version) { return Format("A{0:0000}.json", version); }

namespace {

// The settings as first read from a file, and as they are now.
struct Settings {
  KeConfig first;
  KeConfig current;
  bool fromFile = false;
};

std::atomic<bool> isRead = false;
// A use that found no settings file, as a unit test's with nothing mounted, must not decide them for the games after
// it: after a reset the next use reads again.
std::atomic<bool> readAgain = false;
std::mutex reading;

Settings ReadSettings() {
  Settings settings;
  const std::optional<std::string> text = Resources::Read(kSettingsAsset);
  // Without the asset the defaults from the struct stand.
  if (text) settings.first.Read(*text);
  settings.current = settings.first;
  settings.fromFile = text.has_value();
  return settings;
}

Settings& Held() {
  [[clang::no_destroy]] static Settings settings = [] {
    Settings read = ReadSettings();
    // Set only after the read succeeded. If it throws, the static stays uninitialised and the next
    // use tries again.
    isRead = true;
    return read;
  }();
  if (readAgain.load(std::memory_order_acquire)) {
    const std::lock_guard lock(reading);
    // Two threads can both see the flag before either holds the lock; the second check lets only
    // the first read again.
    if (readAgain.load(std::memory_order_relaxed)) {
      settings = ReadSettings();
      readAgain.store(false, std::memory_order_release);
    }
  }
  return settings;
}

}  // namespace

KeConfig& KeConfigManager::Current() { return Held().current; }

// Before any use there is nothing to undo, and reading now could find other resources than the first use will.
void KeConfigManager::Reset() {
  if (!isRead) return;
  Settings& held = Held();
  // Assigned in place, so references from Current() stay valid and see the restored values.
  held.current = held.first;
  if (!held.fromFile) readAgain.store(true, std::memory_order_release);
}

}  // namespace kest
