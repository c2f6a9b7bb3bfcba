// The real server in a process of its own, and players that reach it as the game does, over loopback HTTP, for the
// benches that measure what a player meets.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace kest::bench {

// kest-server, beside this program, on a free port and the folder given; stopped as this goes.
class ServerProcess {
 public:
  // With `files`, under that limit of open files, soft and hard alike, as `ulimit -n` sets it.
  explicit ServerProcess(const std::filesystem::path& dataFolder, rlim_t files = 0);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;

  int Port() const { return port_; }
  // The CPU that the server has spent so far, its threads together.
  double CpuSeconds() const;
  // The most it has held, and what it holds now.
  double PeakMegabytes() const;
  double ResidentMegabytes() const;
  // The files that it holds open now.
  int OpenFiles() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// One player's requests, each on a connection of its own, with her session's cookie.
class HttpPlayer {
 public:
  explicit HttpPlayer(int port, std::string session = {}) : port_(port), session_(std::move(session)) {}

  // Whether the API answered with success.
  bool Post(std::string_view request, std::string_view body);
  // A new account's platform login, registration and user login.
  bool LogInAnew(std::string_view player);
  // The store's word of an order, on her session: what the server answered.
  int Settle(std::string_view orderId, std::string_view productId, int rowId);
  // The status of the last answer; 0 when the connection ended without one.
  int LastStatus() const { return lastStatus_; }

 private:
  std::string Exchange(const std::string& path, std::string_view body);

  int port_;
  std::string session_;
  int lastStatus_ = 0;
};

}  // namespace kest::bench
