#include "server/host/game.h"

#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "engine/async/clock.h"
#include "engine/base/log.h"
#include "engine/io/compression.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/json/writer.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "protocol/battle_guild/story.h"
#include "protocol/catalog.h"
#include "protocol/core/account.h"
#include "protocol/core/home.h"
#include "protocol/core/login.h"
#include "protocol/core/notice.h"
#include "protocol/core/push.h"
#include "server/battle/opening.h"
#include "server/handler.h"
#include "server/host/account_files.h"
#include "server/host/database.h"
#include "server/host/given_answers.h"
#include "server/lost_changes.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/new_account.h"
#include "shared_rules/hero_names.h"

namespace kest::server {
namespace {

const ServerProto kServers[] = {
    {.server_idx = 1, .group = 1, .tag = 2}, {.server_idx = 2, .group = 1}, {.server_idx = 3, .group = 2, .tag = 1}};
constexpr std::size_t kMaxPlatformIdSize = 100;
constexpr std::int64_t kFirstUserIdx = 100'001;
// The client sends one request at a time and repeats only the one that it awaits, so a session needs few of its last
// answers kept, and an idle client's polls pile up no answers.
constexpr std::size_t kAnswersPerSession = 8;
constexpr std::size_t kAnsweredSessions = 256;
// Every demo account rolls the same gear, so that a run over the demo can be told again roll by roll.
constexpr std::uint64_t kDemoDice = 2027;
constexpr std::string_view kNoRoomNotice =
    "There is no room left on this device's disk. You can go on playing, but nothing new can be saved until some "
    "space is freed.";
// The notice runs this long, and is told again after it while the disk stays full.
constexpr std::int64_t kNoRoomNoticeSeconds = 10 * 60;
// The lobby tells her once it has settled.
constexpr std::int64_t kNoRoomAfterLobby = 3;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// A user login's answer is given room for the account's text and this fraction of it more.
constexpr std::size_t kAnswerOverAccount = 8;

// A login opens a new session, which an answer given before would not.
bool IsReplayable(std::string_view request, std::string_view requestId) {
  return IsRequestId(requestId) && request != LoginReq::kName && request != UserLoginReq::kName;
}

std::string NewSecret() { return ToHex(SecureRandomBytes(16)); }

records::AnyRecord DecodeRequest(const records::RecordInfo& info, std::string_view body) {
  try {
    if (records::AnyRecord request = records::Decode(body, info)) return request;
  } catch (const json::ParseError& error) {
    LogWarning(Format("[Server] a bad {0}: {1}", info.name, error.what()));
  }
  Refuse(KTResult::KTR_INVALID_PACKET_DATA);
}

std::string FreeDemoName(const List<Ref<UserProto>>& users) {
  std::string name = "Wickham";
  for (int number = 2; FindBy(users, &UserProto::user_name, name); ++number) name = Format("Wickham{0}", number);
  return name;
}

template <class Work>
class AtExit {
 public:
  explicit AtExit(Work work) : work_(std::move(work)) {}
  ~AtExit() { work_(); }
  AtExit(const AtExit&) = delete;

