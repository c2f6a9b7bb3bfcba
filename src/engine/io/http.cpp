/*
 * Runs HTTP and file exchanges on one background thread with curl's multi interface and hands
 * their results to the main loop. SendHttp makes a Receiver, which its Exchange owns, and queues a
 * Transfer that refers to it weakly. On the network thread curl's callbacks fill the Transfer's
 * response and post calls that lock the Receiver and complete its task. Once the Receiver is gone,
 * the posted calls do nothing and the thread removes the transfer.
 */
#include "engine/io/http.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/async/main_loop.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
// Without a time-out of its own, an exchange is given up when nothing has moved for this long.
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 10;
constexpr long kBufferSize = 256 << 10;

// The main thread's end of an exchange. The network thread reaches it only through posted calls.
struct Receiver {
  std::function<void(std::int64_t)> onContentLength;
  std::function<bool(std::string_view)> onData;
  CompletionSource<HttpResponse> done;
};

bool IsLoopback(std::string_view url) {
  return url.starts_with("http://127.0.0.1:") || url.starts_with("http://localhost:");
}

// The network thread's end of an exchange.
class Transfer {
 public:
  // Runs on the caller's thread, before the network thread knows the transfer. curl is given the
  // address of this object, so it must stay where it was made; it is handed on by unique_ptr.
  Transfer(const HttpRequest& request, std::weak_ptr<Receiver> receiver)
      : receiver_(std::move(receiver)),
        maxBodySize_(request.maxBodySize),
        streamed_(request.onData != nullptr),
        isFile_(request.url.starts_with("file:")) {
    Set(CURLOPT_URL, Replace(request.url, " ", "%20").c_str());
    Set(CURLOPT_PROTOCOLS_STR, isFile_ ? "file" : "http,https");
    // A file is read only when the request itself names one; no redirect can lead to it.
    Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Set(CURLOPT_FOLLOWLOCATION, 1L);
    Set(CURLOPT_MAXREDIRS, kMaxRedirects);
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    // 1.5 seconds becomes 1500; curl takes 0 as no limit. The stall limit below holds in either
    // case.
    Set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
    Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    Set(CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    Set(CURLOPT_BUFFERSIZE, kBufferSize);
    Set(CURLOPT_COOKIEFILE, "");
    Set(CURLOPT_ERRORBUFFER, error_);
    Set(CURLOPT_HEADERFUNCTION, &Forward<&Transfer::OnHeaderLine>);
    Set(CURLOPT_HEADERDATA, this);
    Set(CURLOPT_WRITEFUNCTION, &Forward<&Transfer::OnBodyPiece>);
    Set(CURLOPT_WRITEDATA, this);
    if (IsLoopback(request.url)) Set(CURLOPT_PROXY, "");
    SetMethodAndBody(request);
    SetHeaders(request.headers);
  }

  CURL* Easy() const { return easy_.get(); }
  bool IsAbandoned() const { return receiver_.expired(); }

  void Finish(CURLcode code) {
    response_.status = Status();
    if (code == CURLE_FILE_COULDNT_READ_FILE) {
      response_.status = 404;
    } else if (code != CURLE_OK && !response_.IsNetworkError()) {
      // An error that is already set stays: when OnBodyPiece refuses an answer as too long, curl
      // sees only a failed write and would hide the reason.
      response_.networkError = error_[0] ? error_ : curl_easy_strerror(code);
    }
    Post([response = std::move(response_)](Receiver& receiver) mutable {
      receiver.done.SetResult(std::move(response));
    });
  }

 private:
  // curl_easy_setopt is variadic and converts nothing, so a number must already have the type curl
  // reads, hence the long constants. Taking the value by copy also turns an array such as error_
  // into a pointer.
  template <class Value>
  void Set(CURLoption option, Value value) {
    curl_easy_setopt(easy_.get(), option, value);
  }

  // Makes a plain function for curl out of a member function. curl's size argument is always 1, so
  // count is the length; returning 0 instead of it aborts the transfer.
  template <bool (Transfer::*Handle)(std::string_view)>
  static std::size_t Forward(char* bytes, std::size_t, std::size_t count, void* self) {
    return (static_cast<Transfer*>(self)->*Handle)({bytes, count}) ? count : 0;
  }

  void SetMethodAndBody(const HttpRequest& request) {
    if (request.method == "GET") return;
    if (request.method == "HEAD") return Set(CURLOPT_NOBODY, 1L);
    // The size must be set before the body: curl copies that many bytes at the next call, and
    // would otherwise stop at the first zero byte.
    Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    Set(CURLOPT_COPYPOSTFIELDS, request.body.data());
    // Changes just the verb: a PUT is sent as a POST would be, body included.
    if (request.method != "POST") Set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  void SetHeaders(const HttpHeaders& headers) {
    const auto add = [&](const std::string& line) {
      headers_.reset(curl_slist_append(headers_.release(), line.c_str()));
    };
    // To curl, "Name;" is an empty header and "Name:" takes away one of its own.
    for (const auto& [name, value] : headers) add(value.empty() ? name + ";" : name + ": " + value);
    // Keeps curl from adding its own: a request without Accept passes "Accept:", which removes
    // that header.
    for (const std::string name : {"Accept", "Content-Type", "Expect"}) {
      if (!FindHeader(headers, name)) add(name + ":");
    }
    Set(CURLOPT_HTTPHEADER, headers_.get());
  }

  int Status() const {
    long status = 0;
    curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    return isFile_ ? 200 : status;
  }

  // Leaves the last answer's headers in the response. "Content-Type: text/html\r\n" is stored as
  // "Content-Type" and "text/html"; the split is at the first colon, so later ones stay in the
  // value. A line without a colon is skipped.
  bool OnHeaderLine(std::string_view line) {
    // Each redirect starts a new set.
    if (line.starts_with("HTTP/")) {
      response_.headers.clear();
    } else if (const std::size_t colon = line.find(':'); colon != line.npos) {
      response_.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1), " \t\r\n"));
    }
    return true;
  }

  // Only a successful answer is streamed. An error's body is gathered in the response even when
  // there is an onData, and counts towards the limit. The length is announced once, ahead of the
  // first piece, so an answer without a body announces none.
  bool OnBodyPiece(std::string_view piece) {
    const bool succeeded = Status() < 300;
    if (succeeded && !std::exchange(bodyStarted_, true)) AnnounceLength();
    if (succeeded && streamed_) {
      // The piece is copied because curl's buffer is valid only during this callback. Refusing one
      // completes the task, after which Post ignores the pieces still queued.
      Post([piece = std::string(piece)](Receiver& receiver) {
        if (!receiver.onData(piece)) receiver.done.SetResult(HttpResponse{.networkError = "The transfer was stopped"});
      });
    } else if (response_.body.size() + piece.size() > maxBodySize_) {
      // With a limit of 10 and 8 bytes held, a piece of 2 still fits and one of 3 ends the
      // transfer.
      response_.networkError = Format("The answer is longer than {0} bytes", maxBodySize_);
      return false;
    } else {
      response_.body += piece;
    }
    return true;
  }

  void AnnounceLength() {
    const std::optional<std::int64_t> length = ParseInt64(response_.Header("Content-Length").value_or(""));
    if (!length) return;
    Post([length](Receiver& receiver) {
      if (receiver.onContentLength) receiver.onContentLength(*length);
    });
  }

  // The posted call captures nothing of this Transfer, which may be destroyed before it runs.
  // Locking keeps the receiver alive through the action, and whatever a callback throws ends up in
  // the task.
  void Post(std::function<void(Receiver&)> action) const {
    MainLoop::Post([weak = receiver_, action = std::move(action)] {
      const std::shared_ptr<Receiver> receiver = weak.lock();
      if (!receiver || receiver->done.IsDone()) return;
      try {
        action(*receiver);
      } catch (...) {
        receiver->done.SetException(std::current_exception());
      }
    });
  }

  BackgroundWork work_;
  std::weak_ptr<Receiver> receiver_;
  std::size_t maxBodySize_;
  bool streamed_;
  bool isFile_;
  bool bodyStarted_ = false;
  HttpResponse response_;
  char error_[CURL_ERROR_SIZE] = {};
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers_{nullptr, curl_slist_free_all};
  // Declared last so that it is cleaned up first, while the header list and error buffer it points
  // to still exist.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_{curl_easy_init(), curl_easy_cleanup};
};

