#include "core/devtools/ftp.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "core/debug.h"
#include "engine/io/ftp.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr std::string_view kScheme = "ftp://";
constexpr std::string_view kTag = "FTP";
// What the server says to SIZE and MDTM.
constexpr std::string_view kFileStatus = "213 ";

// The listing as lines, each followed by a separator, split again: one empty part ends it.
std::vector<std::string> Lines(std::string_view data) {
  std::string joined;
  for (std::string line : Split(data, '\n', EmptyParts::Keep)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    joined += line + "|";
  }
  // The last line end leaves an empty part that is no line.
  if (!data.empty() && data.back() == '\n') joined.resize(joined.size() - 1);
  if (data.empty()) joined.clear();
  List<std::string> parts = Split(joined, '|');
  return {parts.begin(), parts.end()};
}

// A line end in a name would start a command of its own.
bool IsOneLine(const std::vector<std::string>& commands) {
  return std::ranges::none_of(
      commands, [](const std::string& command) { return command.find_first_of("\r\n") != std::string::npos; });
}

}  // namespace

KeFTP::KeFTP(std::string hostIP, std::string userName, std::string password)
    : host(std::move(hostIP)), user(std::move(userName)), pass(std::move(password)) {}

FtpRequest KeFTP::Request(std::string_view path) const {
  return {.url = Format("{0}/{1}", host, path), .user = user, .password = pass};
}

bool KeFTP::Fail(std::string_view operation, std::string reason) {
  lastError = std::move(reason);
  KeDebug::LogError(Format("{0} failed: {1}", operation, lastError), kTag);
  return false;
}

bool KeFTP::Finish(std::string_view operation, const FtpResponse& response) {
  if (response.Failed()) return Fail(operation, response.error);
  lastError.clear();
  return true;
}

bool KeFTP::download(std::string_view remoteFile, const std::string& localFile) {
  if (!host.starts_with(kScheme)) return Fail("download", "the host is no ftp URL");
  std::optional<std::ofstream> out;
  const auto open = [&] {
    if (!out) out.emplace(localFile, std::ios::binary | std::ios::trunc);
    return out->good();
  };
  FtpRequest request = Request(remoteFile);
  request.onData = [&](std::string_view piece) { return open() && out->write(piece.data(), piece.size()).good(); };
  const FtpResponse response = SendFtp(request);
  // An empty file sends nothing, and is created all the same.
  if (!response.Failed() && !open()) return Fail("download", "the local file cannot be written");
  return Finish("download", response);
}

bool KeFTP::upload(std::string_view remoteFile, const std::string& localFile) {
  if (!host.starts_with(kScheme)) return Fail("upload", "the host is no ftp URL");
  std::ifstream in(localFile, std::ios::binary);
  if (!in) return Fail("upload", Format("{0} cannot be read", localFile));
  FtpRequest request = Request(remoteFile);
  request.upload = [&](char* buffer, std::size_t size) {
    in.read(buffer, static_cast<std::streamsize>(std::min<std::size_t>(size, bufferSize)));
    return static_cast<std::size_t>(in.gcount());
  };
  return Finish("upload", SendFtp(request));
}

bool KeFTP::Command(std::string_view operation, std::vector<std::string> commands) {
  if (!host.starts_with(kScheme)) return Fail(operation, "the host is no ftp URL");
  if (!IsOneLine(commands)) return Fail(operation, "a name holds a line end");
  FtpRequest request = Request("");
  request.commands = std::move(commands);
  request.noTransfer = true;
  return Finish(operation, SendFtp(request));
}

bool KeFTP::deleteFile(std::string_view deleteFile) { return Command("delete", {Format("DELE {0}", deleteFile)}); }

bool KeFTP::rename(std::string_view currentFileNameAndPath, std::string_view newFileName) {
  return Command("rename", {Format("RNFR {0}", currentFileNameAndPath), Format("RNTO {0}", newFileName)});
}

bool KeFTP::createDirectory(std::string_view newDirectory) {
  return Command("createDirectory", {Format("MKD {0}", newDirectory)});
}

std::string KeFTP::Reply(std::string_view operation, std::vector<std::string> commands) {
  if (!host.starts_with(kScheme)) return Fail(operation, "the host is no ftp URL"), "";
  if (!IsOneLine(commands)) return Fail(operation, "a name holds a line end"), "";
  FtpRequest request = Request("");
  request.commands = std::move(commands);
  request.noTransfer = true;
  const FtpResponse response = SendFtp(request);
  if (!Finish(operation, response)) return "";
  for (const std::string& line : response.replies) {
    if (line.starts_with(kFileStatus)) return line.substr(kFileStatus.size());
  }
  return "";
}

std::string KeFTP::getFileCreatedDateTime(std::string_view fileName) {
  return Reply("getFileCreatedDateTime", {Format("MDTM {0}", fileName)});
}

// Servers may refuse sizes in text mode.
std::string KeFTP::getFileSize(std::string_view fileName) {
  return Reply("getFileSize", {"TYPE I", Format("SIZE {0}", fileName)});
}

std::vector<std::string> KeFTP::Listing(std::string_view operation, std::string_view directory, bool namesOnly) {
  if (!host.starts_with(kScheme)) return Fail(operation, "the host is no ftp URL"), std::vector<std::string>{""};
  std::string path(directory);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  FtpRequest request = Request(path);
  request.namesOnly = namesOnly;
  std::string data;
  request.onData = [&](std::string_view piece) {
    data += piece;
    return true;
  };
  if (!Finish(operation, SendFtp(request))) return {""};
  return Lines(data);
}

std::vector<std::string> KeFTP::directoryListSimple(std::string_view directory) {
  return Listing("directoryListSimple", directory, true);
}

std::vector<std::string> KeFTP::directoryListDetailed(std::string_view directory) {
  return Listing("directoryListDetailed", directory, false);
}

}  // namespace kest
