/*
 * Brings the game up in a fixed order: assets, configuration, shared hooks, then the first scene.
 * The text lookup and scene builder are in place before that scene is requested.
 */
#include "app/boot.h"

#include "app/push_handlers.h"
#include "core/config/config.h"
#include "engine/io/files.h"
#include "engine/resources/content.h"
#include "engine/scene/scenes.h"
#include "engine/templates/template.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr const char* kFirstScene = "Title";

void ApplySetting(std::string_view setting) {
  // Splits at the first equals sign, so "A=b=c" sets A to "b=c".
  const std::size_t equals = setting.find('=');
  if (equals == setting.npos) throw std::invalid_argument("a setting is written Key=Value");
  KeConfigManager::Current().Set(setting.substr(0, equals), setting.substr(equals + 1));
}

}  // namespace

Disposable BootGame(std::span<const std::string> settings, const std::filesystem::path& config) {
  const Disposable assets = Content::MountApp();
  if (!config.empty()) KeConfigManager::Current().Read(ReadTextFile(config));
  // Applied after the config file, so they override its values.
  for (const std::string& setting : settings) ApplySetting(setting);
  SetTextLookup([](int id) { return GetString(id); });
  RegisterPushHandlers();
  Scenes::SetBuilder(&BuildScene);
  Scenes::Load(kFirstScene);
  return assets;
}

}  // namespace kest
