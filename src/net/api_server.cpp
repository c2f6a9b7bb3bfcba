#include "net/api_server.h"

#include <cstring>

#include "core/breadcrumb_manager.h"
#include "core/config/config.h"
#include "core/config/entry_meta.h"
#include "core/debug.h"
#include "core/define/preference_keys.h"
#include "core/game_lifecycle_manager.h"
#include "core/singleton_making.h"
#include "data/data_manager.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/base/log.h"
#include "engine/io/compression.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/io/preferences.h"
#include "engine/records/codec.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "net/logged_body.h"
#include "net/server_error_code.h"
#include "tables/client/store/table_stream_version.h"

namespace kest {

KEST_SINGLETON(KTApiServer);

namespace {

// Filled as the program starts, by the static objects of each kind of request that is sent.
std::vector<const records::RecordInfo*>& Sendable() {
  [[clang::no_destroy]] static std::vector<const records::RecordInfo*> kinds;
  return kinds;
}

}  // namespace

const std::vector<const records::RecordInfo*>& SendableRequests() { return Sendable(); }

bool detail::AddSendable(const records::RecordInfo& info) {
  Sendable().push_back(&info);
  return true;
}

namespace {

constexpr std::size_t kLongestBody = 32 << 20;

constexpr std::size_t kRequestIdBytes = 16;

// An answer that never comes would hold every request behind it, so the exchange is given up as a network error.
HttpRequest MakeHttpRequest(std::string_view name, const std::string& id, const std::string& body) {
  return {.url = Format("{0}/{1}", KTApiServer::GetServerHost(), name),
          .method = "POST",
          .headers = {{"Content-Type", "application/json; charset=UTF-8"},
                      {"Kest-Client-Revision", KeConfigManager::Current().Revision},
                      {"Kest-Asset-Build-No", ToString(KeDataManager::Instance().AssetBundleNo)},
                      {"Kest-Meta-Bundle-Version", ToString(KeTableStreamVersion::Instance().Version())},
                      {std::string(KTApiServer::RequestIdHeader), id}},
          .body = body,
          .maxBodySize = kLongestBody,
          .timeoutSeconds = std::max(KeConfigManager::Current().RequestTimeoutSeconds, 0.0)};
}

// KTR_DEFAULT when the reply has no usable result.
KTResult ResultOf(const HttpResponse& reply) {
  if (reply.IsNetworkError() || (reply.status != 200 && reply.status != 401 && reply.status != 403)) return {};
  const std::string header = reply.Header("Kest-Result").value_or("");
  const std::string code = header.substr(0, header.find(" KTMessage: "));
  return ParseEnum<KTResult>(code).value_or(static_cast<KTResult>(ParseInt(code).value_or(0)));
}

// A reply may hold a session token, which must stay out of the log; so may a compressed one, unreadably.
std::string Loggable(const HttpResponse& reply) {
  return reply.Header("Compress") ? "(compressed)" : LoggedBody(reply.body);
}

void LogResponseError(std::string_view name, const HttpResponse& reply) {
  KeDebug::LogError(Format("ResponseError Msg={0} Code={1} Detail={2}", name, reply.status, Loggable(reply)),
                    KTApiServer::Tag);
}

// Null when the body is unusable. A success always has one, if only "{}"; a failure may come without.
records::AnyRecord DecodeBody(std::string_view name, KTResult result, const HttpResponse& reply,
                              const records::RecordInfo& info) {
  try {
    const std::string body = reply.Header("Compress") ? KTApiServer::Decompress(reply.body) : reply.body;
    if (body.empty() && result == KTResult::KTR_SUCCESS) throw IoError("the body is empty");
    if (records::AnyRecord response = records::Decode(body.empty() ? "{}" : body, info)) return response;
    throw IoError("the body is null");
  } catch (const std::exception& error) {
    KeDebug::LogError(Format("The answer to {0} cannot be read: {1}", name, error.what()), KTApiServer::Tag);
    return {};
  }
}

}  // namespace

void KTApiServer::Initialize() {
  NetworkLatencyTimeInSec = Preferences::GetFloat(KeDefine::PrefKey_NetworkLatencyTimeInSec);
}

void KTApiServer::OnUnloadGame() {
  cts.Renew();
  resendWaitTime = 0;
}

std::string KTApiServer::GetServerHost() { return TrimEnd(KeDataManager::Instance().EntryMeta->GetEntryUrl(), "/"); }

std::string KTApiServer::Decompress(std::string_view text) {
  const std::string bytes = Base64Decode(text);
  std::uint32_t length = 0;
  if (bytes.size() < sizeof length) throw IoError("the compressed body has no length");
  const std::string_view stream(bytes.data(), bytes.size() - sizeof length);
  std::memcpy(&length, stream.end(), sizeof length);
  if (length > kLongestBody) throw IoError("the compressed body claims to be too long");

  std::string body = Inflate(stream, length);
  if (body.size() != length) throw IoError("the compressed body is shorter than it claims");
  return body;
}

void KTApiServer::Update() {
  if (resendWaitTime <= 0) return TryPostRequestMessage();
  resendWaitTime -= Clock::UnscaledDeltaTime();
}

Task<KTApiServer::AnyReply> KTApiServer::Enqueue(std::string_view name, const records::RecordInfo& requestInfo,
                                                 const void* request, const records::RecordInfo& responseInfo,
                                                 bool skipFallbackErrorPopup, CancellationToken token) {
  const auto isSameRequest = [&](const Message& other) { return other.name == name && !other.token.IsCancelled(); };
  if (std::ranges::any_of(pendings, isSameRequest)) {
    const bool refused = KTNetworkMessageChecker::IsPreventedToSendRedundantly(name);
    // A screen asking twice is ordinary, and nothing the player needs to hear of.
    kest::LogInfo(Format("[Api] Already sent {0}, {1}", name, refused ? "Skipped" : "Enqueued"));
    if (refused) throw Cancelled();
  }

  const Task<AnyReply> reply =
      pendings
          .emplace_back(name, ToHex(SecureRandomBytes(kRequestIdBytes)), records::Encode(requestInfo, request),
                        &responseInfo, skipFallbackErrorPopup, CancellationToken::Linked(token, cts.Token()))
          .promise.GetTask();
  WaitInfo.Push(name);
  KeBreadcrumbManager::Instance().DropTimed(BreadcrumbKey::NetMessageReq, Format("KT_PROTO.{0}", name));
  TryPostRequestMessage();
  return reply;
}

void KTApiServer::TryPostRequestMessage() {
  while (!isSending && resendWaitTime <= 0 && !pendings.empty()) {
    if (pendings.front().token.IsCancelled()) {
      CancelHead();
    } else {
      PostRequestMessage();
    }
  }
}

Task<> KTApiServer::PostRequestMessage() {
  isSending = true;
  const std::string_view name = pendings.front().name;
  std::string url;
  HttpResponse reply;
  try {
    HttpRequest request = MakeHttpRequest(name, pendings.front().id, pendings.front().body);
    url = request.url;
    kest::LogInfo(Format("[Api] Sending {0}", name));
    // Only the session's end aborts the exchange: the server may already have acted, so the next request must wait.
    reply = co_await SendHttp(std::move(request), cts.Token());
    if (NetworkLatencyTimeInSec > 0) co_await DelayRealTime(NetworkLatencyTimeInSec);
  } catch (const std::exception& error) {
    reply.networkError = error.what();
  }

  if (pendings.front().token.IsCancelled()) {
    CancelHead();
  } else if (const KTResult result = ResultOf(reply); result != KTResult::KTR_DEFAULT) {
    co_return Complete(result, reply);
  } else {
    if (reply.IsNetworkError())
      KeDebug::LogError(Format("Network Error={0}\nSend URL={1}", reply.networkError, url), Tag);
    LogResponseError(name, reply);
    resendWaitTime = ResendWaitTimeInSec;
  }
  isSending = false;
}

void KTApiServer::Complete(KTResult result, const HttpResponse& reply) {
  const Message message = std::move(pendings.front());
  pendings.pop_front();

  // The server has acted, so an unreadable answer is a failure and not a reason to ask again.
  records::AnyRecord response = DecodeBody(message.name, result, reply, *message.responseInfo);
  if (!response) {
    response = records::AnyRecord::New(*message.responseInfo);
    if (result == KTResult::KTR_SUCCESS) result = KTResult::KTR_INVALID_PACKET_DATA;
  }
  message.promise.SetResult(AnyReply{result, response});
  isSending = false;
  WaitInfo.Pull(message.name);

  if (result != KTResult::KTR_SUCCESS && !message.skipFallbackErrorPopup) KeServerErrorCode::ErrorCode(result);
  if (result == KTResult::KTR_GAMEPOT_EXCEPTION) {
    LogResponseError(message.name, reply);
    KeGameLifecycleManager::QuitGame();
  }
  KeBreadcrumbManager::Instance().DropTimed(BreadcrumbKey::NetMessageRes,
                                            Format("KT_PROTO.{0}({1})", message.name, result));
}

void KTApiServer::CancelHead() {
  const Message message = std::move(pendings.front());
  pendings.pop_front();
  message.promise.SetCancelled();
  WaitInfo.Pull(message.name);
}

}  // namespace kest
