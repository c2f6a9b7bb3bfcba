#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "engine/text/random.h"
#include "protocol/fwd.h"
#include "server/call.h"
#include "server/events.h"
#include "server/host/account_store.h"
#include "server/host/hooks.h"
#include "server/host/kept_answers.h"

namespace kest::server {

struct SettledOrder;

struct GameOptions {
  std::filesystem::path dataFolder;
  // A player that is not known yet gets an advanced account.
  bool demo = false;
  int pushPort = 0;
  // Hears each push, with the token of the channel that it is for.
  std::function<void(const std::string& token, const KTFrame& push)> onPush;
  // Hears of each request that a player makes of her account.
  std::function<void(const std::string& account)> onRequest;
  // The JSON of a SeasonContent: the event gachas and events that the server runs. Without it there are none.
  std::string seasonContent;
};

// The game server without its sockets. One lock guards it, so any thread may call; a change to an account, a new
// account and an account opened at a login let it go while they are on the disk, holding only that account.
// Deflates answers that reach `from` bytes at zlib's `level`.
struct AnswerPacking {
  std::size_t from = SIZE_MAX;
  int level = -1;
};

class Game {
 public:
  Game(const KeTableReader& readTable, GameOptions options);

  // `session` is the client's cookie, which a LoginReq replaces. `requestId`, when the client sends one, stays the same
  // when it sends the request again after losing the answer: the repeat gets the answer already given, and nothing is
  // done twice. An answer that changed the account is saved with the change and kept by session, so this holds after a
  // restart or a crash too. `isRepeatOnly` asks for that answer alone: a request not answered before is refused, and
  // not carried out.
  // An answer that reaches `packing.from` bytes, that no hook watches and that is not kept, comes deflated
  // (`Answer::packed`), written into the stream a piece of about that size at a time.
  Answer Handle(std::string_view request, std::string_view body, std::string& session, std::string_view requestId = {},
                bool isRepeatOnly = false, AnswerPacking packing = {});
  // The store's word that the player of this session paid for a product. False when the session is unknown or a
  // newer login has displaced it.
  // False for a session that does not stand; `refusal`, when given, gets what the server answered the store.
  bool SettlePurchase(const std::string& session, const StorePurchase& purchase, KTResult* refusal = nullptr);
  // The chat service's word that the player of this session said something on a channel. False when the session is
  // unknown or displaced.
  bool HearChat(const std::string& session, const ChatHeard& heard);
  // Raises Tick on every account whose user login still stands, each in a hold of the lock of its own.
  void Tick();
  // The account of the user login that gave out this token, if that login still stands. If so, what the channel's
  // client should be told on arrival is pushed at once, ahead of anything later.
  std::optional<std::string> AcceptsChannel(const NotiLoginReq& login);
  // From now on the game rolls its own dice from `seed`, so that the same requests meet the same chances: each kind of
  // request, and the ticks, roll their own sequence, whatever the process or the other requests draw in between.
  // Unseeded, it shares the process's source of chance.
  void SeedDice(std::uint64_t seed);

  // For tests: works on the account that logged in last, as a handler would. A refusal is thrown.
  void Edit(const std::function<void(Call&)>& work);
  // The same without keeping anything: `game.Read([](Call& call) { return call.user.lv; })`.
  template <class Query>
  auto Read(Query query) {
    const Locked lock(mutex_);
    AwaitAccount(latest_.accountKey);
    Call call(tables_, season_, NeedAccount(latest_), Call::Work::OnCopies);
    return query(call);
  }

  // For tests: returns once the backups that changes made due are taken.
  void AwaitBackups() { accounts_.AwaitBackups(); }

  const KeTableSet& Tables() const { return tables_; }

  Hooks hooks;

 private:
  // The game's lock, which a change lets go while it writes to the disk.
  class Locked {
   public:
    explicit Locked(std::mutex& mutex);
    ~Locked();
    Locked(const Locked&) = delete;

   private:
    std::unique_lock<std::mutex> lock_;
    std::unique_lock<std::mutex>* outer_;
  };

  struct Session {
    std::string platformId;
    // Both are set by the user login.
    std::string accountKey;
    std::string pushToken;
    // The same player has logged in again since.
    bool isReplaced = false;
    // When the world last ticked for it, or when she logged in.
    std::int64_t tickedAt = 0;
    // Its last tick failed, and was logged.
    bool isTickFailing = false;
  };

