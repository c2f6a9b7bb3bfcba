#pragma once

#include <concepts>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/singleton_manager.h"
#include "engine/async/cancellation.h"
#include "engine/records/record.h"
#include "engine/scene/object.h"
#include "net/wait_info.h"
#include "protocol/core/result.h"

namespace kest {

class KeUIWindow;
class KeUIWindowRef;
struct HttpRequest;
struct HttpResponse;
// The window that sent a request, which the windows' layer defines (ui/window/window_context.h): a reply to a window
// is read only where windows are known.
struct KeUIWindowContext;

// The response is never null, whatever the result.
template <class Response>
struct KTReply {
  KTResult result;
  Ref<Response> response;
};

// The context's type is a parameter only so that it need be complete where a reply is read.
template <class Response, class Context = KeUIWindowContext>
struct KTWindowReply {
  KTResult result;
  Ref<Response> response;
  Context context;
};

// Names a request that no window waits on: a manager's, or one whose answer reaches windows only by events. Nothing
// is drawn after it. Windows and their parts cannot name it (KeAssetUI hides it), so they send with their window.
struct KTNoWindow {
  explicit KTNoWindow() = default;
};
inline constexpr KTNoWindow kNoWindow{};

// A request that the game kept on the device while it waited for the answer, left there by a game that ended first.
struct KTKeptRequest {
  std::string name;
  std::string id;
  std::string body;
};

// What a kept request's caller holds of it once answered: the request stays on the device until she has seen what the
// answer gave, so that a game ended before that tells it at the next start. Copies share it; the first Seen drops it.
class KTKeptAnswer {
 public:
  KTKeptAnswer() = default;
  void Seen() const;

 private:
  friend class KTApiServer;
  explicit KTKeptAnswer(std::string id) : id_(std::make_shared<std::string>(std::move(id))) {}
  std::shared_ptr<std::string> id_;
};

template <class Response, class Context = KeUIWindowContext>
struct KTKeptReply {
  KTResult result;
  Ref<Response> response;
  Context context;
  // Only a success waits to be seen; any other answer has already served its turn.
  KTKeptAnswer answer;
};

// Every kind of request that the linked code sends through KTApiServer: each one that a call of Send is compiled for.
const std::vector<const records::RecordInfo*>& SendableRequests();
namespace detail {
bool AddSendable(const records::RecordInfo& info);
template <class Request>
inline const bool kSendable = AddSendable(Request::kInfo);
}  // namespace detail

// The one way to call the game server. Requests go out one at a time, in order, and are sent again until a result
// code comes back. A failed result is shown to the player after the caller has seen it, unless the caller opts out.
// The call is cancelled by a soft restart, by its token, or when it repeats a pending request that must not be doubled.
class KTApiServer : public KeSingletonManager<KTApiServer> {
 public:
  static constexpr std::string_view Tag = "Net";
  static constexpr float ResendWaitTimeInSec = 2;
  // Names the request on each post of it; a server that does not know it takes no notice.
  static constexpr std::string_view RequestIdHeader = "Kest-Request-Id";
  // Asks only for the answer already given to the request of that id, never to carry it out.
  static constexpr std::string_view RepeatOnlyHeader = "Kest-Repeat-Only";

