#pragma once

#include <filesystem>
#include <string_view>

#include "engine/async/disposable.h"

// What kest-pack makes of resources/; docs/content.md has the layout.
namespace kest::Content {

inline constexpr std::string_view kStreamingFolder = "streaming";
inline constexpr std::string_view kServerFolder = "server";
// What only the local server reads, which no URL serves.
inline constexpr std::string_view kServerDataFolder = "server_data";
// In the streaming folder.
inline constexpr std::string_view kAppBundle = "app.ab";
inline constexpr std::string_view kBundleFolder = "ABs";
// In the server folder.
inline constexpr std::string_view kTableSyncBundle = "tables/bundle.zip";
inline constexpr std::string_view kTableSyncInfo = "tables/_bundleInfo.json";

// The folder "content" beside the running program, unless set.
std::filesystem::path Folder();
void SetFolder(std::filesystem::path folder);

// What ships with the client.
inline std::filesystem::path StreamingFolder() { return Folder() / kStreamingFolder; }
// What the asset server offers.
inline std::filesystem::path ServerFolder() { return Folder() / kServerFolder; }
inline std::filesystem::path ServerDataFolder() { return Folder() / kServerDataFolder; }

// These serve until the result is disposed, and throw IoError when nothing was packed.
// The application's own assets, needed before any other bundle is loaded: settings, scenes, the theme.
Disposable MountApp();
// Every packed asset, with no download: for tools and tests.
Disposable MountAll();

}  // namespace kest::Content
