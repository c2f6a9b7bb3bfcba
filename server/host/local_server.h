#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/io/folder_lock.h"
#include "server/host/game.h"
#include "server/host/http_limits.h"
#include "server/host/push_server.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace kest::server {

class HttpHost;

struct ServerOptions {
  // 0 takes a free one.
  int port = 0;
  std::filesystem::path dataFolder;
  bool demo = false;
  // Off where the caller runs the clock itself and calls game.Tick() as its seconds go by.
  bool ticksOnItsOwn = true;
  HttpLimits httpLimits;
};

// The game, asset and push servers on 127.0.0.1. They serve the packed content, on threads of their own, for as long
// as this lives.
class LocalServer {
  // First, so that nothing reads or writes the accounts of a server that is already running.
  FolderLock lock_;

 public:
  // Throws IoError when nothing was packed or the port is taken, FolderInUse when another server keeps this data.
  explicit LocalServer(const ServerOptions& options);
  ~LocalServer();

  // The client's EntryMetaUrl setting.
  const std::string& Url() const { return url_; }
  // Where the API is, as the entry meta says.
  std::string EntryUrl() const;

  PushServer channel;
  Game game;

 private:
  void Route();
  void ServeEntryMeta(httplib::Response& response) const;
  void ServeApi(const httplib::Request& request, const std::string& body, httplib::Response& response);
  void SettlePurchase(const httplib::Request& request, const std::string& body, httplib::Response& response);
  void HearChat(const httplib::Request& request, const std::string& body, httplib::Response& response);

  std::string url_;
  std::unique_ptr<HttpHost> http_;
  // Ticks the game once a second until the server stops.
  std::jthread clock_;
  std::mutex clockMutex_;
  std::condition_variable_any clockWait_;
};

}  // namespace kest::server
