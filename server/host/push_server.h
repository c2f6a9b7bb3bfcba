#pragma once

#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "protocol/core/push_frames.h"

namespace kest::server {

// The push port, on 127.0.0.1. A connection gets the pushes of the token that it logs in with.
class PushServer {
 public:
  using LoginCheck = std::function<bool(const NotiLoginReq&)>;

  // Takes a free port, but accepts nobody until started.
  PushServer();
  ~PushServer();

  void Start(LoginCheck accepts);
  void Stop();
  int Port() const { return port_; }

  // While nobody is connected with the token, a few pushes wait for it.
  void Send(const std::string& token, const KTFrame& push);
  // The connections that are logged in.
  int ChannelCount() const;
  void DropConnections();

 private:
  struct Connection {
    int descriptor;
    KTMsgResolver resolver;
    std::string token;
  };

  void Serve(const LoginCheck& accepts);
  void Accept();
  // False when the connection is over.
  bool Read(Connection& connection, const LoginCheck& accepts);

  int listener_;
  int port_;
  std::thread thread_;
  // Only the serving thread adds and removes connections, so it reads the list without this.
  mutable std::mutex mutex_;
  std::list<Connection> connections_;
  std::map<std::string, std::string> waiting_;
};

}  // namespace kest::server
