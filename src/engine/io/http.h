#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/async/cancellation.h"
#include "engine/async/task.h"

namespace kest {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The first header of that name, in any letter case.
std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  // An http, https or file URL. A file answers with status 200, or 404 when it cannot be read.
  std::string url;
  std::string method = "GET";
  // Sent in this order. Only Host, Content-Length and Cookie are added.
  HttpHeaders headers;
  std::string body;
  // A longer answer is a network error. It does not apply to what goes to onData.
  std::size_t maxBodySize = 256 << 20;
  // For the whole exchange, in real time; 0 for none, when it is given up only after a long while without a byte.
  double timeoutSeconds = 0;

  // These run on the main loop. With onData, the body of a successful answer arrives there piece by piece and not in
  // the response; returning false stops the transfer with a network error.
  std::function<void(std::int64_t length)> onContentLength;
  std::function<bool(std::string_view piece)> onData;
};

struct HttpResponse {
  // 0 when no answer came.
  int status = 0;
  HttpHeaders headers;
  std::string body;
  // Why the exchange did not get to its end; empty when it did.
  std::string networkError;

  bool IsNetworkError() const { return !networkError.empty(); }
  bool IsHttpError() const { return !IsNetworkError() && status >= 400; }
  bool IsError() const { return IsNetworkError() || IsHttpError(); }
  // Describes either kind of error; empty when there is none.
  std::string Error() const;
  std::optional<std::string> Header(std::string_view name) const { return FindHeader(headers, name); }
};

// Follows redirects and keeps cookies in memory until the main loop shuts down. Failures are told in the response; the
// task throws only when it is cancelled or a callback throws.
Task<HttpResponse> SendHttp(HttpRequest request, CancellationToken token = {});

std::string FileUrl(const std::filesystem::path& path);

}  // namespace kest
