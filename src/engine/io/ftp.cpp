/*
 * Carries one FTP exchange through libcurl, blocking the calling thread until it ends. SendFtp
 * turns the request into options on a fresh handle and gives the callbacks one Exchange on its own
 * stack. While curl runs, reply lines gather there and file bytes pass straight between curl and
 * the request's functions. The result code then becomes the response's error text.
 */
#include "engine/io/ftp.h"

#include <curl/curl.h>

#include <memory>

namespace kest {
namespace {

constexpr long kConnectSeconds = 15;

struct Exchange {
  const FtpRequest& request;
  FtpResponse response;
  bool stoppedByReceiver = false;
};

// curl goes on only when told that the whole piece was taken, so a refusal returns 0 and the flag
// records who caused it. Without an onData the bytes count as taken and are dropped.
std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (!exchange.request.onData) return size * count;
  if (exchange.request.onData({data, size * count})) return size * count;
  exchange.stoppedByReceiver = true;
  return 0;
}

std::size_t OnUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  return static_cast<Exchange*>(user)->request.upload(buffer, size * count);
}

std::size_t OnReply(char* data, std::size_t size, std::size_t count, void* user) {
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  static_cast<Exchange*>(user)->response.replies.push_back(std::move(line));
  return size * count;
}

}  // namespace

FtpResponse SendFtp(const FtpRequest& request) {
  [[maybe_unused]] static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> commands(nullptr, curl_slist_free_all);
  for (const std::string& command : request.commands) {
    // Appending returns the head of the list, so ownership is released first; otherwise reset
    // would free the list it is being given.
    commands.reset(curl_slist_append(commands.release(), command.c_str()));
  }

  Exchange exchange{request};
  char error[CURL_ERROR_SIZE] = {};
  CURL* const handle = easy.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  // Credentials go apart from the URL, so that no message carries them.
  curl_easy_setopt(handle, CURLOPT_USERNAME, request.user.c_str());
  curl_easy_setopt(handle, CURLOPT_PASSWORD, request.password.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  // curl keeps this pointer without copying the list, which must therefore outlive the exchange.
  curl_easy_setopt(handle, CURLOPT_QUOTE, commands.get());
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnReply);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  if (request.noTransfer) curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  if (request.namesOnly) curl_easy_setopt(handle, CURLOPT_DIRLISTONLY, 1L);
  if (request.upload) {
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, OnUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &exchange);
  }

  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    // The receiver's refusal comes first, since curl would report it as a mere write error. The
    // buffer starts zeroed, so a first character in it means that curl wrote details.
    exchange.response.error = exchange.stoppedByReceiver ? "the received data could not be kept"
                              : error[0]                 ? error
                                                         : curl_easy_strerror(code);
  }
  return std::move(exchange.response);
}

}  // namespace kest
