#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "protocol/core/push_frames.h"

namespace kest::server {

// The push port, on 127.0.0.1. A connection gets the pushes of the token that it logs in with. An account holds one
// connection: a newer login of hers displaces the older, so that no one account's connections keep another's out.
class PushServer {
 public:
  // The account that the login's token is of; nothing when the login is refused.
  using LoginCheck = std::function<std::optional<std::string>(const NotiLoginReq&)>;

  // Takes a free port, but accepts nobody until started.
  PushServer();
  ~PushServer();

  void Start(LoginCheck accepts);
  void Stop();
  int Port() const { return port_; }

  // While nobody is connected with the token, a few pushes wait for it.
  void Send(const std::string& token, const KTFrame& push);
  // Whether some push has yet to reach its connection's other end.
  bool HasPushesInFlight() const;
  // The connections that are logged in.
  int ChannelCount() const;
  // All of them, logged in or not.
  int ConnectionCount() const;
  void DropConnections();

 private:
  struct Connection {
    int descriptor;
    // A connection that has not logged in by then is dropped.
    std::chrono::steady_clock::time_point loginDeadline;
    KTMsgResolver resolver;
    // Until it has logged in, it gives way to a new connection when all places are taken.
    std::string token;
    // The account that it logged in to.
    std::string holder;
    // Its login is being checked: pushes for it wait until the welcome has gone.
    bool isOpening = false;
  };

  void Serve(const LoginCheck& accepts);
  void Accept();
  // The oldest that has not logged in and whose bytes have all been read, if any.
  std::list<Connection>::iterator Evictable();
  // 0 while there is room for one more, or one may give way; else how long until one may, or -1 for never.
  int MillisecondsToRoom();
  // Drops the oldest connection that has not logged in within its grace, or says that there is none.
  bool MakeRoom();
  // Drops the connections late to log in, and gives how long until the next is due, or -1 for none.
  int DropLate();
  // False when the connection is over.
  bool Read(Connection& connection, const LoginCheck& accepts);
  // Drops the connections that its account held before it.
  void Displace(const Connection& newest);

  int listener_;
  int port_;
  std::thread thread_;
  // Only the serving thread adds and removes connections, so it reads the list without this.
  mutable std::mutex mutex_;
  std::list<Connection> connections_;
  std::map<std::string, std::string> waiting_;
};

}  // namespace kest::server
