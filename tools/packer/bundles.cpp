/*
 * Sorts packed assets into bundles by a file of rules, and lays the bundles out as the files to
 * ship and to serve. SortIntoBundles comes first and gives each asset to one bundle, and each
 * bundle one way of delivery. LayOutBundles then zips each bundle, and its delivery decides the
 * folders it is copied to and the metas that list it. The metas are written last, from the entries
 * gathered on the way.
 */
#include "packer/bundles.h"

#include <fmt/format.h>
#include <fnmatch.h>

#include <algorithm>

#include "engine/io/crypto.h"
#include "engine/io/zip.h"
#include "engine/resources/content.h"
#include "engine/text/strings.h"
#include "packer/cache.h"

namespace kest::packer {
namespace {

constexpr std::string_view kPlatform = "Android";
// The metas' "Path": the folder of the bundles, below the metas' own.
constexpr std::string_view kBuildFolder = "Bundles";

struct Rule {
  Line line;
  Delivery delivery;

  bool Matches(const std::string& path) const {
    return std::any_of(line.words.begin() + 2, line.words.end(),
                       [&](const std::string& pattern) { return fnmatch(pattern.c_str(), path.c_str(), 0) == 0; });
  }

  std::string BundleOf(const std::string& path) const {
    // A rule for "*" names the bundle after the start of the path, up to the first slash or dot:
    // "Icons/coin.png" goes into "icons".
    const std::string name = ToLower(line.words[0] == "*" ? path.substr(0, path.find_first_of("/.")) : line.words[0]);
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") != name.npos) {
      line.Fail("'" + name + "' cannot name a bundle");
    }
    return name;
  }
};

Rule ParseRule(const Line& line) {
  static const std::map<std::string, Delivery> kDeliveries = {{"app", Delivery::App},
                                                              {"builtin", Delivery::Builtin},
                                                              {"builtin-updatable", Delivery::BuiltinUpdatable},
                                                              {"updatable", Delivery::Updatable},
                                                              {"on-demand", Delivery::OnDemand}};
  if (line.words.size() < 3 || !kDeliveries.contains(line.words[1])) {
    line.Fail("expected a bundle, how it is delivered, and patterns");
  }
  // Either both words are "app" or neither is.
  if ((line.words[0] == "app") != (line.words[1] == "app")) line.Fail("only the bundle 'app' is delivered as 'app'");
  return {line, kDeliveries.at(line.words[1])};
}

// Stored, not compressed: most of the bytes are pictures, and both packing and loading stay quick.
std::string Zip(const Assets& assets) {
  ZipWriter zip;
  for (const auto& [path, bytes] : assets) zip.Add(path, bytes, false);
  return zip.Finish();
}

struct MetaEntry {
  Delivery delivery;
  std::string json;
};

MetaEntry Describe(const std::string& name, Delivery delivery, const std::string& file) {
  // Clients compare the checksum with its bytes in reverse order.
  const std::uint32_t crc = ReverseBytes(Crc32(file));
  // The hash, checksum and size are those of the finished zip, so the file must be written out
  // just as it was described. The delivery goes in as its number, so renumbering the enum changes
  // the metas.
  return {delivery, fmt::format(R"(  "{}": {{"ldType": {}, "hash": "{}", "crc": {}, "size": {}}})", name,
                                static_cast<int>(delivery), ContentHash(file), crc, file.size())};
}

std::string Meta(const std::vector<MetaEntry>& entries, std::initializer_list<Delivery> listed) {
  std::vector<std::string> lines;
  for (const MetaEntry& entry : entries) {
    if (std::find(listed.begin(), listed.end(), entry.delivery) != listed.end()) lines.push_back(entry.json);
  }
  const std::string bundles = Join(lines, ",\n");
  constexpr std::uint32_t kBuildNumbers = 9999;
  // The build number is worked out from the listed entries and lies between 1 and 9999. The same
  // entries give the same number again, but different ones can share a number, so it does not
  // prove that two metas are equal.
  return fmt::format("{{\"MetaVersion\": \"2\", \"Path\": \"{}\", \"BuildNo\": {}, \"AssetBundles\": {{\n{}\n}}}}\n",
                     kBuildFolder, Crc32(bundles) % kBuildNumbers + 1, bundles);
}

}  // namespace

Bundles SortIntoBundles(Assets assets, const std::filesystem::path& rulesFile) {
  std::vector<Rule> rules;
  for (const Line& line : ReadLines(rulesFile)) rules.push_back(ParseRule(line));

  Bundles bundles;
  for (auto& [path, bytes] : assets) {
    // The first rule that matches wins, so narrow patterns must stand above broad ones in the
    // file.
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.Matches(path); });
    if (rule == rules.end()) throw PackError(rulesFile.string(), "no rule takes " + path);
    const auto& [entry, isNew] = bundles.try_emplace(rule->BundleOf(path), BundleContent{rule->delivery});
    // Several rules may fill one bundle if they agree on its delivery, which the first asset to
    // arrive has set.
    if (entry->second.delivery != rule->delivery) {
      rule->line.Fail(path + " goes into '" + entry->first + "', which another rule delivers differently");
    }
    entry->second.assets[path] = std::move(bytes);
  }
  return bundles;
}

Assets LayOutBundles(const Bundles& bundles, const std::string& assetVersion) {
  using enum Delivery;
  const std::string shipped = fmt::format("{}/{}/", Content::kStreamingFolder, Content::kBundleFolder);
  const std::string platform = fmt::format("{}/{}/", Content::kServerFolder, kPlatform);
  const std::string root = platform + "A" + assetVersion + "/";

  Assets files;
  std::vector<MetaEntry> entries;
  for (const auto& [name, bundle] : bundles) {
    const std::string zip = Zip(bundle.assets);
    // The app bundle has a fixed file of its own and skips the rest, so no meta lists it.
    if (bundle.delivery == App) {
      files[fmt::format("{}/{}", Content::kStreamingFolder, Content::kAppBundle)] = zip;
      continue;
    }
    entries.push_back(Describe(name, bundle.delivery, zip));
    // All are shipped, for the build setting that downloads nothing; a build that downloads reads only the built-in.
    files[shipped + name + ".ab"] = zip;
    // On-demand bundles are served from a folder beside the versioned ones, though their meta lies
    // in the version's folder. Built-in ones are not served at all, and the other two kinds go
    // below the version.
    if (bundle.delivery == OnDemand) {
      files[platform + "Ondemand/" + name + ".ab"] = zip;
    } else if (bundle.delivery != Builtin) {
      files[fmt::format("{}{}/{}.ab", root, kBuildFolder, name)] = zip;
    }
  }
  // The first meta lists what was put into the shipped folder, the second just the two built-in
  // kinds. The served metas leave out Builtin, as it has no served file.
  files[shipped + "Meta.json"] = Meta(entries, {Updatable, BuiltinUpdatable, Builtin, OnDemand});
  files[shipped + "Meta.Builtin.json"] = Meta(entries, {BuiltinUpdatable, Builtin});
  files[root + "Meta.json"] = Meta(entries, {Updatable, BuiltinUpdatable});
  files[root + "Meta.Ondemand.json"] = Meta(entries, {OnDemand});
  return files;
}

}  // namespace kest::packer
