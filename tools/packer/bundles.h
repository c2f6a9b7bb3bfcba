#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "packer/source_text.h"

namespace kest::packer {

// The values are the metas' "ldType". The application's own bundle is in no meta.
enum class Delivery { App = 0, Updatable = 1, BuiltinUpdatable = 2, Builtin = 4, OnDemand = 8 };

struct BundleContent {
  Delivery delivery = Delivery::Updatable;
  Assets assets;
};

// By name: in lower case, without ".ab".
using Bundles = std::map<std::string, BundleContent>;

// Deals the assets out by the rules of resources/bundles.txt.
Bundles SortIntoBundles(Assets assets, const std::filesystem::path& rulesFile);

// The bundle files and metas of the client and the asset server, by their path in the content folder.
Assets LayOutBundles(const Bundles& bundles, const std::string& assetVersion);

}  // namespace kest::packer