// Runs every transfer on one thread, so that they share connections and cookies.
class NetworkThread {
 public:
  NetworkThread() {
    curl_share_setopt(cookies_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
  }

  void Add(std::unique_ptr<Transfer> transfer) {
    const std::lock_guard lock(mutex_);
    added_.push_back(std::move(transfer));
    Wake();
  }

  // May be called from other threads. A wake-up that comes between two polls is not lost: the next
  // poll returns at once.
  void Wake() { curl_multi_wakeup(multi_.get()); }

 private:
  void Run(std::stop_token stop) {
    constexpr int kLongestSleepMs = 1000;
    const std::stop_callback wake(stop, [this] { Wake(); });
    while (!stop.stop_requested()) {
      StartAdded();
      int count = 0;
      curl_multi_perform(multi_.get(), &count);
      while (const CURLMsg* message = curl_multi_info_read(multi_.get(), &count)) {
        // Copied out because the message is no longer valid once its handle is removed. Finish
        // must also come before the removal, which destroys the transfer.
        CURL* const easy = message->easy_handle;
        running_.at(easy)->Finish(message->data.result);
        RemoveWhere([&](const Transfer& transfer) { return transfer.Easy() == easy; });
      }
      RemoveWhere(&Transfer::IsAbandoned);
      curl_multi_poll(multi_.get(), nullptr, 0, kLongestSleepMs, nullptr);
    }
    // Handles must leave the multi handle before either is cleaned up.
    RemoveWhere([](const Transfer&) { return true; });
  }

  void StartAdded() {
    const std::lock_guard lock(mutex_);
    for (auto& transfer : std::exchange(added_, {})) {
      CURL* const easy = transfer->Easy();
      curl_easy_setopt(easy, CURLOPT_SHARE, cookies_.get());
      curl_multi_add_handle(multi_.get(), easy);
      running_[easy] = std::move(transfer);
    }
  }

  void RemoveWhere(const std::function<bool(const Transfer&)>& matches) {
    std::erase_if(running_, [&](const auto& entry) {
      if (!matches(*entry.second)) return false;
      // Has to precede the erasure, since destroying the entry cleans up its easy handle.
      curl_multi_remove_handle(multi_.get(), entry.first);
      return true;
    });
  }

  std::unique_ptr<CURLSH, decltype(&curl_share_cleanup)> cookies_{curl_share_init(), curl_share_cleanup};
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi_{curl_multi_init(), curl_multi_cleanup};
  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> added_;
  std::map<CURL*, std::unique_ptr<Transfer>> running_;
  // Declared last, so its destructor stops and joins the thread before the members that Run uses
  // go away.
  std::jthread thread_;
};

[[clang::no_destroy]] std::unique_ptr<NetworkThread> network;

NetworkThread& Network() {
  [[maybe_unused]] static const bool initialised = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    MainLoop::OnShutdown().Subscribe([] { network.reset(); });
    return true;
  }();
  // Checked at each call, apart from the one-time set-up, so a request made after a shutdown
  // starts a new thread, with no cookies from the old one.
  if (!network) network = std::make_unique<NetworkThread>();
  return *network;
}

