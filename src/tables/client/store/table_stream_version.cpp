/*
 * Ties the version the server last named to the index of the stored files. SetVersion has to come
 * first, since both CreateMetaInfoAsync and VerifyLocalJsonAsync work with the version it leaves.
 * File work runs on a worker, and the resulting index is kept in _metaInfo, where IsEncryptFile
 * looks names up.
 */
#include "tables/client/store/table_stream_version.h"

#include "core/debug.h"
#include "core/singleton_making.h"
#include "engine/async/worker.h"
#include "engine/text/strings.h"
#include "tables/client/store/table_stream.h"
#include "tables/client/store/table_stream_meta.h"

namespace kest {

KEST_SINGLETON(KeTableStreamVersion);
namespace {

Ref<KeMetaTableJson> ReadMetaFile() {
  return Share(KeTableStreamMetaParser::Deserialize(KeTableStreamReader::Read(KeMetaTableJson::kFileName, true)));
}

Ref<KeMetaTableJson> WirteMetaFile(int version) {
  // The folder is listed before the index is written, so the new index cannot hold its own CRC.
  KeMetaTableJson meta = KeTableStreamMetaMaker::Create(version, true, KeTableStreamWriter::GetPath());
  KeTableStreamWriter::Write(KeMetaTableJson::kFileName, KeTableStreamMetaParser::Serialize(meta), true);
  return Share(std::move(meta));
}

}  // namespace

// A missing or unreadable number becomes 0, which no index passes.
void KeTableStreamVersion::SetVersion(std::string_view headVer) { _serverVersion = ParseInt(headVer).value_or(0); }

std::string KeTableStreamVersion::GetBundleInfoJson() const {
  const std::string text = KeTableStreamReader::Read(kBundleInfoFileName, false);
  return text.empty() ? "{}" : text;
}

bool KeTableStreamVersion::IsEncryptFile(std::string_view fileName) const {
  if (!_metaInfo) return false;
  const auto found = _metaInfo->JsonInfos.find(fileName);
  return found != _metaInfo->JsonInfos.end() && found->second.Encrypt;
}

Task<> KeTableStreamVersion::CreateMetaInfoAsync() {
  // The version is copied into the worker's task, so a later SetVersion does not change the index
  // being made.
  _metaInfo = co_await RunOnWorker([version = _serverVersion] { return WirteMetaFile(version); });
}

Task<bool> KeTableStreamVersion::VerifyLocalJsonAsync() {
  // The stored index is read only while none is in memory; a missing file gives an empty index,
  // not null.
  if (!_metaInfo) _metaInfo = co_await RunOnWorker(ReadMetaFile);
  // The task holds its own Ref, so the index outlives a replacement of _metaInfo.
  const std::optional<std::string> failure = co_await RunOnWorker([meta = _metaInfo, version = _serverVersion] {
    return ValidateJsonFiles(*meta, version, KeTableStreamWriter::GetPath());
  });
  if (failure) KeDebug::LogWarning(*failure);
  co_return !failure;
}

}  // namespace kest
