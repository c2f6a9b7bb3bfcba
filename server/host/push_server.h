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
// With every place held by an account's connection, a newcomer still gets in to log in, and once it has, the connection
// of the account that the game has heard from least lately gives way: so other accounts' connections, however many,
// keep out no player who is playing.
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
  // The game has just heard from the account, through a request of its player.
  void Heard(const std::string& account);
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

    bool IsLoggedIn() const { return !token.empty(); }
  };

  void Serve(const LoginCheck& accepts);
  void Accept();
  // The oldest that has not logged in and whose bytes have all been read, if any.
  std::list<Connection>::iterator Evictable();
  // 0 while there is room for one more, or one may give way; else how long until one may, or -1 for never.
  int MillisecondsToRoom();
  // Drops the oldest connection that has not logged in within its grace, or, with every place logged in, lets one more
  // in; false when neither may be yet.
  bool MakeRoom();
  // Drops the connections late to log in, and gives how long until the next is due, or -1 for none.
  int DropLate();
  // False when the connection is over.
  bool Read(Connection& connection, const LoginCheck& accepts);
  // Drops the connections that its account held before it.
  void Displace(const Connection& newest);
  // With more connections logged in than there are places, the one of the account heard from least lately goes.
  void GiveWayTo(const Connection& newest);
  // Shuts it, to be dropped at the next round, since the serving thread may be going through the list.
  static void Release(Connection& connection);
  std::chrono::steady_clock::time_point HeardAt(const std::string& account) const;

  int listener_;
  int port_;
  std::thread thread_;
  // Only the serving thread adds and removes connections, so it reads the list without this.
  mutable std::mutex mutex_;
  std::list<Connection> connections_;
  std::map<std::string, std::string> waiting_;
  // When the game last heard from each account.
  std::map<std::string, std::chrono::steady_clock::time_point> heard_;
};

}  // namespace kest::server
