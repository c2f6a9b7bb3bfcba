#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

// One blocking exchange with an FTP server: log in, send the commands, then move a file or a listing, if any. Always
// binary and passive.
struct FtpRequest {
  // "ftp://host[:port]/path". A path that ends in "/" is a folder.
  std::string url;
  std::string user;
  std::string password;
  // Sent after logging in, before the transfer; the exchange fails at the first one refused.
  std::vector<std::string> commands;
  // Nothing moves: only the commands are sent.
  bool noTransfer = false;
  // A folder's names only, rather than its long listing.
  bool namesOnly = false;
  // Uploads what it gives until it gives nothing; otherwise the file or listing is downloaded to onData.
  std::function<std::size_t(char* buffer, std::size_t size)> upload;
  // Returning false stops the transfer, as a failure.
  std::function<bool(std::string_view piece)> onData;
};

struct FtpResponse {
  // The server's reply lines to the commands, without their line ends.
  std::vector<std::string> replies;
  // Empty when the exchange got to its end.
  std::string error;

  bool Failed() const { return !error.empty(); }
};

FtpResponse SendFtp(const FtpRequest& request);

}  // namespace kest
