#pragma once

#include <chrono>
#include <cstddef>

namespace kest::server {

// What one client may take of the HTTP server.
struct HttpLimits {
  std::size_t maxBodySize = 1 << 20;
  // For the request line, the headers and the body together.
  std::chrono::milliseconds requestDeadline = std::chrono::seconds(5);
  // From the answer's first byte to its last.
  std::chrono::milliseconds answerDeadline = std::chrono::seconds(60);
  // An answer that has waited this long for its reader to make room gives up.
  std::chrono::milliseconds writeTimeout = std::chrono::seconds(5);
  int maxConnections = 64;
  // With every place taken, a connection that has not sent its whole request within this grace gives way to a new one,
  // whatever it did send. A client sends its request as it connects.
  std::chrono::milliseconds requestGrace = std::chrono::milliseconds(100);
  // The same for an answer whose reader has left it waiting this long: a client reads what it asked for as it comes.
  std::chrono::milliseconds readGrace = std::chrono::milliseconds(250);
};

}  // namespace kest::server
