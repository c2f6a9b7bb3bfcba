#include "net/api_server.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>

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
#include "engine/json/value.h"
#include "engine/records/codec.h"
#include "engine/records/field_table.h"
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

// One file to each, named by its id. An id read back from the disk may be anything, so only one that the game could
// have made names a file: hexadecimal of its length, which cannot lead out of the folder.
std::filesystem::path KeptFolder() { return DataFolder() / "kept_requests"; }
bool IsRequestId(std::string_view id) {
  return id.size() == 2 * kRequestIdBytes && std::ranges::all_of(id, [](char c) { return std::isxdigit(c) != 0; });
}
std::optional<std::filesystem::path> KeptFile(std::string_view id) {
  if (!IsRequestId(id)) return std::nullopt;
  return KeptFolder() / Format("{0}.json", id);
}

// Before its first post, and on the disk, since the game may end the moment it is posted. Without room for it, the
// request still goes: only what a later start could tell of it is lost.
void KeepOnDevice(std::string_view name, const std::string& id, const std::string& body) {
  json::Value kept = json::Object();
  kept.Set("request", name);
  kept.Set("id", id);
  kept.Set("body", body);
  try {
    WriteFileSynced(KeptFile(id).value(), kept.ToJson());
  } catch (const IoError& error) {
    KeDebug::LogWarning(Format("{0} is not kept: {1}", name, error.what()), KTApiServer::Tag);
  }
}

void DropKept(std::string_view id) {
  std::error_code ignored;
  if (const auto file = KeptFile(id)) std::filesystem::remove(*file, ignored);
}

bool IsSendable(std::string_view name) {
  return std::ranges::any_of(Sendable(), [&](const records::RecordInfo* info) { return info->name == name; });
}

std::optional<KTKeptRequest> ReadKept(const std::filesystem::path& file) {
  try {
    const json::Value kept = json::Parse(ReadFile(file));
    KTKeptRequest request{kept["request"].AsString(), kept["id"].AsString(), kept["body"].AsString()};
    const auto named = KeptFile(request.id);
    if (IsSendable(request.name) && named && file.filename() == named->filename()) return request;
    KeDebug::LogWarning(Format("{0} is no request that the game kept", file.filename().string()), KTApiServer::Tag);
  } catch (const std::exception& error) {
    KeDebug::LogWarning(Format("{0} cannot be read: {1}", file.filename().string(), error.what()), KTApiServer::Tag);
  }
  // Nothing can be asked of the server for it.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return std::nullopt;
}

// An answer that never comes would hold every request behind it, so the exchange is given up as a network error.
HttpRequest MakeHttpRequest(std::string_view name, const std::string& id, const std::string& body, bool repeatOnly) {
  HttpRequest request{.url = Format("{0}/{1}", KTApiServer::GetServerHost(), name),
                      .method = "POST",
                      .headers = {{"Content-Type", "application/json; charset=UTF-8"},
                                  {"Kest-Client-Revision", KeConfigManager::Current().Revision},
                                  {"Kest-Asset-Build-No", ToString(KeDataManager::Instance().AssetBundleNo)},
                                  {"Kest-Meta-Bundle-Version", ToString(KeTableStreamVersion::Instance().Version())},
                                  {std::string(KTApiServer::RequestIdHeader), id}},
                      .body = body,
                      .maxBodySize = kLongestBody,
                      .timeoutSeconds = std::max(KeConfigManager::Current().RequestTimeoutSeconds, 0.0)};
  if (repeatOnly) request.headers.emplace_back(KTApiServer::RepeatOnlyHeader, "1");
  return request;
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
  // The windows that would have shown them are gone: the next lobby asks for them again.
  unseen.clear();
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
                                                 bool skipFallbackErrorPopup, CancellationToken token,
                                                 Keeping keeping) {
  return EnqueueBody(name, records::Encode(requestInfo, request), responseInfo, skipFallbackErrorPopup,
                     std::move(token), keeping, {});
}

Task<KTApiServer::AnyReply> KTApiServer::EnqueueBody(std::string_view name, std::string body,
                                                     const records::RecordInfo& responseInfo,
                                                     bool skipFallbackErrorPopup, CancellationToken token,
                                                     Keeping keeping, std::string id) {
  const auto isSameRequest = [&](const Message& other) { return other.name == name && !other.token.IsCancelled(); };
  if (std::ranges::any_of(pendings, isSameRequest)) {
    const bool refused = KTNetworkMessageChecker::IsPreventedToSendRedundantly(name);
    // A screen asking twice is ordinary, and nothing the player needs to hear of.
    kest::LogInfo(Format("[Api] Already sent {0}, {1}", name, refused ? "Skipped" : "Enqueued"));
    if (refused) throw Cancelled();
  }

  if (id.empty()) id = ToHex(SecureRandomBytes(kRequestIdBytes));
  if (keeping == Keeping::Kept) KeepOnDevice(name, id, body);
  const Task<AnyReply> reply =
      pendings
          .emplace_back(name, std::move(id), std::move(body), &responseInfo, skipFallbackErrorPopup,
                        CancellationToken::Linked(token, cts.Token()), CompletionSource<AnyReply>(), keeping)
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
    const Message& message = pendings.front();
    HttpRequest request = MakeHttpRequest(name, message.id, message.body, message.keeping == Keeping::Repeat);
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
  // The caller has applied the answer by the time this returns, so a kept request has served its turn, but for one
  // whose success she is yet to see.
  const bool waitsToBeSeen = message.keeping == Keeping::Kept && result == KTResult::KTR_SUCCESS;
  if (waitsToBeSeen) unseen.insert(message.id);
  message.promise.SetResult(AnyReply{result, response, waitsToBeSeen ? message.id : std::string()});
  if (message.keeping != Keeping::No && !waitsToBeSeen) DropKept(message.id);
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

std::vector<KTKeptRequest> KTApiServer::KeptRequests() const {
  std::vector<KTKeptRequest> kept;
  for (const std::filesystem::path& file : ListFiles(KeptFolder())) {
    std::optional<KTKeptRequest> request = ReadKept(file);
    if (!request) continue;
    const bool isOnItsWay = std::ranges::any_of(
        pendings, [&](const Message& message) { return message.id == request->id && !message.token.IsCancelled(); });
    if (!isOnItsWay && !unseen.contains(request->id)) kept.push_back(*std::move(request));
  }
  return kept;
}

void KTApiServer::DropSeen(const std::string& id) {
  if (unseen.erase(id) > 0) DropKept(id);
}

void KTKeptAnswer::Seen() const {
  if (id_ && !id_->empty()) KTApiServer::Instance().DropSeen(std::exchange(*id_, std::string()));
}

// A kept request stays kept: the server may have acted on it, and the next start asks.
void KTApiServer::CancelHead() {
  const Message message = std::move(pendings.front());
  pendings.pop_front();
  message.promise.SetCancelled();
  WaitInfo.Pull(message.name);
}

}  // namespace kest
