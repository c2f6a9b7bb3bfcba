#pragma once

#include <chrono>
#include <cstddef>

namespace kest::server {

// What one client may take of the HTTP server.
struct HttpLimits {
  std::size_t maxBodySize = 1 << 20;
  // For the request line, the headers and the body together.
  std::chrono::milliseconds requestDeadline = std::chrono::seconds(5);
  std::chrono::milliseconds writeTimeout = std::chrono::seconds(5);
  int maxConnections = 64;
};

}  // namespace kest::server
