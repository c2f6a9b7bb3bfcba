#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/host/http_limits.h"

namespace kest::server {

// cpp-httplib's routing on sockets of our own, so that no client can hold the server up: each connection has a thread
// of its own, a deadline for its request, and a share of a fixed number of places, and a body longer than the cap is
// refused with 413 however it is framed. An answer is written without blocking: it goes on for as long as its reader
// goes on taking it, however slowly, and ends once the reader has taken nothing for a while. With all places taken,
// the connection that has been slowest to do its part, sending its request or reading its answer, gives way to a new
// one once it has had its grace, so that a program holding connections, idle, trickling or never reading, cannot keep
// others out. One request to a connection. A thread whose connection has ended waits for the next one, since starting
// a thread for every request cost more than many requests take to answer.
class HttpHost : public httplib::Server {
 public:
  using BodyHandler = std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)>;

  explicit HttpHost(HttpLimits limits);
  ~HttpHost() override;

  // The body is read within the cap before the handler runs.
  void PostWithBody(const std::string& pattern, BodyHandler handler);

  // Throws IoError when the port is taken; 0 takes a free one. Gives the port.
  int Listen(const std::string& host, int port);
  // Ends every connection and waits for their threads.
  void Stop();
  int OpenConnections() const;

 private:
  struct Unfinished {
    int descriptor;
    std::chrono::steady_clock::time_point since;
    // Its thread is reading or parsing what came, rather than waiting for more.
    bool isBusy = false;
  };
  struct GivingWay {
    int descriptor;
    std::chrono::steady_clock::time_point due;
  };

  void AcceptAll();
  // Serves one connection after another, as they come, until the host stops.
  void ServeAll();
  void Serve(int descriptor);
  bool IsFull() const;
  void WaitForRoom();
  // The connection that may give way first, and when: the oldest still sending its request whose thread waits for
  // more and has read all it sent, or the answer that has waited longest for its reader. Nothing when there is none.
  std::optional<GivingWay> NextToGiveWay() const;
  // Drops the connection whose grace ran out first, or says that there is none.
  bool MakeRoom();
  // The request of the connection that this thread serves has been read whole: from now on it keeps its place while
  // it is answered.
  void Finished();
  // The thread serving this connection has begun or ceased to wait for the rest of its request, or for its reader to
  // make room for its answer.
  void AwaitsRequest(int descriptor, bool isWaiting);
  void AwaitsReader(int descriptor, bool isWaiting);

  const HttpLimits limits_;
  int listener_ = -1;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::set<int> open_;
  // Of those open, the ones whose requests are still coming, oldest first, and the ones dropped to make room, which
  // stay open until their threads end them.
  std::deque<Unfinished> unfinished_;
  std::set<int> dropped_;
  // Answers waiting for their readers, and since when.
  std::map<int, std::chrono::steady_clock::time_point> unread_;
  // A connection has ended, or the host stops.
  std::condition_variable room_;
  // Accepted and not yet taken by a thread.
  std::deque<int> waiting_;
  // Threads without a connection, counted from their start.
  int idle_ = 0;
  std::vector<std::thread> servers_;
  bool stopping_ = false;
};

}  // namespace kest::server
