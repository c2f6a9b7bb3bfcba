/*
 * Gathers everything made from the resources in one map by path, deals it out to web files and
 * bundles, and brings the content folder into line with the result. Figures come after the
 * templates, which hold their rigs, and before the art is composed, since they add sprites to it.
 * Add refuses a path that is already taken, so two sources cannot silently replace each other. The
 * content folder is touched only in Publish, at the very end, so that an earlier failure leaves it
 * as it was.
 */
#include "packer/packer.h"

#include <pugixml.hpp>
#include <set>

#include "engine/io/files.h"
#include "engine/json/value.h"
#include "engine/resources/content.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "packer/art.h"
#include "packer/atlas.h"
#include "packer/bundles.h"
#include "packer/figures.h"
#include "packer/sounds.h"
#include "packer/tables.h"
#include "packer/videos.h"

namespace kest::packer {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTemplateExtension = ".prefab";
constexpr const char* kRulesFile = "bundles.txt";
constexpr const char* kSettingsFile = "settings.json";

void Add(Assets& assets, Assets more, const std::string& folder = {}) {
  for (auto& [path, bytes] : more) {
    // When the path is taken, try_emplace leaves the first asset as it is.
    if (!assets.try_emplace(folder + path, std::move(bytes)).second) throw PackError(folder + path, "is made twice");
  }
}

// Parses XML only to find errors now, with their place in the source; the text is passed on
// unchanged.
std::string ReadChecked(const fs::path& file) {
  std::string text = ReadFile(file);
  if (file.extension() != ".xml") return text;
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_string(text.c_str());
  if (!result) throw PackError(PlaceOf(file, text, result.offset), result.description());
  return text;
}

Assets ReadTemplates(const fs::path& folder) {
  Assets templates;
  // Covers the whole folder with its subfolders, so "a/Row.xml" and "b/Row.xml" clash although
  // their paths differ. Each call has its own map.
  std::map<std::string, fs::path> byName;
  for (const auto& file : FilesBelow(folder)) {
    const auto [first, isNew] = byName.try_emplace(file.filename(), file);
    if (!isNew) throw PackError(file.string(), "pools could not tell it from " + first->second.string());
    fs::path path = file.lexically_relative(folder);
    // "Hero.rig.xml" says itself what kind of asset it is.
    if (path.extension() == ".xml") path.replace_extension(path.stem().has_extension() ? "" : kTemplateExtension);
    templates[path] = ReadChecked(file);
  }
  return templates;
}

// Whatever the packer has no other use for keeps its path.
Assets ReadPlainFiles(const fs::path& resources) {
  // A new folder with a use of its own must be added here, or its files are also packed as plain
  // ones.
  static const std::set<std::string> kUsedOtherwise = {"art",     "figures", "scenes",    "server", "sounds",
                                                       "strings", "tables",  "templates", "videos", kRulesFile};
  Assets assets;
  for (const auto& entry : fs::directory_iterator(resources)) {
    const std::string name = entry.path().filename();
    if (kUsedOtherwise.contains(name) || name.starts_with('.')) continue;
    if (entry.is_regular_file()) assets[name] = ReadChecked(entry);
    for (const auto& file : FilesBelow(entry)) assets[file.lexically_relative(resources)] = ReadChecked(file);
  }
  return assets;
}

// What only the local server reads: in no bundle, and out of the asset server's reach.
Assets ReadServerFiles(const fs::path& folder) {
  Assets files;
  for (const auto& file : FilesBelow(folder)) files[file.lexically_relative(folder)] = ReadChecked(file);
  return files;
}

// Parse errors are reported at their place in the settings, and an empty text is refused, so
// callers get a value they can use.
std::string Setting(const fs::path& resources, const std::string& key) {
  const fs::path file = resources / kSettingsFile;
  const std::string text = ReadFile(file);
  try {
    const std::string value = json::Parse(text)[key].AsString();
    if (value.empty()) throw PackError(file.string(), "needs the text \"" + key + "\"");
    return value;
  } catch (const json::ParseError& error) {
    throw PackError(PlaceOf(file, text, error.Offset()), error.what());
  }
}

// These are served one by one, and are in no bundle.
Assets TakeWebFiles(Assets& assets) {
  Assets web;
  for (auto each = assets.begin(); each != assets.end();) {
    // Steps on before extracting, because extraction invalidates the iterator to the extracted
    // element. Moving the node also avoids copying the bytes.
    const auto asset = each++;
    if (asset->first.starts_with("Web/")) web.insert(assets.extract(asset));
  }
  return web;
}

void Publish(const Assets& files, const fs::path& content) {
  for (const auto& [path, bytes] : files) {
    // Files that already have the right bytes are not written again, so their modification times
    // stay.
    if (TryReadFile(content / path) != bytes) WriteFile(content / path, bytes);
  }
  // Leftovers of earlier runs are removed from these folders only; anything elsewhere in the
  // content folder stays.
  for (const auto folder : {Content::kStreamingFolder, Content::kServerFolder, Content::kServerDataFolder}) {
    for (const auto& file : ListFilesRecursively(content / folder)) {
      if (!files.contains(file.lexically_relative(content))) fs::remove(file);
    }
  }
}

}  // namespace

void Pack(const fs::path& resources, const fs::path& content, Cache& cache) {
  Art art(resources / "art");
  const Sounds sounds(resources / "sounds");
  const Tables tables = ReadTables(resources, cache);

  Assets assets = ReadPlainFiles(resources);
  Add(assets, ReadTemplates(resources / "templates"));
  Add(assets, ReadTemplates(resources / "scenes"), "Scenes/");
  Add(assets, tables.served, "Table/");
  Add(assets, tables.builtin, "Builtin/Table/");
  // Looks for the rigs among the assets gathered so far, so the templates must have been added by
  // now.
  Add(assets, PackFigures(resources / "figures", assets, art, cache));
  // Has to wait for the figures, whose cut-outs and portraits are added to the same art.
  art.ComposeAll();
  Add(assets, PackArt(art, cache));
  Add(assets, sounds.Pack(cache));
  Add(assets, PackVideos(resources / "videos", art, sounds, cache));

  // Taken out before the bundles are sorted, or the web files would be dealt into them.
  Assets web = TakeWebFiles(assets);
  Assets files = LayOutBundles(SortIntoBundles(std::move(assets), resources / kRulesFile),
                               Setting(resources, "AssetBundleVersion"));
  Add(files, std::move(web), Format("{0}/", Content::kServerFolder));
  Add(files, ReadServerFiles(resources / "server"), Format("{0}/", Content::kServerDataFolder));
  // The served tables go into the bundles as well as into this separate sync bundle.
  SyncBundle sync = MakeSyncBundle(tables.served, Setting(resources, "TableZipPassword"));
  files[fs::path(Content::kServerFolder) / Content::kTableSyncInfo] = std::move(sync.info);
  files[fs::path(Content::kServerFolder) / Content::kTableSyncBundle] = std::move(sync.zip);
  // Gets the complete set of files, because whatever is not in it is deleted from the published
  // folders.
  Publish(files, content);
}

}  // namespace kest::packer