  template <records::Request Request, class Response = typename Request::Response>
  Task<KTReply<Response>> Send(KTNoWindow, Request request, bool skipFallbackErrorPopup = false,
                               CancellationToken token = {}) {
    static_cast<void>(detail::kSendable<Request>);
    const AnyReply reply =
        co_await Enqueue(Request::kName, Request::kInfo, &request, Response::kInfo, skipFallbackErrorPopup, token);
    co_return {reply.result, reply.response.template As<Response>()};
  }
  template <records::Request Request, class Response = typename Request::Response>
  Task<KTWindowReply<Response>> Send(Handle<KeUIWindow> sourceWindow, Request request,
                                     bool skipFallbackErrorPopup = false, CancellationToken token = {}) {
    static_cast<void>(detail::kSendable<Request>);
    const AnyReply reply =
        co_await Enqueue(Request::kName, Request::kInfo, &request, Response::kInfo, skipFallbackErrorPopup, token);
    co_return {reply.result, reply.response.template As<Response>(), {sourceWindow}};
  }
  // For a window found by its class, which can wait on a request but not be called.
  template <std::same_as<KeUIWindowRef> Source, records::Request Request>
  auto Send(const Source& sourceWindow, Request request, bool skipFallbackErrorPopup = false,
            CancellationToken token = {}) {
    return Send(sourceWindow.window, std::move(request), skipFallbackErrorPopup, std::move(token));
  }
  // As Send, for a request whose answer the player must see even if the game ends before it comes: the request is kept
  // on the device from before its first post until its answer has been handed over, and a later start asks for that
  // answer again (KeptRequests, Repeat).
  template <records::Request Request, class Response = typename Request::Response>
  Task<KTKeptReply<Response>> SendKept(Handle<KeUIWindow> sourceWindow, Request request) {
    static_cast<void>(detail::kSendable<Request>);
    const auto [result, response, unseenId] =
        co_await Enqueue(Request::kName, Request::kInfo, &request, Response::kInfo, false, {}, Keeping::Kept);
    co_return {result, response.template As<Response>(), {sourceWindow}, KTKeptAnswer(unseenId)};
  }
  // Those that a game which ended meanwhile kept, but none that is on its way now or whose answer this game shows.
  std::vector<KTKeptRequest> KeptRequests() const;
  // Asks again, under its own id, for the answer given to a kept request of this kind, which is dropped once this one
  // is answered. The server only repeats: one that it never received gets a failure, and is not carried out without the
  // player. No failure is shown.
  template <records::Request Request, class Response = typename Request::Response>
  Task<KTWindowReply<Response>> Repeat(Handle<KeUIWindow> sourceWindow, KTKeptRequest kept) {
    static_cast<void>(detail::kSendable<Request>);
    if (kept.name != Request::kName)
      throw std::invalid_argument("a kept " + kept.name + " repeated as another request");
    const AnyReply reply =
        co_await EnqueueBody(Request::kName, std::move(kept.body), Response::kInfo, true, {}, Keeping::Repeat, kept.id);
    co_return {reply.result, reply.response.template As<Response>(), {sourceWindow}};
  }
  // A request without a window says so by kNoWindow.
  template <records::Request Request>
  void Send(std::nullptr_t, Request, bool = false, CancellationToken = {}) = delete;

  bool IsBusy() const { return isSending; }
  // No request waits to be sent, is on the wire or is being handed out.
  bool IsIdle() const { return !isSending && pendings.empty(); }
  static std::string GetServerHost();
  // Base64 of a zlib stream followed by the unpacked length. Throws IoError.
  static std::string Decompress(std::string_view text);

  void OnUnloadGame() override;

  KTNetworkMessageWaitInfo WaitInfo;
  // A developer's delay before each reply is handled.
  float NetworkLatencyTimeInSec = 0;

 protected:
  void Initialize() override;

 private:
  friend class KTKeptAnswer;
  struct AnyReply {
    KTResult result;
    records::AnyRecord response;
    // A kept request's that succeeded: it stays on the device until its answer is seen.
    std::string unseenId;
  };
  enum class Keeping { No, Kept, Repeat };
  struct Message {
    std::string_view name;
    // The same on every post, so that a server which has already acted on it answers as it did.
    std::string id;
    std::string body;
    const records::RecordInfo* responseInfo;
    bool skipFallbackErrorPopup;
    CancellationToken token;
    CompletionSource<AnyReply> promise;
    Keeping keeping = Keeping::No;
  };

  void Update() override;
  Task<AnyReply> Enqueue(std::string_view name, const records::RecordInfo& requestInfo, const void* request,
                         const records::RecordInfo& responseInfo, bool skipFallbackErrorPopup, CancellationToken token,
                         Keeping keeping = Keeping::No);
  // A new id when none is given.
  Task<AnyReply> EnqueueBody(std::string_view name, std::string body, const records::RecordInfo& responseInfo,
                             bool skipFallbackErrorPopup, CancellationToken token, Keeping keeping, std::string id);
  void TryPostRequestMessage();
  Task<> PostRequestMessage();
  void Complete(KTResult result, const HttpResponse& reply);
  void CancelHead();
  void DropSeen(const std::string& id);

  std::deque<Message> pendings;
  // Kept requests answered in this game whose answers she has not seen yet.
  std::set<std::string, std::less<>> unseen;
  CancellationSource cts;
  float resendWaitTime = 0;
  // The head of the queue is on the wire, or its reply is being handed out.
  bool isSending = false;
};

}  // namespace kest