 private:
  Work work_;
};

// The game's lock as this thread holds it, so that a change's disk work can let it go.
thread_local std::unique_lock<std::mutex>* heldLock = nullptr;

// Runs the work without the game's lock, which is held again after it, whether it succeeds or throws.
void WithoutTheLock(const std::function<void()>& work) {
  if (!heldLock) return work();
  heldLock->unlock();
  try {
    work();
  } catch (...) {
    heldLock->lock();
    throw;
  }
  heldLock->lock();
}

// What a read records as it looks, the day's new work, its arena's new period, may wait for a change that can be
// written; so may a login's, that she reaches the lobby.
bool MayGoUnsaved(const records::AnyRecord& request) { return request.As<UserLoginReq>() || request.Info().isRead; }

KTFrame NoRoomNotice(std::int64_t now) {
  const NoticeNoti notice{
      .notice = Share(NoticeProto{
          .start_at = now,
          .end_at = now + kNoRoomNoticeSeconds,
          .content_list = {Share(NoticeContentProto{.lang_code = "en", .message = std::string(kNoRoomNotice)})}})};
  return {ChannelServerProtocol::NOTICE_NOTI_ID, records::Encode(notice)};
}

void StartDay(Call& call) {
  if (call.user.token_refresh_at >= call.StartOfToday()) return;
  RefillTokens(call);
  call.Raise(NewDay{});
}

// A table that the game cannot use stops the start, rather than every login that meets it.
void LoadTables(KeTableSet& tables, const KeTableReader& read) {
  tables.LoadAll(GameLanguage::English, read);
  if (const std::optional<KeTableSet::Unusable> unusable = tables.FirstUnusable())
    throw IoError(Format("the table {0} cannot be used: {1}", unusable->table, unusable->why));
}

}  // namespace

Game::Game(const KeTableReader& readTable, GameOptions options)
    : options_(std::move(options)),
      // The tables first, so that a start that they stop opens no file.
      accounts_((LoadTables(tables_, readTable), MakePrivateFolder(options_.dataFolder)) / "accounts",
                [this](const std::string& key, const JournalledAnswer& answer) { answers_.Remember(key, answer); }) {
  if (!options_.seasonContent.empty()) season_ = *records::Decode<SeasonContent>(options_.seasonContent);
}

Answer Game::Handle(std::string_view request, std::string_view body, std::string& session, std::string_view requestId,
                    bool isRepeatOnly, AnswerPacking packing) {
  const records::RecordInfo* info = ProtocolCatalog().Find(request);
  if (!info || !info->response) return {KTResult::KTR_INVALID_PACKET_DATA};
  if (!IsReplayable(request, requestId)) requestId = {};
  // A hook reads the answer's text, and a kept answer is its text.
  const bool isPackable = requestId.empty() && !hooks.Watches(request);

  return hooks.Run(request, body, [&]() -> Answer {
    const Locked lock(mutex_);
    const Random::Scope dice(DiceFor(request));
    if (std::optional<Answer> given = GivenAnswer(request, requestId, session)) return *std::move(given);
    // The client asks so at a start, for what a game that ended may have sent: only the player carries a request out.
    // A session that the API refuses is refused here the same.
    if (isRepeatOnly) return Answer{SessionRefusal(session).value_or(KTResult::BadTransactionId)};
    Answer answer;
    answerBytes_ = 0;
    if (!requestId.empty()) inHand_ = {session, std::string(requestId), std::string(request)};
    try {
      const records::AnyRecord response = Dispatch(DecodeRequest(*info, body), session);
      const std::size_t bytes = std::exchange(answerBytes_, 0);
      if (!isPackable || bytes < packing.from) {
        answer = WriteAnswer(response, bytes, isPackable ? packing : AnswerPacking{});
      } else {
        // Written and packed without the lock, from a copy that no later request changes.
        const records::AnyRecord detached = Detached(response);
        WithoutTheLock([&] { answer = WriteAnswer(detached, bytes, packing); });
      }
    } catch (const Refusal& refusal) {
      answer.result = refusal.result;
    } catch (const std::exception& error) {
      LogError(Format("[Server] {0} failed: {1}", request, error.what()));
      answer.result = KTResult::KTR_SERVER_EXCEPTION;
    } catch (...) {
      // Whatever a handler throws ends its request alone.
      LogError(Format("[Server] {0} failed", request));
      answer.result = KTResult::KTR_SERVER_EXCEPTION;
    }
    Remember(request, requestId, session, answer);
    return answer;
  });
}

// An answer as long as the packing's threshold or longer is packed as it is written, so that its text is never held
// whole; a shorter one stays text.
Answer Game::WriteAnswer(const records::AnyRecord& response, std::size_t expectedBytes, const AnswerPacking& packing) {
  Answer answer;
  json::Writer writer;
  std::optional<Deflater> deflater;
  if (packing.from != SIZE_MAX) {
    writer.StreamTo(
        [&](std::string_view piece) {
          if (!deflater) deflater.emplace(DeflateFormat::Zlib, packing.level);
          deflater->Write(piece);
        },
        packing.from);
  } else {
    writer.Reserve(expectedBytes);
  }
  records::Write(writer, response);
  if (deflater) {
    writer.Finish();
    answer.plainBytes = deflater->WrittenBytes();
    answer.packed = std::move(*deflater).Finish();
  } else {
    answer.body = std::move(writer).Text();
    answer.plainBytes = answer.body.size();
  }
  return answer;
}

// A copy of the answer that later requests cannot change. A login's shares her pieces of equipment, which are const
// wherever they are shared (a call changes its own copy, Call::Equip), and copies the rest.
records::AnyRecord Game::Detached(const records::AnyRecord& response) {
  const Ref<UserLoginRes> login = response.As<UserLoginRes>();
  if (!login) return records::Clone(response);
  SharedEquips pieces = std::exchange(login->equips, {});
  const Ref<UserLoginRes> copy = records::Clone(login);
  login->equips = pieces;
  copy->equips = std::move(pieces);
  return copy;
}

std::optional<Answer> Game::GivenAnswer(std::string_view request, std::string_view requestId,
                                        const std::string& sessionId) const {
  if (requestId.empty()) return std::nullopt;
  // An id is only ever the client's own: another session that names it learns nothing. A displaced session gets only
  // what its account keeps, as any other of her sessions would; the rest of its answers went stale with it.
  const bool isDisplaced = SessionRefusal(sessionId) == KTResult::KTR_DUPLICATED_SESSION;
  if (const auto kept = lastAnswers_.find(sessionId); kept != lastAnswers_.end() && !isDisplaced) {
    for (const LastAnswer& last : kept->second) {
      if (last.requestId == requestId && last.request == request) return last.answer;
    }
  }
  // The answers that changed an account are kept for it, whatever the session; after a restart the session is
  // unknown, and its own answers are found by its name. The others may as well be given anew: a live session has them
  // in memory, since the client repeats only the request that it awaits.
  const server::GivenAnswer* kept = nullptr;
  if (const auto session = sessions_.find(sessionId); session != sessions_.end()) {
    if (!session->second.accountKey.empty()) kept = answers_.Find(session->second.accountKey, request, requestId);
  } else if (!sessionId.empty()) {
    kept = answers_.FindBySession(KeptAnswers::SessionName(sessionId), request, requestId);
  }
  if (kept) return Answer{.body = kept->body};
  return std::nullopt;
}

void Game::Remember(std::string_view request, std::string_view requestId, const std::string& sessionId,
                    const Answer& answer) {
  inHand_.reset();
  if (requestId.empty()) return;
  const auto [kept, isNew] = lastAnswers_.try_emplace(sessionId);
  kept->second.push_back({.requestId = std::string(requestId), .request = std::string(request), .answer = answer});
  if (kept->second.size() > kAnswersPerSession) kept->second.pop_front();
  if (!isNew) return;
  answeredSessions_.push_back(sessionId);
  if (answeredSessions_.size() <= kAnsweredSessions) return;
  lastAnswers_.erase(answeredSessions_.front());
  answeredSessions_.pop_front();
}

std::optional<std::string> Game::AcceptsChannel(const NotiLoginReq& login) {
  const Locked lock(mutex_);
  if (login.token.empty()) return std::nullopt;
  const auto found = std::ranges::find_if(
      sessions_, [&](const auto& entry) { return !entry.second.isReplaced && entry.second.pushToken == login.token; });
  if (found == sessions_.end()) return std::nullopt;
  const Random::Scope dice(DiceFor("Channel"));
  try {
    Transact(found->second, {.what = "ChannelOpened"}, [](Call& call) { call.Raise(ChannelOpened{}); }, nullptr, true);
  } catch (const std::exception& error) {
    LogError(Format("[Server] opening a channel failed: {0}", error.what()));
  }
  return found->second.accountKey;
}

// Each session ticks in a hold of the lock of its own, so that a request waits for one session's tick at most.
void Game::Tick() {
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  std::vector<std::string> ticking;
  {
    const Locked lock(mutex_);
    for (const auto& [id, session] : sessions_) {
      if (IsTicking(session)) ticking.push_back(id);
    }
  }
  for (const std::string& id : ticking) TickSession(id, now);
}

bool Game::IsTicking(const Session& session) { return !session.isReplaced && !session.pushToken.empty(); }

void Game::TickSession(const std::string& id, std::int64_t now) {
  const Locked lock(mutex_);
  // A newer login may have displaced it since the tick began.
  const auto found = sessions_.find(id);
  if (found == sessions_.end() || !IsTicking(found->second)) return;
  Session& session = found->second;
  const Random::Scope dice(DiceFor("Tick"));
  TellOfNoRoom(session);
  const server::Tick tick{.previous = std::exchange(session.tickedAt, now)};
  try {
    Transact(session, {.what = "Tick"}, [&](Call& call) { call.Raise(tick); });
    session.isTickFailing = false;
  } catch (const std::exception& error) {
    // A tick that fails every second, as on a full disk, is told once until one goes through again.
    if (!std::exchange(session.isTickFailing, true)) LogError(Format("[Server] a tick failed: {0}", error.what()));
  }
}

// A banner on whatever screen she is on, the lobby's first, tells her that what she does is not kept.
void Game::TellOfNoRoom(const Session& session) {
  const auto unsaved = noRoom_.find(session.accountKey);
  if (unsaved == noRoom_.end() || !options_.onPush) return;
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  if (now < unsaved->second.dueAt) return;
  if (unsaved->second.toldAt && now - *unsaved->second.toldAt < kNoRoomNoticeSeconds) return;
  unsaved->second.toldAt = now;
  options_.onPush(session.pushToken, NoRoomNotice(now));
}

bool Game::SettlePurchase(const std::string& sessionId, const StorePurchase& purchase, KTResult* refusal) {
  const Locked lock(mutex_);
  const Random::Scope dice(DiceFor("Purchase"));
  const Session* const session = StandingSession(sessionId);
  if (!session) return false;
  const JournalMark mark{.what = "StorePurchase",
                         .order_id = purchase.orderId,
                         .product_id = purchase.productId,
                         .row_id = purchase.rowId};
  // A refused purchase changes nothing, so that the store may give the money back.
  KTResult result = KTResult::KTR_SUCCESS;
  try {
    Transact(*session, mark, [&](Call& call) { call.Raise(purchase); });
  } catch (const Refusal& refused) {
    result = refused.result;
  }
  if (refusal) *refusal = result;
  return true;
}

bool Game::HearChat(const std::string& sessionId, const ChatHeard& heard) {
  const Locked lock(mutex_);
  const Random::Scope dice(DiceFor("Chat"));
  const Session* const session = StandingSession(sessionId);
  if (!session) return false;
  Transact(*session, {.what = "ChatHeard"}, [&](Call& call) { call.Raise(heard); });
  return true;
}

std::optional<KTResult> Game::SessionRefusal(const std::string& sessionId) const {
  const auto found = sessions_.find(sessionId);
  if (found == sessions_.end()) return KTResult::KTR_INVALID_SESSION;
  if (found->second.isReplaced) return KTResult::KTR_DUPLICATED_SESSION;
  return std::nullopt;
}

// As the API refuses a displaced session, so do the services beside it.
Game::Session* Game::StandingSession(const std::string& sessionId) {
  const auto found = sessions_.find(sessionId);
  if (found == sessions_.end() || found->second.isReplaced || found->second.accountKey.empty()) return nullptr;
  return &found->second;
}

void Game::SeedDice(std::uint64_t seed) {
  const std::lock_guard lock(mutex_);
  diceSeed_ = seed;
  dice_.clear();
}

Random::Source* Game::DiceFor(std::string_view work) {
  if (!diceSeed_) return nullptr;
  if (const auto found = dice_.find(work); found != dice_.end()) return &found->second;
  const std::uint64_t seed = *diceSeed_ ^ std::uint64_t{Xxh32(work)} << 32;
  return &dice_.emplace(std::string(work), Random::Source(seed)).first->second;
}

void Game::Edit(const std::function<void(Call&)>& work) {
  const Locked lock(mutex_);
  const Random::Scope dice(DiceFor("Edit"));
  Transact(latest_, {.what = "Edit"}, work);
}

records::AnyRecord Game::Dispatch(const records::AnyRecord& request, std::string& sessionId) {
  if (const auto login = request.As<LoginReq>()) return LogIn(*login, sessionId);

  if (const std::optional<KTResult> refusal = SessionRefusal(sessionId)) Refuse(*refusal);
  Session& session = sessions_.at(sessionId);

  if (request.As<ServerInfoReq>()) return ListServers(session.platformId);
  if (request.As<OpeningTutorialBattleReq>()) return Share(OpeningTutorialBattleRes{OpeningBattle(tables_)});
  if (const auto registration = request.As<UserRegisterReq>()) {
    Register(session.platformId, *registration, false);
    return records::New<UserRegisterRes>();
  }
  if (const auto check = request.As<UserNameCheckReq>()) {
    CheckUserName(check->server_idx, check->user_name);
    return records::New<UserNameCheckRes>();
  }
  if (const auto login = request.As<UserLoginReq>()) return LogInUser(session, login);
  Require(!session.accountKey.empty(), KTResult::KTR_INVALID_SESSION);
  // She is there again after a time without ticks: what falls due from now on is heard, what fell due before is not.
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  if (now - session.tickedAt > kNobodyThere) session.tickedAt = now;
  return RunHandler(session, request);
}

// No platform stands behind a local server, so the id is taken on trust.
Ref<LoginRes> Game::LogIn(const LoginReq& request, std::string& sessionId) {
  const std::string& id = request.platform_id;
  Require(!IsBlank(id), KTResult::KTR_EMPTY_PLATFORM_ID);
  Require(id.size() <= kMaxPlatformIdSize, KTResult::KTR_INVALID_PLATFORM_ID);
  // Room may have been made since the start.
  for (const ServerProto& server : kServers) Reopen(AccountStore::KeyOf(id, server.server_idx));
  // One that another of her logins is making is awaited, not made twice.
  if (options_.demo) AwaitAccount(AccountStore::KeyOf(id, kServers[0].server_idx));
  if (options_.demo && ListServers(id)->user_server_list.empty()) {
    Register(id, {kServers[0].server_idx, FreeDemoName(Users()), "Poppy", JobType::JT_SWORDMAN}, true);
  }

  // The server played last is proposed.
  const auto servers = ListServers(id);
  const auto proposed = std::ranges::max(servers->server_list, {}, [&](const Ref<ServerProto>& server) {
    const Ref<Account> summary = accounts_.Summary(AccountStore::KeyOf(id, server->server_idx));
    return summary ? summary->last_login_at : -1;
  });

  for (auto& [key, other] : sessions_) other.isReplaced |= other.platformId == id;
  sessionId = NewSecret();
  sessions_[sessionId] = {.platformId = id};
  if (proposed->lv > 0) latest_ = {.platformId = id, .accountKey = AccountStore::KeyOf(id, proposed->server_idx)};
  return Share(LoginRes{proposed});
}

// Opened without the lock, hers alone meanwhile.
void Game::Reopen(const std::string& key) {
  if (!accounts_.IsRefusedForNow(key)) return;
  AwaitAccount(key);
  const Busy busy(*this, key);
  accounts_.Retry(key, WithoutTheLock);
}

List<Ref<UserProto>> Game::Users() const {
  List<Ref<UserProto>> users = accounts_.Users();
  for (const auto& [key, user] : registering_) users.push_back(user);
  return users;
}

Ref<ServerInfoRes> Game::ListServers(const std::string& platformId) const {
  const auto response = records::New<ServerInfoRes>();
  for (const ServerProto& listed : kServers) {
    const auto server = response->server_list.emplace_back(Share(listed));
    // Read from their own rows: decoding the whole account would hold a large one for a number.
    const Ref<Account> summary = accounts_.Summary(AccountStore::KeyOf(platformId, server->server_idx));
    if (!summary) continue;
    server->lv = summary->user_info->lv;
    server->user_name = summary->user_info->user_name;
    server->char_name = summary->user_info->char_name;
    response->user_server_list.push_back(server);
  }
  return response;
}

// The father's name is his alone: no other player's, and no neighbour's.
void Game::CheckUserName(int serverIdx, const std::string& name) const {
  Require(std::ranges::count(kServers, serverIdx, &ServerProto::server_idx) > 0, KTResult::BadServerIdx);
  const SavedAccount empty;
  const Call call(tables_, season_, empty);
  Require(IsValidName(call, name), KTResult::KTR_CREATE_FORMAT_USER_NAME);
  for (const auto& other : Users()) Require(other->user_name != name, KTResult::KTR_CREATE_USE_USER_NAME);
  Require(!IsNeighbourName(call, name), KTResult::KTR_CREATE_USE_USER_NAME);
}

void Game::Register(const std::string& platformId, const UserRegisterReq& request, bool isDemo) {
  Require(std::ranges::count(kServers, request.server_idx, &ServerProto::server_idx) > 0, KTResult::BadServerIdx);
  const std::string key = AccountStore::KeyOf(platformId, request.server_idx);
  // One being written is hers already, and is never written twice.
  Require(!busy_.contains(key) && !accounts_.Find(key), KTResult::KTR_CREATE_ALREADY_USER);

  CheckUserName(request.server_idx, request.user_name);
  const SavedAccount empty;
  Call call(tables_, season_, empty);
  Require(IsValidName(call, request.char_name) && !IsHeroName(tables_, request.char_name),
          KTResult::KTR_CREATE_FORMAT_CHAR_NAME);
  call.user = {.user_idx = kFirstUserIdx, .user_name = request.user_name, .char_name = request.char_name};
  for (const auto& other : Users()) call.user.user_idx = std::max(call.user.user_idx, other->user_idx + 1);

  Random::Source demoDice(kDemoDice);
  std::optional<Random::Scope> dice;
  if (isDemo) dice.emplace(&demoDice);
  SetUpAccount(call, request.job_type);
  if (isDemo) AdvanceDemoAccount(call);
  RefreshCharacters(call);
  // Written without the lock, the account hers alone and her name and number taken meanwhile.
  const Busy busy(*this, key);
  registering_.emplace(key, Share(call.user));
  const AtExit written([&] { registering_.erase(key); });
  accounts_.Add(key, call.Save(), WithoutTheLock);
}

records::AnyRecord Game::LogInUser(Session& session, const Ref<UserLoginReq>& request) {
  const Session entered{.platformId = session.platformId,
                        .accountKey = AccountStore::KeyOf(session.platformId, request->server_idx),
                        .pushToken = NewSecret(),
                        .tickedAt = static_cast<std::int64_t>(Clock::UtcSeconds())};
  auto response = RunHandler(entered, request).As<UserLoginRes>();
  // It sends nearly all of the account.
  const std::size_t saved = accounts_.Find(entered.accountKey)->JsonBytes();
  answerBytes_ = saved + saved / kAnswerOverAccount;
  response->noti_server_ip = "127.0.0.1";
  response->noti_server_port = options_.pushPort;
  response->noti_server_token = entered.pushToken;
  latest_ = session = entered;
  const List<Ref<SettledOrder>> orders = OrdersToDeliver(entered);
  if (orders.empty()) return response;
  // The answer shares the account's records, which the deliveries change: it tells of the account as she came in.
  response = records::Clone(response);
  try {
    DeliverAgain(entered, orders);
  } catch (const Refusal&) {
    throw;
  } catch (const std::exception& error) {
    // They stay with the account until a login that can write them.
    LogError(Format("[Server] the orders to deliver again wait: {0}", error.what()));
  }
  return response;
}

// The store's orders that an account lost with its save. Read from their record alone: a call would copy the whole
// account to read it.
List<Ref<SettledOrder>> Game::OrdersToDeliver(const Session& session) const {
  const records::AnyRecord restored = NeedAccount(session).Kept(RestoredAccount::kInfo);
  return restored ? restored.As<RestoredAccount>()->orders : List<Ref<SettledOrder>>();
}

// Those orders come again, each settled as the store settles one. One that the disk refuses waits for a later login;
// one that the store would refuse now, as no shop sells it, is settled with nothing paid, so that it comes no more.
void Game::DeliverAgain(const Session& session, const List<Ref<SettledOrder>>& orders) {
  for (const auto& order : orders) {
    const JournalMark mark{
        .what = "StorePurchase", .order_id = order->order_id, .product_id = order->product_id, .row_id = order->row_id};
    const auto forget = [&](Call& call) {
      std::erase_if(call.State<RestoredAccount>().orders,
                    [&](const auto& pending) { return pending->order_id == order->order_id; });
    };
    try {
      Transact(session, mark, [&](Call& call) {
        forget(call);
        call.Raise(StorePurchase{order->order_id, order->product_id, order->row_id});
      });
    } catch (const Refusal& refused) {
      if (refused.result == KTResult::KTR_DB_EXCEPTION) {
        LogError(Format("[Server] the order {0} waits to be delivered again: {1}", order->order_id, refused.what()));
        continue;
      }
      LogWarning(Format("[Server] the order {0} cannot be delivered again: {1}", order->order_id, refused.what()));
      Transact(session, mark, forget);
    }
  }
}

records::AnyRecord Game::RunHandler(const Session& session, const records::AnyRecord& request) {
  if (options_.onRequest) options_.onRequest(session.accountKey);
  records::AnyRecord response;
  Transact(
      session, {.what = std::string(request.Info().name)},
      [&](Call& call) {
        response = Registry::Instance().Handle(call, request);
        if (call.HasChanges()) throw std::logic_error("its changes were not taken for the response");
      },
      &response, MayGoUnsaved(request));
  return response;
}

Game::Locked::Locked(std::mutex& mutex) : lock_(mutex), outer_(std::exchange(heldLock, &lock_)) {}

Game::Locked::~Locked() { heldLock = outer_; }

void Game::AwaitAccount(const std::string& key) {
  if (heldLock) freed_.wait(*heldLock, [&] { return !busy_.contains(key); });
}

Game::Busy::Busy(Game& game, std::string key) : game_(game), key_(std::move(key)) { game_.busy_.insert(key_); }

Game::Busy::~Busy() {
  game_.busy_.erase(key_);
  game_.freed_.notify_all();
}

// The account is this request's alone from its first read to its last write, and its disk work lets the game's lock go,
// so that one account's sync never waits on another's.
void Game::Transact(const Session& standing, JournalMark mark, const std::function<void(Call&)>& work,
                    const records::AnyRecord* response, bool mayGoUnsaved) {
  // Other requests may come and go while this one lets the lock go.
  const Session session = standing;
  const std::optional<InHand> inHand = inHand_;
  AwaitAccount(session.accountKey);
  const Busy busy(*this, session.accountKey);
  Call call(tables_, season_, NeedAccount(session));
  StartDay(call);
  work(call);
  RefreshCharacters(call);
  std::vector<RecordChange> changes = call.Changes();
  std::optional<JournalledAnswer> answer;
  if (response && *response && inHand && !changes.empty()) {
    server::GivenAnswer given{inHand->requestId, inHand->request, records::Encode(*response)};
    answer = JournalledAnswer{KeptAnswers::SessionName(inHand->sessionId), Share(std::move(given))};
  }
  if (Save(session, changes, mark, answer ? &*answer : nullptr, mayGoUnsaved)) {
    if (answer) answers_.Remember(session.accountKey, *answer);
    call.Keep();
  }
  if (!options_.onPush) return;
  // The lobby, once it is open, tells her again.
  if (const auto unsaved = noRoom_.find(session.accountKey);
      unsaved != noRoom_.end() && mark.what == HomeInfoReq::kName) {
    unsaved->second = {.dueAt = call.now + kNoRoomAfterLobby};
  }
  for (const KTFrame& push : call.Pushes()) options_.onPush(session.pushToken, push);
}

// A failed save is thrown, unless the work may go unsaved: then it is answered as it is, and what it changed is put
// back, to be done again by the next request. She hears of a full disk once, until a change is written.
bool Game::Save(const Session& session, const std::vector<RecordChange>& changes, const JournalMark& mark,
                const JournalledAnswer* answer, bool mayGoUnsaved) {
  if (changes.empty()) return true;
  try {
    accounts_.Put(session.accountKey, changes, mark, answer, WithoutTheLock);
    noRoom_.erase(session.accountKey);
    return true;
  } catch (const Refusal&) {
    throw;
  } catch (const std::exception& error) {
    // A login's waits for the lobby, which a banner that opens before it is set up would not outlast.
    if (FailureOf(error) == Failure::FullDisk) {
      const bool isLogin = mark.what == UserLoginReq::kName;
      noRoom_.try_emplace(session.accountKey, NoRoom{.dueAt = isLogin ? kNever : 0});
    }
    if (!mayGoUnsaved) throw;
    LogError(Format("[Server] {0} is answered, and what it changed waits: {1}", mark.what, error.what()));
    return false;
  }
}

const SavedAccount& Game::NeedAccount(const Session& session) const {
  const SavedAccount* saved = accounts_.Find(session.accountKey);
  Require(saved != nullptr, KTResult::UnknownUser);
  return *saved;
}

}  // namespace kest::server
