#include "server/server_rules/chatter.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "engine/text/strings.h"
#include "protocol/battle_guild/guild_member.h"

namespace kest::server {
namespace {

// The marker that an emoticon id travels between, at the end of a line.
constexpr std::string_view kEmoticonMarker = "\u00aa";
constexpr char kNamePlaceholder = '~';
// What she says without greeting, asking or thanking is answered one time in this many.
constexpr int kOtherAnsweredEvery = 3;
constexpr int kMorningFrom = 5;
constexpr int kAfternoonFrom = 11;
constexpr int kEveningFrom = 17;
constexpr int kNightFrom = 22;

// The same order for an account every time, so that a line is said again only after all the others.
std::vector<int> OrderOf(int count, std::uint64_t seed) {
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  for (int i = count - 1; i > 0; --i) {
    const auto j = static_cast<int>(Mix(seed ^ static_cast<std::uint64_t>(i)) % static_cast<std::uint64_t>(i + 1));
    std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
  }
  return order;
}

// The words of a line, in lower case, without what lies between them.
std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words(1);
  for (const char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      words.back().push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

bool IsGreeting(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const std::string& first = words.front();
  for (const std::string_view greeting : {"hi", "hello", "hey", "hiya", "morning", "evening", "yo", "howdy"}) {
    if (first == greeting) return true;
  }
  return first == "good" && words.size() > 1 &&
         (words[1] == "morning" || words[1] == "afternoon" || words[1] == "evening");
}

bool IsThanks(const std::vector<std::string>& words) {
  return std::ranges::any_of(
      words, [](const std::string& word) { return word.starts_with("thank") || word == "thx" || word == "ty"; });
}

const AddressedLines& AnswersOf(HeardKind kind) {
  const NeighbourWords& words = Words();
  switch (kind) {
    case HeardKind::Greeting: return words.greetingAnswers;
    case HeardKind::Question: return words.questionAnswers;
    case HeardKind::Thanks: return words.thanksAnswers;
    case HeardKind::Other: break;
  }
  return words.otherAnswers;
}

}  // namespace

DayPart DayPartAt(const Call& call, std::int64_t at) {
  const std::int64_t hour = ((at + call.constants.BaseTimeZone * kSecondsPerHour) % kSecondsPerDay + kSecondsPerDay) %
                            kSecondsPerDay / kSecondsPerHour;
  if (hour >= kMorningFrom && hour < kAfternoonFrom) return DayPart::Morning;
  if (hour >= kAfternoonFrom && hour < kEveningFrom) return DayPart::Afternoon;
  if (hour >= kEveningFrom && hour < kNightFrom) return DayPart::Evening;
  return DayPart::Night;
}

std::optional<int> NextLine(const std::vector<ChatterLine>& lines, std::uint64_t seed, int& position, DayPart part) {
  const int count = static_cast<int>(lines.size());
  const std::vector<int> order = OrderOf(count, seed);
  for (int tried = 0; tried < count; ++tried) {
    const int index = order[static_cast<std::size_t>(position++ % count)];
    const DayPart when = lines[static_cast<std::size_t>(index)].when;
    if (when == DayPart::Any || when == part) return index;
  }
  return std::nullopt;
}

std::string Addressed(std::string_view line, std::string_view name) {
  std::string text;
  for (const char c : line) {
    if (c == kNamePlaceholder) {
      text.append(name);
    } else {
      text.push_back(c);
    }
  }
  return text;
}

std::string WithEmoticon(std::string_view text, int emoticon) {
  std::string line(text);
  if (emoticon != 0) line += std::string(kEmoticonMarker) + std::to_string(emoticon) + std::string(kEmoticonMarker);
  return line;
}

HeardKind KindOf(std::string_view said) {
  // What she typed, without the emoticon after it.
  const std::string text = Trim(said.substr(0, std::min(said.find(kEmoticonMarker), said.size())));
  if (text.ends_with('?')) return HeardKind::Question;
  const std::vector<std::string> words = WordsOf(text);
  if (IsThanks(words)) return HeardKind::Thanks;
  return IsGreeting(words) ? HeardKind::Greeting : HeardKind::Other;
}

bool IsAnswered(HeardKind kind, int count) { return kind != HeardKind::Other || count % kOtherAnsweredEvery == 0; }

std::string AnswerTo(HeardKind kind, int count, std::string_view name) {
  const AddressedLines& answers = AnswersOf(kind);
  if (answers.empty()) return "";
  return Addressed(answers[static_cast<std::size_t>(count) % answers.size()], name);
}

namespace {

// Who says a line, as the push channel names them.
struct Speaker {
  decltype(ChatMessageNoti::user_idx) idx;
  const std::string& name;
  decltype(ChatMessageNoti::portrait_id) portrait;
  decltype(ChatMessageNoti::guild_idx) guild;
};

ChatMessageNoti Said(ChatMessageType channel, const Speaker& speaker, std::string text, std::int64_t at) {
  return {.chat_message_type = channel,
          .chat_message = std::move(text),
          .user_idx = speaker.idx,
          .user_name = speaker.name,
          .portrait_id = speaker.portrait,
          .guild_idx = speaker.guild,
          .send_time = at};
}

}  // namespace

ChatMessageNoti SaidBy(ChatMessageType channel, const GuildMemberProto& speaker, std::string text, std::int64_t at) {
  return Said(channel, {speaker.member_idx, speaker.member_name, speaker.portrait_id, speaker.guild_idx},
              std::move(text), at);
}

ChatMessageNoti SaidBy(ChatMessageType channel, const Neighbour& speaker, std::string text, std::int64_t at) {
  return Said(channel, {speaker.user_idx, speaker.user_name, speaker.portrait_id, speaker.guild_idx}, std::move(text),
              at);
}

std::int64_t AnswerAt(std::int64_t after, std::uint64_t dice) {
  return after + kAnswerDelay + static_cast<std::int64_t>(Mix(dice) % static_cast<std::uint64_t>(kAnswerSpread));
}

void PushDue(Call& call, List<Ref<ChatMessageNoti>>& due) {
  constexpr int most = kMostChatterAtOnce + 1;
  // By time, and those of the same time in the order they were said.
  std::vector<std::pair<std::int64_t, int>> order;
  for (int i = 0; i < due.Count(); ++i) {
    if (due[i]->send_time <= call.now) order.emplace_back(due[i]->send_time, i);
  }
  std::ranges::sort(order);
  for (std::size_t i = order.size() > static_cast<std::size_t>(most) ? order.size() - most : 0; i < order.size(); ++i) {
    call.Push(ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID, *due[order[i].second]);
  }
  std::erase_if(due, [&](const auto& line) { return line->send_time <= call.now; });
}

}  // namespace kest::server