  // Marks the account as one request's alone until it goes, and wakes those that wait for it then.
  class Busy {
   public:
    Busy(Game& game, std::string key);
    ~Busy();
    Busy(const Busy&) = delete;

   private:
    Game& game_;
    const std::string key_;
  };

  static bool IsTicking(const Session& session);
  void TickSession(const std::string& id, std::int64_t now);
  records::AnyRecord Dispatch(const records::AnyRecord& request, std::string& sessionId);
  static Answer WriteAnswer(const records::AnyRecord& response, std::size_t expectedBytes,
                            const AnswerPacking& packing);
  static records::AnyRecord Detached(const records::AnyRecord& response);
  std::optional<Answer> GivenAnswer(std::string_view request, std::string_view requestId,
                                    const std::string& sessionId) const;
  void Remember(std::string_view request, std::string_view requestId, const std::string& sessionId,
                const Answer& answer);
  Ref<LoginRes> LogIn(const LoginReq& request, std::string& sessionId);
  void Reopen(const std::string& key);
  // Every player, those whose accounts are being written among them.
  List<Ref<UserProto>> Users() const;
  Ref<ServerInfoRes> ListServers(const std::string& platformId) const;
  void CheckUserName(int serverIdx, const std::string& name) const;
  void Register(const std::string& platformId, const UserRegisterReq& request, bool isDemo);
  records::AnyRecord LogInUser(Session& session, const Ref<UserLoginReq>& request);
  List<Ref<SettledOrder>> OrdersToDeliver(const Session& session) const;
  void DeliverAgain(const Session& session, const List<Ref<SettledOrder>>& orders);
  records::AnyRecord RunHandler(const Session& session, const records::AnyRecord& request);
  // `mark` says what the work is, should its change be lost. `response`, when given, is where the work leaves its
  // answer, which is saved with the change. Work that `mayGoUnsaved` is answered even where its change cannot be
  // written, and what it changed is put back.
  void Transact(const Session& session, JournalMark mark, const std::function<void(Call&)>& work,
                const records::AnyRecord* response = nullptr, bool mayGoUnsaved = false);
  void TellOfNoRoom(const Session& session);
  bool Save(const Session& session, const std::vector<RecordChange>& changes, const JournalMark& mark,
            const JournalledAnswer* answer, bool mayGoUnsaved);
  const SavedAccount& NeedAccount(const Session& session) const;
  // Waits, letting the lock go, while another request works on the account.
  void AwaitAccount(const std::string& key);
  // What the API answers anything on a session that it does not take, unknown or displaced by a newer login of the
  // same player; nothing for one that it takes.
  std::optional<KTResult> SessionRefusal(const std::string& sessionId) const;
  // The session of a user login that still stands, or null.
  Session* StandingSession(const std::string& sessionId);
  // The dice of one kind of work, while the game's lock is held; null when unseeded.
  Random::Source* DiceFor(std::string_view work);

  const GameOptions options_;
  KeptAnswers answers_;
  KeTableSet tables_;
  SeasonContent season_;
  std::mutex mutex_;
  // The accounts that a request works on, and word that one is done.
  std::set<std::string, std::less<>> busy_;
  std::condition_variable freed_;
  // The players of the new accounts being written, by key: their names and numbers are taken meanwhile.
  std::map<std::string, Ref<UserProto>, std::less<>> registering_;
  std::optional<std::uint64_t> diceSeed_;
  std::map<std::string, Random::Source, std::less<>> dice_;
  AccountStore accounts_;
  // The accounts whose last change found no room on the disk, and when she was last told of it.
  struct NoRoom {
    std::optional<std::int64_t> toldAt;
    std::int64_t dueAt = 0;
  };
  std::map<std::string, NoRoom, std::less<>> noRoom_;
  std::map<std::string, Session> sessions_;
  struct LastAnswer {
    std::string requestId;
    std::string request;
    Answer answer;
  };
  // The last few answers given on each session to requests with an id, refusals and answers before a user login
  // included, for the sessions answered last, in the order of their first answers.
  std::map<std::string, std::deque<LastAnswer>, std::less<>> lastAnswers_;
  std::deque<std::string> answeredSessions_;
  // The request with an id that is being handled.
  struct InHand {
    std::string sessionId;
    std::string requestId;
    std::string request;
  };
  std::optional<InHand> inHand_;
  // About how long the answer being made will be, when it tells of a whole account.
  std::size_t answerBytes_ = 0;
  Session latest_;
};

}  // namespace kest::server
