#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/enum.h"
#include "tables/game_language.h"

namespace kest {

enum class DistributionTarget {
  None = 0,
  Dev = 10,
  QA = 20,
  Live = 30,
  NerionAosQA = 40,
  NerionAosProd = 50,
  NerionAosMC = 60,
  NerionIosQA = 70,
  NerionIosDis = 80
};
KEST_ENUM(DistributionTarget, None, Dev, QA, Live, NerionAosQA, NerionAosProd, NerionAosMC, NerionIosQA, NerionIosDis);

enum class AssetBundleSource {
  None,
  StreamingAssets,  // every bundle ships with the client
  Mixed,            // most are downloaded
};
KEST_ENUM(AssetBundleSource, None, StreamingAssets, Mixed);

// The build settings; see resources/settings.json. To servers this is the Android build.
struct KeConfig {
  // Takes the settings that the text names. Both throw on an unknown name or a bad value, which they never quote.
  void Read(std::string_view json);
  void Set(std::string_view key, std::string_view value);

  bool UseNerion() const { return NerionEnabled; }
  bool UseGamePot() const { return GamePotEnabled; }
  AssetBundleSource AssetBundleSrc() const { return AssetBundleSourceForAndroid; }
  bool UseAssetBundle() const { return AssetBundleSrc() != AssetBundleSource::None; }

  std::string GetVersion() const;
  std::string GetVersionWithTag() const;
  std::string GetInternalVersion() const;
  std::string GetEntryMetaUrl() const;
  std::string GetAssetBundleMetaFilename() const;
  static std::string GetAssetBundleMetaFilename(int version);

  DistributionTarget DistTarget = DistributionTarget::None;
  std::string BundleIDForAndroid;
  AssetBundleSource AssetBundleSourceForAndroid = AssetBundleSource::Mixed;
  GameLanguage Language = GameLanguage::System;
  GameLanguage FallbackLanguage = GameLanguage::English;
  std::string EntryMetaVersion;
  std::string AssetBundleVersion;
  std::string Revision;
  std::string Tag;
  std::string StoreVersion;
  std::string AndroidBundleVersionCode;
  std::string EntryMetaUrl;
  bool GamePotEnabled = false;
  std::string GamePotProjectId;
  bool PushNotificationEnabled = false;
  bool GameChatEnabled = false;
  std::string GameChatProjectId;
  bool NerionEnabled = false;
  std::string GoogleAdmobAppIdForAndroid;
  std::string GoogleAdmobUnitIdForAndroid;
  std::string EngineAdsGameIdForAndroid;
  bool TutorialOff = false;
  bool Use3rdShop = false;
  std::string GoogleStoreAppLink;
  // Where watched adverts are reported; when empty, to the host of the entry meta.
  std::string AdReportUrl;
  // After this long without an answer, a request to the game server is given up and sent again.
  double RequestTimeoutSeconds = 30;
  // While the title waits, the windows' templates are parsed and the glyphs of every text drawn, so that no window
  // waits for them later. A test process opens a few windows, and is spared that.
  bool PrepareAhead = true;

  // Secrets: never log these.
  std::string TableZipPassword;
  std::string TablePassPhrase;
  std::string AdReportSigningKey;
  // The developer tools' cipher: a pass phrase, and a salt of 8 bytes in hexadecimal.
  std::string SecurityPassPhrase = "8f0e3c61d9a7b2e4f1c05d38e6a9b470";
  std::string SecuritySalt = "3a9c51e07f2d84b6";
};

namespace KeConfigManager {

// Read from "settings.json" on first use. A command line or a test may change it before the game starts.
KeConfig& Current();
// Puts back the settings as first read from a file: a test process runs many games in turn. Settings used with no file
// to read are read again at the next use.
void Reset();

}  // namespace KeConfigManager
}  // namespace kest
