#pragma once

#include <chrono>
#include <cstddef>

namespace kest::server {

// What one client may take of the HTTP server.
struct HttpLimits {
  std::size_t maxBodySize = 1 << 20;
  // For the request line, the headers and the body together.
  std::chrono::milliseconds requestDeadline = std::chrono::seconds(5);
  // An answer whose reader has taken none of it for this long gives up. However slowly a reader takes it, an answer
  // that it goes on taking has no deadline.
  std::chrono::milliseconds stallTimeout = std::chrono::seconds(5);
  // What the system may hold of an answer on its way, in bytes; 0 leaves it to the system, which grows it to
  // megabytes.
  int sendBuffer = 0;
  int maxConnections = 64;
  // With every place taken, a connection that has not sent its whole request within this grace gives way to a new one,
  // whatever it did send. A client sends its request as it connects.
  std::chrono::milliseconds requestGrace = std::chrono::milliseconds(100);
  // The same for an answer whose reader has left it waiting this long: a client reads what it asked for as it comes.
  std::chrono::milliseconds readGrace = std::chrono::milliseconds(250);
};

}  // namespace kest::server
