#include "server/host/local_server.h"

#include <httplib.h>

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

namespace kest::server {
namespace {

using httplib::Request;
using httplib::Response;

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kJsonType = "application/json; charset=UTF-8";
constexpr const char* kBytesType = "application/octet-stream";
constexpr const char* kResultHeader = "Kest-Result";
constexpr const char* kRequestIdHeader = "Kest-Request-Id";
constexpr std::string_view kCookiePrefix = "KestSession=";
constexpr std::size_t kCompressFrom = 4096;
constexpr std::size_t kMaxRequestSize = 1 << 20;

// The very tables that the client gets by its sync.
KeTableReader PackedTableReader() {
  const ZipReader app = ZipReader::FromFile(Content::StreamingFolder() / Content::kAppBundle);
  const std::string password = json::Parse(app.Read("settings.json"))["TableZipPassword"].AsString();
  const ZipReader bundle = ZipReader::FromFile(Content::ServerFolder() / Content::kTableSyncBundle, password);
  return [tables = ZipReader::FromMemory(bundle.Read("tables.zip"))](const std::string& name) {
    return tables.Read(name + ".json");
  };
}

// A zlib stream and the plain length in four little-endian bytes, as Base64.
std::string Compress(std::string_view body) {
  std::string packed = Deflate(body);
  for (int shift = 0; shift < 32; shift += 8) packed += static_cast<char>(body.size() >> shift);
  return Base64Encode(packed);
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

void ServeAsset(const Request& request, Response& response) {
  const std::string name = request.matches[1];
  const auto file = Content::ServerFolder() / name;
  if (!IsSafeRelativePath(name) || !FileExists(file)) {
    response.status = 404;
    return;
  }
  response.set_content(ReadFile(file), kBytesType);
}

KTResult CheckTableVersion(std::string_view body, std::string_view currentInfo) {
  try {
    const bool isCurrent = records::Decode<MetaSyncReq>(body)->bundle_info == currentInfo;
    return isCurrent ? KTResult::KTR_ALREADY_LATEST_META_BUNDLE : KTResult::KTR_SUCCESS;
  } catch (const std::exception&) {
    return KTResult::KTR_BAD_META_BUNDLE_REQUEST;
  }
}

void ServeTableSync(const Request& request, Response& response) {
  const std::string info = ReadFile(Content::ServerFolder() / Content::kTableSyncInfo);
  const KTResult result = CheckTableVersion(request.body, info);
  response.set_header("Kest-Meta-Bundle-Version", std::to_string(json::Parse(info)["version"].AsInt()));
  response.set_header(kResultHeader, EnumName(result));
  if (result != KTResult::KTR_SUCCESS) return;
  response.set_content(ReadFile(Content::ServerFolder() / Content::kTableSyncBundle), kBytesType);
}

}  // namespace

LocalServer::LocalServer(const ServerOptions& options)
    : lock_(options.dataFolder),
      game(PackedTableReader(), {options.dataFolder, options.demo, channel.Port(),
                                 [this](const std::string& token, const KTFrame& push) { channel.Send(token, push); }}),
      http_(std::make_unique<httplib::Server>()) {
  // Idle connections would hold up the shutdown.
  http_->set_keep_alive_max_count(1);
  http_->set_tcp_nodelay(true);
  http_->set_payload_max_length(kMaxRequestSize);
  // The default would let two servers share a port.
  http_->set_socket_options([](int descriptor) {
    const int on = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  });
  Route();

  int port = options.port;
  if (port == 0 ? (port = http_->bind_to_any_port(kHost)) < 0 : !http_->bind_to_port(kHost, port)) {
    throw IoError(Format("cannot listen on port {0}", options.port));
  }
  url_ = Format("http://{0}:{1}", kHost, port);
  channel.Start([this](const NotiLoginReq& login) { return game.AcceptsChannel(login); });
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  if (options.ticksOnItsOwn) {
    clock_ = std::jthread([this](std::stop_token stop) {
      std::unique_lock lock(clockMutex_);
      const auto stopped = [&stop] { return stop.stop_requested(); };
      while (!clockWait_.wait_for(lock, stop, std::chrono::seconds(1), stopped)) game.Tick();
    });
  }
  // It cannot be stopped before it runs.
  while (!http_->is_running()) std::this_thread::yield();
}

LocalServer::~LocalServer() {
  if (clock_.joinable()) {
    clock_.request_stop();
    clock_.join();
  }
  game.hooks.Clear();
  http_->stop();
  thread_.join();
  channel.Stop();
}

std::string LocalServer::EntryUrl() const { return url_ + "/api/game"; }

void LocalServer::Route() {
  http_->Get(R"(/E-Android\.json)", [this](const Request&, Response& response) { ServeEntryMeta(response); });
  http_->Get("/assets/([ -~]{1,255})", ServeAsset);
  http_->Post("/api/metasync/sync", ServeTableSync);
  http_->Post(R"(/api/game/(\w{1,64}))",
              [this](const Request& request, Response& response) { ServeApi(request, response); });
  http_->Post("/store/settle",
              [this](const Request& request, Response& response) { SettlePurchase(request, response); });
  // The publisher counts watched ads; here nobody does.
  http_->Post("/act/adViewLimit", [](const Request&, Response& response) { response.set_content("{}", kJsonType); });
}

void LocalServer::ServeEntryMeta(Response& response) const {
  const json::Object section{{"EntryUrl", EntryUrl()}, {"AssetUrl", url_ + "/assets"}, {"ServerCode", 1000}};
  response.set_content(json::Value(json::Object{{"Default", section}}).ToJson(), kJsonType);
}

// The platform's store, on the player's session: {"order_id", "product_id", "row_id"}.
void LocalServer::SettlePurchase(const Request& request, Response& response) {
  try {
    const json::Value body = json::Parse(request.body);
    const StorePurchase purchase{.orderId = body["order_id"].AsString(),
                                 .productId = body["product_id"].AsString(),
                                 .rowId = body["row_id"].AsInt()};
    response.status = game.SettlePurchase(SessionOf(request), purchase) ? 200 : 401;
  } catch (const std::exception& error) {
    LogWarning(Format("[Server] a bad settlement: {0}", error.what()));
    response.status = 400;
  }
  response.set_content("{}", kJsonType);
}

void LocalServer::ServeApi(const Request& request, Response& response) {
  const std::string presented = SessionOf(request);
  std::string session = presented;
  const Answer answer =
      game.Handle(request.matches[1].str(), request.body, session, request.get_header_value(kRequestIdHeader));

  response.status = StatusOf(answer.result);
  if (answer.result != KTResult::KTR_DEFAULT) response.set_header(kResultHeader, EnumName(answer.result));
  if (session != presented)
    response.set_header("Set-Cookie", Format("{0}{1}; Path=/; HttpOnly", kCookiePrefix, session));
  if (answer.body.size() < kCompressFrom) return response.set_content(answer.body, kJsonType);
  response.set_header("Compress", "zlib");
  response.set_content(Compress(answer.body), kBytesType);
}

}  // namespace kest::server