// However the wait ends, letting go of the receiver makes the network thread drop the transfer.
struct Exchange {
  ~Exchange() {
    // Let go before waking; a thread woken earlier could find the receiver still there and sleep
    // again for up to a second.
    receiver.reset();
    if (network) network->Wake();
  }

  std::shared_ptr<Receiver> receiver;
};

// A line break within a name or value would start a header line of its own in the request.
bool HasLineBreak(const HttpHeaders::value_type& header) {
  return (header.first + header.second).find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  return std::nullopt;
}

std::string HttpResponse::Error() const { return IsHttpError() ? Format("HTTP status {0}", status) : networkError; }

Task<HttpResponse> SendHttp(HttpRequest request, CancellationToken token) {
  token.ThrowIfCancelled();
  if (std::ranges::any_of(request.headers, HasLineBreak)) co_return {.networkError = "A header holds a line break"};

  const Exchange exchange{std::make_shared<Receiver>(Receiver{request.onContentLength, request.onData})};
  const CompletionSource<HttpResponse> done = exchange.receiver->done;
  NetworkThread& thread = Network();
  thread.Add(std::make_unique<Transfer>(request, exchange.receiver));
  CompositeDisposable registration;
  // Cancelling only ends the wait. The coroutine then unwinds, and its Exchange makes the network
  // thread drop the transfer.
  registration.Add(token.Register([done] { done.SetCancelled(); }));
  // The receiver only ever sets the answer, so it can be moved out.
  co_return co_await done.GetTask().Taken();
}

std::string FileUrl(const std::filesystem::path& path) {
  return "file://" + Replace(UrlEncode(std::filesystem::absolute(path).string()), "%2F", "/");
}

}  // namespace kest
