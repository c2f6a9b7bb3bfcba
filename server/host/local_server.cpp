#include "server/host/local_server.h"

#include "engine/base/heap_reserve.h"
#include "engine/base/log.h"
#include "engine/io/compression.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/zip.h"
#include "engine/json/value.h"
#include "engine/resources/content.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "protocol/core/account.h"
#include "server/host/http_host.h"
#include "server/host/kept_answers.h"

namespace kest::server {
namespace {

using httplib::DataSink;
using httplib::Request;
using httplib::Response;

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kJsonType = "application/json; charset=UTF-8";
constexpr const char* kBytesType = "application/octet-stream";
constexpr const char* kResultHeader = "Kest-Result";
constexpr const char* kRequestIdHeader = "Kest-Request-Id";
constexpr const char* kRepeatOnlyHeader = "Kest-Repeat-Only";
constexpr std::string_view kCookiePrefix = "KestSession=";
constexpr std::size_t kCompressFrom = 4096;
constexpr int kAnswerLevel = 2;
// An answer this long, a large account's login, gives the heap that its text took back to the system once packed.
constexpr std::size_t kTrimFrom = 8 << 20;
constexpr std::size_t kAssetPiece = 64 << 10;
// An answer this long, a large account's login, is packed as it is written, a piece of about this size at a time; it
// is sent this many packed bytes at a time, a multiple of three.
constexpr std::size_t kPackFrom = 1 << 20;
constexpr std::size_t kPackedPiece = 3 * (16 << 10);
constexpr const char* kSeasonContentFile = "SeasonContent.json";

// The very tables that the client gets by its sync.
KeTableReader PackedTableReader() {
  const ZipReader app = ZipReader::FromFile(Content::StreamingFolder() / Content::kAppBundle);
  const std::string password = json::Parse(app.Read("settings.json"))["TableZipPassword"].AsString();
  const ZipReader bundle = ZipReader::FromFile(Content::ServerFolder() / Content::kTableSyncBundle, password);
  return [tables = ZipReader::FromMemory(bundle.Read("tables.zip"))](const std::string& name) {
    return tables.Read(name + ".json");
  };
}

// A zlib stream and the plain length in four little-endian bytes, as Base64. zlib's second level deflates an account's
// JSON a third as fast as its default, to a tenth of it against a thirteenth: on loopback the bytes cost less than
// that.
std::string Compress(std::string_view body) {
  std::string packed = Deflate(body, DeflateFormat::Zlib, kAnswerLevel);
  for (int shift = 0; shift < 32; shift += 8) packed += static_cast<char>(body.size() >> shift);
  return Base64Encode(packed);
}

// The same for an answer that came packed, its Base64 written a piece at a time as the reader takes it, so that only
// the packed stream is held.
void SendPacked(Response& response, std::string packed, std::size_t plainBytes) {
  for (int shift = 0; shift < 32; shift += 8) packed += static_cast<char>(plainBytes >> shift);
  const std::size_t length = (packed.size() + 2) / 3 * 4;
  const auto held = std::make_shared<const std::string>(std::move(packed));
  response.set_content_provider(length, kBytesType, [held](std::size_t offset, std::size_t, DataSink& sink) {
    // Every piece but the last is whole groups of three bytes, so each offset starts a group.
    const std::string piece = Base64Encode(std::string_view(*held).substr(offset / 4 * 3, kPackedPiece));
    return sink.write(piece.data(), piece.size());
  });
}

std::string SessionOf(const Request& request) {
  for (const std::string& cookie : Split(request.get_header_value("Cookie"), ';')) {
    if (const std::string pair = Trim(cookie); pair.starts_with(kCookiePrefix))
      return pair.substr(kCookiePrefix.size());
  }
  return {};
}

int StatusOf(KTResult result) {
  if (result == KTResult::KTR_DEFAULT) return 500;
  return result == KTResult::KTR_INVALID_SESSION || result == KTResult::KTR_DUPLICATED_SESSION ? 401 : 200;
}

// A file is sent a piece at a time, so that many clients fetching a large bundle at once hold little of it each.
void ServeAsset(const Request& request, Response& response) {
  const std::string name = request.matches[1];
  const auto path = Content::ServerFolder() / name;
  const bool isSafe = IsSafeRelativePath(name);
  std::error_code unknown;
  const std::uintmax_t size = isSafe ? std::filesystem::file_size(path, unknown) : 0;
  std::FILE* const opened = isSafe && !unknown ? std::fopen(path.c_str(), "rbe") : nullptr;
  if (!opened) {
    response.status = 404;
    return;
  }
  struct Reading {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file;
    std::string piece = std::string(kAssetPiece, '\0');
  };
  const auto reading = std::make_shared<Reading>(Reading{{opened, std::fclose}});
  response.set_content_provider(size, kBytesType, [reading](std::size_t offset, std::size_t length, DataSink& sink) {
    std::FILE* const file = reading->file.get();
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    const std::size_t count = std::fread(reading->piece.data(), 1, std::min(length, reading->piece.size()), file);
    return count > 0 && sink.write(reading->piece.data(), count);
  });
}

KTResult CheckTableVersion(std::string_view body, std::string_view currentInfo) {
  try {
    const bool isCurrent = records::Decode<MetaSyncReq>(body)->bundle_info == currentInfo;
    return isCurrent ? KTResult::KTR_ALREADY_LATEST_META_BUNDLE : KTResult::KTR_SUCCESS;
  } catch (const std::exception&) {
    return KTResult::KTR_BAD_META_BUNDLE_REQUEST;
  }
}

void ServeTableSync(const Request&, const std::string& body, Response& response) {
  const std::string info = ReadFile(Content::ServerFolder() / Content::kTableSyncInfo);
  const KTResult result = CheckTableVersion(body, info);
  response.set_header("Kest-Meta-Bundle-Version", std::to_string(json::Parse(info)["version"].AsInt()));
  response.set_header(kResultHeader, EnumName(result));
  if (result != KTResult::KTR_SUCCESS) return;
  response.set_content(ReadFile(Content::ServerFolder() / Content::kTableSyncBundle), kBytesType);
}

}  // namespace

LocalServer::LocalServer(const ServerOptions& options)
    : lock_(options.dataFolder),
      game(PackedTableReader(),
           {.dataFolder = options.dataFolder,
            .demo = options.demo,
            .pushPort = channel.Port(),
            .onPush = [this](const std::string& token, const KTFrame& push) { channel.Send(token, push); },
            .onRequest = [this](const std::string& account) { channel.Heard(account); },
            .seasonContent = TryReadFile(Content::ServerDataFolder() / kSeasonContentFile).value_or("")}),
      http_(std::make_unique<HttpHost>(options.httpLimits)) {
  Route();
  url_ = Format("http://{0}:{1}", kHost, http_->Listen(kHost, options.port));
  channel.Start([this](const NotiLoginReq& login) { return game.AcceptsChannel(login); });
  if (options.ticksOnItsOwn) {
    clock_ = std::jthread([this](std::stop_token stop) {
      std::unique_lock lock(clockMutex_);
      const auto stopped = [&stop] { return stop.stop_requested(); };
      while (!clockWait_.wait_for(lock, stop, std::chrono::seconds(1), stopped)) game.Tick();
    });
  }
}

LocalServer::~LocalServer() {
  if (clock_.joinable()) {
    clock_.request_stop();
    clock_.join();
  }
  game.hooks.Clear();
  http_->Stop();
  channel.Stop();
}

std::string LocalServer::EntryUrl() const { return url_ + "/api/game"; }

void LocalServer::Route() {
  http_->Get(R"(/E-Android\.json)", [this](const Request&, Response& response) { ServeEntryMeta(response); });
  http_->Get("/assets/([ -~]{1,255})", ServeAsset);
  http_->PostWithBody("/api/metasync/sync", ServeTableSync);
  http_->PostWithBody(R"(/api/game/(\w{1,64}))", [this](const Request& request, const std::string& body,
                                                        Response& response) { ServeApi(request, body, response); });
  http_->PostWithBody("/store/settle", [this](const Request& request, const std::string& body, Response& response) {
    SettlePurchase(request, body, response);
  });
  http_->PostWithBody("/chat/heard", [this](const Request& request, const std::string& body, Response& response) {
    HearChat(request, body, response);
  });
  // The publisher counts watched ads; here nobody does.
  http_->PostWithBody("/act/adViewLimit", [](const Request&, const std::string&, Response& response) {
    response.set_content("{}", kJsonType);
  });
}

void LocalServer::ServeEntryMeta(Response& response) const {
  const json::Object section{{"EntryUrl", EntryUrl()}, {"AssetUrl", url_ + "/assets"}, {"ServerCode", 1000}};
  response.set_content(json::Value(json::Object{{"Default", section}}).ToJson(), kJsonType);
}

// The platform's store, on the player's session: {"order_id", "product_id", "row_id"}.
void LocalServer::SettlePurchase(const Request& request, const std::string& body, Response& response) {
  response.set_content("{}", kJsonType);
  StorePurchase purchase;
  try {
    const json::Value fields = json::Parse(body);
    purchase = {.orderId = fields["order_id"].AsString(),
                .productId = fields["product_id"].AsString(),
                .rowId = fields["row_id"].AsInt()};
  } catch (const std::exception& error) {
    LogWarning(Format("[Server] a bad settlement: {0}", error.what()));
    response.status = 400;
    return;
  }
  try {
    KTResult refusal = KTResult::KTR_SUCCESS;
    response.status = game.SettlePurchase(SessionOf(request), purchase, &refusal) ? 200 : 401;
    // The store hears why, and does not take the money.
    if (refusal != KTResult::KTR_SUCCESS) {
      response.status = 409;
      response.set_header(kResultHeader, EnumName(refusal));
    }
  } catch (const std::exception& error) {
    // The machine's trouble, as a want of files: nothing was paid, and the store tells of the order again later.
    LogError(Format("[Server] the order {0} could not be settled for now: {1}", purchase.orderId, error.what()));
    response.status = 503;
  }
}

// The cloud chat service, on the player's session: {"guild", "text", "bubble"}.
void LocalServer::HearChat(const Request& request, const std::string& body, Response& response) {
  try {
    const json::Value fields = json::Parse(body);
    const ChatHeard heard{
        .channel = fields["guild"].AsBool() ? ChatMessageType::GuildChat : ChatMessageType::ServerChat,
        .text = fields["text"].AsString(),
        .speech_bubble_id = fields["bubble"].AsInt()};
    response.status = game.HearChat(SessionOf(request), heard) ? 200 : 401;
  } catch (const std::exception& error) {
    LogWarning(Format("[Server] a bad chat line: {0}", error.what()));
    response.status = 400;
  }
  response.set_content("{}", kJsonType);
}

void LocalServer::ServeApi(const Request& request, const std::string& body, Response& response) {
  const std::string requestId = request.get_header_value(kRequestIdHeader);
  // Refused before anything is done, since its answer would keep it.
  if (request.has_header(kRequestIdHeader) && !IsRequestId(requestId)) {
    LogWarning("[Server] a request whose id is no short printable token");
    response.status = 400;
    return;
  }
  const std::string presented = SessionOf(request);
  std::string session = presented;
  Answer answer = game.Handle(request.matches[1].str(), body, session, requestId, request.has_header(kRepeatOnlyHeader),
                              {.from = kPackFrom, .level = kAnswerLevel});

  response.status = StatusOf(answer.result);
  if (answer.result != KTResult::KTR_DEFAULT) response.set_header(kResultHeader, EnumName(answer.result));
  if (session != presented)
    response.set_header("Set-Cookie", Format("{0}{1}; Path=/; HttpOnly", kCookiePrefix, session));
  const std::size_t plainBytes = answer.plainBytes;
  if (answer.packed.empty() && answer.body.size() < kCompressFrom) return response.set_content(answer.body, kJsonType);
  response.set_header("Compress", "zlib");
  if (!answer.packed.empty()) {
    SendPacked(response, std::exchange(answer.packed, {}), plainBytes);
  } else {
    response.set_content(Compress(std::exchange(answer.body, {})), kBytesType);
  }
  if (plainBytes >= kTrimFrom) TrimHeap();
}

}  // namespace kest::server
