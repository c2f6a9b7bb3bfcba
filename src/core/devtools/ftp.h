#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kest {

struct FtpRequest;
struct FtpResponse;

// A blocking FTP client for one account on one server. Each operation makes its own connection. A failure is logged
// with its reason, kept in LastError and told by the result: false, or an empty text or listing.
class KeFTP {
 public:
  // The host is "ftp://address[:port]", without a trailing slash; paths are taken from there.
  KeFTP(std::string hostIP, std::string userName, std::string password);

  // Creates or replaces the local file, but only once the server sends it.
  bool download(std::string_view remoteFile, const std::string& localFile);
  bool upload(std::string_view remoteFile, const std::string& localFile);
  // The name delete is the language's.
  bool deleteFile(std::string_view deleteFile);
  bool rename(std::string_view currentFileNameAndPath, std::string_view newFileName);
  bool createDirectory(std::string_view newDirectory);

  // The server's own text: a time as yyyyMMddHHmmss, a size in bytes.
  std::string getFileCreatedDateTime(std::string_view fileName);
  std::string getFileSize(std::string_view fileName);
  // Each line, then one empty text; after a failure only that.
  std::vector<std::string> directoryListSimple(std::string_view directory);
  std::vector<std::string> directoryListDetailed(std::string_view directory);

  const std::string& LastError() const { return lastError; }

  static constexpr int bufferSize = 2048;

 private:
  FtpRequest Request(std::string_view path) const;
  // Logs a failure; the operation's name goes with it.
  bool Finish(std::string_view operation, const FtpResponse& response);
  bool Fail(std::string_view operation, std::string reason);
  bool Command(std::string_view operation, std::vector<std::string> commands);
  std::string Reply(std::string_view operation, std::vector<std::string> commands);
  std::vector<std::string> Listing(std::string_view operation, std::string_view directory, bool namesOnly);

  std::string host;
  std::string user;
  std::string pass;
  std::string lastError;
};

}  // namespace kest
