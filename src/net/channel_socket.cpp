/*
 * Keeps a socket to the push server open and turns the frames in its queue into calls. ConnStart
 * drops the old connection and starts the MakeConnection loop, which tries again for as long as
 * the session is valid. Update takes one frame per call: a connect event makes it send the login
 * request, and other ids are looked up in a handler map shared by the whole process. Initialize
 * must come first, since ConnStart, ClearNoti and Update use the socket unchecked.
 */
#include "net/channel_socket.h"

#include <map>

#include "core/debug.h"
#include "core/game_lifecycle_manager.h"
#include "core/singleton_making.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/text/format.h"
#include "net/socket.h"
#include "protocol/core/account.h"

namespace kest {

KEST_SINGLETON(KTChannelSocket);
namespace {

auto& Handlers() {
  [[clang::no_destroy]] static std::map<ChannelServerProtocol, std::function<void(std::string_view)>> handlers;
  return handlers;
}

}  // namespace

void KTChannelSocket::SetRawHandler(ChannelServerProtocol id, std::function<void(std::string_view)> handler) {
  Handlers()[id] = std::move(handler);
}

void KTChannelSocket::Initialize() { socket = std::make_shared<KTSocket>(); }

void KTChannelSocket::OnDestroy() {
  if (socket) socket->Close();
  KeSingletonManager::OnDestroy();
}

void KTChannelSocket::ConnStart(std::string addr, int port) {
  // Ends the earlier loop first; otherwise two loops would go on reconnecting the same socket,
  // each to its own address.
  OnUnloadGame();
  StartRoutine(MakeConnection(std::move(addr), port));
}

void KTChannelSocket::ClearNoti() { socket->ClearNotiQueue(); }

void KTChannelSocket::OnUnloadGame() {
  StopAllRoutines();
  socket->Close();
  ClearNoti();
}

Routine KTChannelSocket::MakeConnection(std::string addr, int port) {
  socket->Connect(addr, port);
  for (;;) {
    co_await Delay(kReconnectSeconds);
    // CheckConnect is also true during an attempt, so a slow one is left to finish. A link lost 7
    // seconds after the start is tried again at about 10.
    if (!socket->CheckConnect() && !KeDataManager::Instance().IsSessionInvalid) socket->Connect(addr, port);
  }
}

void KTChannelSocket::OnConnect() {
  const KeDataManager& data = KeDataManager::Instance();
  const NotiLoginReq login{.platform_id = data.PlatformId,
                           .user_idx = data.User->UserIdx,
                           .guild_idx = data.User->GuildIdx.Value(),
                           .server_group = data.SelectServer ? data.SelectServer->group : 0,
                           .token = data.TokenId};
  socket->SendAsync({ChannelServerProtocol::NOTI_LOGIN_REQ_ID, records::Encode(login)});
}

void KTChannelSocket::Update() {
  // The frame leaves the queue before the checks, so one taken while the session is invalid or
  // pushes are paused is dropped, not kept for later.
  const std::optional<KTFrame> item = socket->RecvPacket();
  if (!item || KeDataManager::Instance().IsSessionInvalid || KeGameLifecycleManager::IsNotiPause()) return;
  if (item->id == ChannelServerProtocol::OnConnect) return OnConnect();

  const auto handler = Handlers().find(item->id);
  if (handler == Handlers().end()) return;
  // A push whose decoding or handling throws costs only itself: the next Update goes on with the
  // frame after it.
  try {
    handler->second(item->bytes);
  } catch (const std::exception& error) {
    KeDebug::LogError(Format("Dropped the push {0}: {1}", item->id, error.what()), KTSocket::Tag);
  }
}

}  // namespace kest
