#include "protocol/battle_guild/chat.h"

#include <string_view>

#include "protocol/core/push.h"
#include "server/handler.h"
#include "server/handlers/chatter_state.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/neighbours.h"
#include "tables/catalogue/presentation_rows.h"

namespace kest::server {
namespace {

using enum ChatMessageType;

constexpr std::int64_t kFirstChatterDelay = 20;
constexpr std::int64_t kChatterInterval = 70;
// Each line comes somewhere in the next this many seconds on top of the interval.
constexpr std::int64_t kChatterSpread = 50;
constexpr int kSpeechBubbleType = 2;

std::int64_t Spread(std::uint64_t seed, int count, std::int64_t spread) {
  return static_cast<std::int64_t>(Mix(seed ^ static_cast<std::uint64_t>(count)) % static_cast<std::uint64_t>(spread));
}

int SpeakerOf(int everyone, std::uint64_t seed, int count) {
  return static_cast<int>(Mix(seed + static_cast<std::uint64_t>(count)) % static_cast<std::uint64_t>(everyone));
}

// Anyone but the one who spoke.
int AnswererOf(int everyone, int speaker, std::uint64_t seed, int count) {
  const int answerer = SpeakerOf(everyone, ~seed, count);
  return answerer != speaker ? answerer : (speaker + 1) % everyone;
}

// One of her guild who said good night is asleep: the next one speaks instead.
int Awake(Call& call, const List<Neighbour>& everyone, int speaker) {
  for (int tried = 0; tried < everyone.Count() && IsGoneForTheNight(call, everyone[speaker].user_idx); ++tried) {
    speaker = (speaker + 1) % everyone.Count();
  }
  return speaker;
}

}  // namespace

// Accounts share nothing, so a message comes back to its sender alone.
KEST_HANDLE(ChatMessageReq) {
  const ChatHeard heard{req.chat_message_type, req.chat_message, req.speech_bubble_id};
  RequireSayable(call, heard);
  call.Push(ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID, HerLine(call, heard));
  call.Raise(heard);
}

// The channel keeps her line, and someone answers her now and then. What the chat service tells comes here alone, so
// it meets the same rules as a line sent to the server.
KEST_ON(ChatHeard) {
  RequireSayable(call, event);
  if (event.channel != ServerChat) return;
  ChatterState& state = call.State<ChatterState>();
  Keep(call, state.said, Share(HerLine(call, event)));
  const int count = state.heard++;
  const HeardKind kind = KindOf(event.text);
  if (!IsAnswered(kind, count)) return;
  std::string answer = AnswerTo(call, kind, count, call.user.user_name);
  if (answer.empty()) return;
  const std::uint64_t seed = ChatterSeed(call);
  const auto everyone = SharedNeighbours(call);
  const Neighbour& answerer = (*everyone)[Awake(call, *everyone, SpeakerOf(everyone->Count(), ~seed, count))];
  const std::int64_t at = AnswerAt(call.now, seed ^ static_cast<std::uint64_t>(count));
  state.due.push_back(Share(SaidBy(ServerChat, answerer, std::move(answer), at)));
}

KEST_ON(ChannelOpened) { Retell(call, call.State<ChatterState>().said); }

// The neighbours chat on the server channel now and then, while the player is there to read it, and answer each
// other's questions.
KEST_ON(Tick) {
  ChatterState& state = call.State<ChatterState>();
  if (IsLongOverdue(state.next_at, call.now, kChatterInterval + kChatterSpread)) {
    DropOverdue(state.due, call.now);
    state.next_at = 0;
  }
  PushDue(call, state.due, state.said);
  if (state.next_at == 0 || state.next_at > call.now + kFirstChatterDelay + kChatterInterval + kChatterSpread) {
    state.next_at = call.now + kFirstChatterDelay;
    return;
  }
  if (state.next_at > call.now) return;

  const auto bubble = call.tables.Emoticon().Find([](const auto& row) { return row->Type == kSpeechBubbleType; });
  const std::uint64_t seed = ChatterSeed(call);
  const auto everyone = SharedNeighbours(call);
  const auto& lines = Words().chatter;
  while (state.next_at <= call.now) {
    const int count = state.count;
    const auto index = NextLine(lines, seed, state.count, DayPartAt(call, state.next_at));
    if (!index) break;
    const ChatterLine& line = lines[static_cast<std::size_t>(*index)];
    const int speaker = Awake(call, *everyone, SpeakerOf(everyone->Count(), seed, count));
    auto said = SaidBy(ServerChat, (*everyone)[speaker], WithEmoticon(line.text, line.emoticon), state.next_at);
    said.speech_bubble_id = bubble && count % 3 == 0 ? bubble->Id : 0;
    state.due.push_back(Share(std::move(said)));
    if (!line.answer.empty()) {
      const std::int64_t at = AnswerAt(state.next_at, seed ^ static_cast<std::uint64_t>(count));
      const Neighbour& answerer =
          (*everyone)[Awake(call, *everyone, AnswererOf(everyone->Count(), speaker, seed, count))];
      state.due.push_back(Share(SaidBy(ServerChat, answerer, line.answer, at)));
    }
    state.next_at += kChatterInterval + Spread(seed, count, kChatterSpread);
  }
  PushDue(call, state.due, state.said);
}

}  // namespace kest::server
