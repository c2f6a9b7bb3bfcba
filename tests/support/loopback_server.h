#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/http.h"

namespace kest::test {

// Accepts TCP connections on 127.0.0.1 and serves each on a thread of its own.
class TcpServer {
 public:
  class Peer {
   public:
    explicit Peer(int descriptor) : descriptor_(descriptor) {}
    // Both block. Read gives fewer bytes when the other side closes first.
    std::string Read(std::size_t count) const;
    void Write(std::string_view bytes) const;

   private:
    int descriptor_;
  };

  // The connection is closed when `serve` returns.
  explicit TcpServer(std::function<void(Peer)> serve);
  ~TcpServer();

  int Port() const { return port_; }
  int ConnectionCount() const { return accepted_; }

 private:
  int listener_;
  int port_;
  std::atomic<int> accepted_ = 0;
  std::thread acceptor_;
  std::vector<std::pair<int, std::thread>> connections_;
};

// An HTTP server that answers as it is told to, well or badly. A path without a script gets status 404.
class LoopbackServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    HttpHeaders headers;
    std::string body;

    std::optional<std::string> Header(std::string_view name) const { return FindHeader(headers, name); }
  };

  struct Reply {
    int status = 200;
    HttpHeaders headers;
    std::string body;
    // Closes the connection without a word.
    bool hangUp = false;
    // Announces the whole body, but closes after this many of its bytes.
    std::optional<std::size_t> cutAfter;
    // Stays silent until Release is called.
    bool held = false;
  };

  // Runs on a server thread, one call at a time.
  using Handler = std::function<Reply(const Request&)>;

  LoopbackServer();
  ~LoopbackServer();

  std::string Url(std::string_view path = {}) const;

  void On(const std::string& path, Reply reply) { Script(path, {std::move(reply)}); }
  // Gives the replies in turn, and the last one from then on.
  void Script(const std::string& path, std::vector<Reply> replies);
  void Handle(const std::string& path, Handler handler);
  // Lets the held replies go, now and from now on.
  void Release();

  std::vector<Request> Requests() const;
  int RequestCount(std::string_view path) const;

 private:
  void Serve(TcpServer::Peer peer);
  Reply Answer(const Request& request);

  mutable std::mutex mutex_;
  std::condition_variable releasedChanged_;
  bool released_ = false;
  std::map<std::string, Handler> handlers_;
  std::vector<Request> requests_;
  TcpServer tcp_;
};

}  // namespace kest::test
