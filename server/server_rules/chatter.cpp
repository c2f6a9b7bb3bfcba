#include "server/server_rules/chatter.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "engine/text/date_time.h"
#include "engine/text/random.h"
#include "engine/text/strings.h"
#include "protocol/battle_guild/guild_member.h"
#include "server/handlers/chatter_state.h"
#include "server/handlers/guild_chatter_state.h"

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
// Days of the week count from Sunday.
constexpr int kSaturday = 6;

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

bool IsAnyOf(std::string_view word, std::initializer_list<std::string_view> candidates) {
  return std::ranges::find(candidates, word) != candidates.end();
}

bool IsGreeting(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const std::string& first = words.front();
  if (IsAnyOf(first, {"hi", "hello", "hey", "hiya", "morning", "evening", "yo", "howdy"})) return true;
  return first == "good" && words.size() > 1 && IsAnyOf(words[1], {"morning", "afternoon", "evening"});
}

bool IsThanks(const std::vector<std::string>& words) {
  return std::ranges::any_of(
      words, [](const std::string& word) { return word.starts_with("thank") || word == "thx" || word == "ty"; });
}

// Words that may open a question without telling what kind it is.
bool IsLeadIn(std::string_view word) {
  return IsAnyOf(word, {"hi",  "hello",    "hey", "hiya", "yo",    "so",       "ok",   "okay", "um",   "uh",   "guys",
                        "all", "everyone", "and", "but",  "quick", "question", "also", "oh",   "well", "sorry"});
}

// Words after "anyone" or "who is" that ask who comes along.
bool IsJoining(std::string_view word) {
  return IsAnyOf(word, {"up", "in", "free", "joining", "coming", "want", "wants", "around", "online", "fancy", "keen",
                        "staying", "going", "playing"});
}

// "Is anyone else still up?", "anybody around?": whether anyone is there, asked at its end.
bool AsksWhoIsThere(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator end) {
  if (!IsAnyOf(*first, {"is", "are", "anyone", "anybody", "someone", "somebody"})) return false;
  const auto last = std::find_if_not(first, end, [](const std::string& word) {
    return IsAnyOf(word, {"is", "are", "anyone", "anybody", "someone", "somebody", "else", "still"});
  });
  return last != end && last + 1 == end && IsAnyOf(*last, {"up", "awake", "around", "online", "here", "there", "on"}) &&
         std::any_of(first, last, [](const std::string& word) {
           return IsAnyOf(word, {"anyone", "anybody", "someone", "somebody"});
         });
}

bool IsAskingVerb(std::string_view word) {
  return IsAnyOf(word, {"is",    "are",    "am",    "do",     "does",  "did",  "can", "could",  "will",
                        "would", "should", "have",  "has",    "was",   "were", "may", "might",  "isnt",
                        "dont",  "cant",   "arent", "doesnt", "didnt", "wont", "any", "anyone", "anybody"});
}

// The words that ask what, which, when, where, who, why or how, or one of them with a slip of the keys that makes no
// other word that asks.
bool IsQuestionWord(std::string_view word) {
  static constexpr std::string_view kWords[] = {"what", "which", "how",  "where",  "who",  "whose", "why",
                                                "when", "whats", "hows", "wheres", "whos", "whens"};
  if (std::ranges::find(kWords, word) != std::end(kWords)) return true;
  return !IsAskingVerb(word) &&
         std::ranges::any_of(kWords, [&](std::string_view known) { return IsLike(word, known); });
}

// "who's online", "who is around now": who is in the game, not who comes along.
bool AsksWhoIsOn(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator end) {
  if (!IsAnyOf(*first, {"who", "whos"})) return false;
  auto next = first + 1;
  if (next != end && IsAnyOf(*next, {"is", "are", "else"})) ++next;
  if (next == end || !IsAnyOf(*next, {"online", "on", "around", "here", "about"})) return false;
  return std::all_of(next + 1, end, [](const std::string& word) {
    return IsAnyOf(word, {"now", "today", "tonight", "right", "at", "the", "moment", "still", "currently"});
  });
}

HeardKind KindOfQuestion(const std::vector<std::string>& words) {
  const auto first = std::ranges::find_if_not(words, IsLeadIn);
  if (first == words.end()) return HeardKind::Unclear;
  if (AsksWhoIsThere(first, words.end())) return HeardKind::Presence;
  if (AsksWhoIsOn(first, words.end())) return HeardKind::OpenQuestion;
  const auto after = [&](std::ptrdiff_t offset) {
    return words.end() - first > offset ? std::string_view(first[offset]) : std::string_view();
  };
  // "who's in charge?" asks who leads.
  const bool joins = IsJoining(after(1)) && !(after(1) == "in" && after(2) == "charge");
  if (IsAnyOf(*first, {"anyone", "anybody", "who", "whos"}) && joins) return HeardKind::Invitation;
  if (*first == "who" && IsAnyOf(after(1), {"is", "else"}) && IsJoining(after(2))) return HeardKind::Invitation;
  if (IsAnyOf(*first, {"shall", "lets", "wanna"}) || (*first == "want" && after(1) == "to")) {
    return HeardKind::Invitation;
  }
  if (IsAskingVerb(*first)) return HeardKind::YesNoQuestion;
  if (IsQuestionWord(*first)) return HeardKind::OpenQuestion;
  // "war when?": the asking word may come last.
  if (std::any_of(first, words.end(), [](const std::string& word) { return IsQuestionWord(word); })) {
    return HeardKind::OpenQuestion;
  }
  return HeardKind::Unclear;
}

// Who or what a question without its mark asks after its verb: "is there...", "did I...", "can Ruby...".
bool IsAskedOf(std::string_view word) {
  if (IsAnyOf(word, {"i",       "you",     "we",       "they",     "he",       "she", "it",   "there", "anyone",
                     "anybody", "someone", "somebody", "everyone", "anything", "the", "this", "that",  "these",
                     "those",   "our",     "my",       "your",     "a",        "an",  "any",  "ur",    "u"})) {
    return true;
  }
  return std::ranges::any_of(Words().names, [&](const std::string& name) {
    const std::vector<std::string> named = WordsOf(name);
    return !named.empty() && named.front() == word;
  });
}

// A question typed without its mark: it opens with an asking word, or with a verb that asks something of someone.
// "what a day" and "how lovely" exclaim.
std::optional<HeardKind> KindOfUnmarked(const std::vector<std::string>& words) {
  const auto first = std::ranges::find_if_not(words, IsLeadIn);
  if (first == words.end() || first + 1 == words.end()) return std::nullopt;
  const std::string_view next = first[1];
  if (IsQuestionWord(*first)) {
    if (IsAnyOf(next, {"a", "an"})) return std::nullopt;
    const bool asksHow = IsAnyOf(next, {"do", "does", "did", "can", "is", "are", "was", "were", "will", "should",
                                        "would", "much", "many", "long", "to", "come", "often", "far", "old"});
    if (IsLike(*first, "how") && !asksHow) return std::nullopt;
    return KindOfQuestion(words);
  }
  // "do it" bids; "do you" asks.
  const bool asksSomeone =
      IsAnyOf(*first, {"do", "dont"}) ? IsAnyOf(next, {"i", "you", "we", "they", "anyone", "u"}) : IsAskedOf(next);
  if (IsAskingVerb(*first) && asksSomeone) return KindOfQuestion(words);
  return std::nullopt;
}

// The words of a question: an apostrophe joins its word's halves, so that "who's" reads as "whos".
std::vector<std::string> QuestionWordsOf(std::string_view text) {
  std::string joined;
  for (const char c : text) {
    if (c != '\'') joined.push_back(c);
  }
  return WordsOf(joined);
}

}  // namespace

std::string FormOf(std::string_view word) {
  // The shortest that an ending leaves, so that "is" and "bus" stay as they are.
  constexpr std::size_t kShortestStem = 3;
  const auto drop = [&](std::string_view ending) {
    return word.size() >= ending.size() + kShortestStem && word.ends_with(ending);
  };
  std::string_view stem = word;
  if (drop("ies")) return std::string(word.substr(0, word.size() - 3)) + "y";
  for (const std::string_view ending : {"ing", "ers", "er", "ed"}) {
    if (drop(ending)) {
      stem = word.substr(0, word.size() - ending.size());
      break;
    }
  }
  if (stem == word && (drop("sses") || drop("oes"))) stem = word.substr(0, word.size() - 2);
  if (stem == word && drop("s") && !word.ends_with("ss")) stem = word.substr(0, word.size() - 1);
  return std::string(stem);
}

bool IsLike(std::string_view typed, std::string_view known) {
  if (typed == known) return true;
  // A slip past the first letter: few words start alike and differ there, and "then" is not "when".
  constexpr std::size_t kShortestForgiven = 3;
  constexpr std::size_t kShortestChanged = 5;
  if (known.size() < kShortestForgiven || typed.empty()) return false;
  std::size_t same = 0;
  while (same < typed.size() && same < known.size() && typed[same] == known[same]) ++same;
  const auto restEqual = [&](std::size_t typedFrom, std::size_t knownFrom) {
    return typed.substr(typedFrom) == known.substr(knownFrom);
  };
  if (typed.size() == known.size()) {
    // Two neighbours swapped, the first two among them: "wehn", "hwen".
    if (same + 1 < typed.size() && typed[same] == known[same + 1] && typed[same + 1] == known[same] &&
        restEqual(same + 2, same + 2)) {
      return true;
    }
    return same > 0 && known.size() >= kShortestChanged && restEqual(same + 1, same + 1);
  }
  // A letter missed: "wr" for "war".
  if (typed.size() + 1 == known.size()) return same > 0 && restEqual(same, same + 1);
  // A letter added.
  if (typed.size() == known.size() + 1)
    return same > 0 && known.size() >= kShortestChanged && restEqual(same + 1, same);
  return false;
}

std::vector<std::string> WordFormsOf(std::string_view text) {
  std::vector<std::string> forms = QuestionWordsOf(text);
  for (std::string& word : forms) word = FormOf(word);
  return forms;
}

namespace {

// From after the last mark that ends a sentence, of a text without the marks that end it.
std::string_view LastSentenceOf(std::string_view text) {
  const std::size_t end = text.find_last_of(".!?");
  return end == std::string_view::npos ? text : text.substr(end + 1);
}

// Her world's part of the talk's seed, drawn the first time that it is asked for.
std::uint64_t WorldSeed(Call& call) {
  ChatterState& state = call.State<ChatterState>();
  constexpr int kHalf = 1 << 30;
  if (state.world_seed <= 0) {
    const auto high = static_cast<std::uint64_t>(Random::Range(1, kHalf));
    state.world_seed = static_cast<std::int64_t>(high << 31 | static_cast<std::uint64_t>(Random::Range(0, kHalf)));
  }
  return static_cast<std::uint64_t>(state.world_seed);
}

bool IsSaidIn(const List<Ref<ChatMessageNoti>>& lines, std::string_view text, std::int64_t since) {
  return std::ranges::any_of(lines,
                             [&](const auto& line) { return line->send_time >= since && line->chat_message == text; });
}

}  // namespace

std::uint64_t ChatterSeed(Call& call) { return Mix(NeighbourSeed(call) ^ WorldSeed(call)); }

std::vector<int> OrderOf(int count, std::uint64_t seed) {
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  for (int i = count - 1; i > 0; --i) {
    const auto j = static_cast<int>(Mix(seed ^ static_cast<std::uint64_t>(i)) % static_cast<std::uint64_t>(i + 1));
    std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
  }
  return order;
}

DayPart DayPartAt(const Reading& call, std::int64_t at) {
  const std::int64_t hour = ((at + call.constants.BaseTimeZone * kSecondsPerHour) % kSecondsPerDay + kSecondsPerDay) %
                            kSecondsPerDay / kSecondsPerHour;
  if (hour >= kMorningFrom && hour < kAfternoonFrom) return DayPart::Morning;
  if (hour >= kAfternoonFrom && hour < kEveningFrom) return DayPart::Afternoon;
  if (hour >= kEveningFrom && hour < kNightFrom) return DayPart::Evening;
  return DayPart::Night;
}

bool SuitsTheTime(const Reading& call, const ChatterLine& line, std::int64_t at) {
  if (line.when != DayPart::Any && line.when != DayPartAt(call, at)) return false;
  if (line.days == WeekPart::Any) return true;
  const int sinceSunday = DateTime::FromUnixSeconds(at).AddHours(call.constants.BaseTimeZone).DayOfWeek();
  const bool isWeekend = sinceSunday == 0 || sinceSunday == kSaturday;
  return isWeekend == (line.days == WeekPart::Weekend);
}

std::optional<int> NextLine(const std::vector<ChatterLine>& lines, std::uint64_t seed, int& position, DayPart part) {
  return NextLine(lines, seed, position,
                  [part](const ChatterLine& line) { return line.when == DayPart::Any || line.when == part; });
}

std::optional<int> NextLine(const std::vector<ChatterLine>& lines, std::uint64_t seed, int& position,
                            const std::function<bool(const ChatterLine&)>& suits) {
  const int count = static_cast<int>(lines.size());
  const std::vector<int> order = OrderOf(count, seed);
  for (int tried = 0; tried < count; ++tried) {
    const int index = order[static_cast<std::size_t>(position++ % count)];
    if (suits(lines[static_cast<std::size_t>(index)])) return index;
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
  // What she typed, without the emoticon after it, and without the marks that end it: "war when??" asks once.
  const std::string text = Trim(said.substr(0, std::min(said.find(kEmoticonMarker), said.size())));
  const std::string_view asked = std::string_view(text).substr(0, text.find_last_not_of("?! ") + 1);
  const bool isMarked = text.find('?', asked.size()) != std::string::npos;
  // A greeting or an exclamation before a question leaves the question to answer.
  const std::vector<std::string> last = QuestionWordsOf(LastSentenceOf(asked));
  if (isMarked) return KindOfQuestion(last);
  if (const auto kind = KindOfUnmarked(last)) return *kind;
  const std::vector<std::string> words = WordsOf(text);
  if (IsThanks(words)) return HeardKind::Thanks;
  return IsGreeting(words) ? HeardKind::Greeting : HeardKind::Other;
}

bool IsAnswered(HeardKind kind, int count) {
  if (kind == HeardKind::Unclear) return false;
  return kind != HeardKind::Other || count % kOtherAnsweredEvery == 0;
}

const AddressedLines& AnswersOf(HeardKind kind) {
  static const AddressedLines none;
  const NeighbourWords& words = Words();
  switch (kind) {
    case HeardKind::Greeting: return words.greetingAnswers;
    case HeardKind::OpenQuestion: return words.openAnswers;
    case HeardKind::YesNoQuestion: return words.yesNoAnswers;
    case HeardKind::Invitation: return words.invitationAnswers;
    case HeardKind::Presence: return words.presenceAnswers;
    case HeardKind::Thanks: return words.thanksAnswers;
    case HeardKind::Other: return words.otherAnswers;
    case HeardKind::Unclear: break;
  }
  return none;
}

namespace {

// The topic that her question names, of those the neighbours answer; none for another line.
const NeighbourWords::TopicAnswers* TopicOf(std::string_view said, HeardKind kind) {
  // Who comes along is answered yes or no, whatever it is to.
  if (kind != HeardKind::OpenQuestion && kind != HeardKind::YesNoQuestion) return nullptr;
  const std::vector<std::string> words = WordFormsOf(said);
  for (const auto& topic : Words().topicAnswers) {
    const bool named = std::ranges::any_of(words, [&](const std::string& word) {
      return std::ranges::any_of(topic.words, [&](const std::string& named) { return FormOf(named) == word; });
    });
    if (named) return &topic;
  }
  return nullptr;
}

void AddKindAnswers(std::vector<std::string>& answers, HeardKind kind, std::string_view name, std::uint64_t dice) {
  const AddressedLines& lines = AnswersOf(kind);
  for (std::size_t tried = 0; tried < lines.size(); ++tried) {
    answers.push_back(Addressed(lines[(dice + tried) % lines.size()], name));
  }
}

}  // namespace

std::vector<std::string> AnswersTo(const TalkTopics& topics, std::string_view said, HeardKind kind,
                                   std::string_view name, std::uint64_t dice, const TellsHold& holds) {
  std::vector<std::string> answers;
  if (const auto* topic = TopicOf(said, kind)) {
    const auto& lines = topic->answers;
    for (const bool tellsOfTheGuild : {true, false}) {
      for (std::size_t tried = 0; tried < lines.size(); ++tried) {
        const ChatterLine& line = lines[(dice + tried) % lines.size()];
        if ((line.tells != LineTells::Nothing) != tellsOfTheGuild) continue;
        if (tellsOfTheGuild && (!holds || !holds(line))) continue;
        const auto composed = Compose(line, topics, {}, Mix(dice ^ tried));
        if (composed) answers.push_back(Addressed(composed->text, name));
      }
    }
  }
  AddKindAnswers(answers, kind, name, dice);
  return answers;
}

std::vector<std::string> PossibleAnswersTo(const TalkTopics& topics, std::string_view said, HeardKind kind,
                                           std::string_view name) {
  std::vector<std::string> answers;
  if (const auto* topic = TopicOf(said, kind)) {
    for (const ChatterLine& line : topic->answers) {
      const std::string_view text = line.text;
      if (line.first != Topic::Hero) {
        answers.push_back(Addressed(text, name));
        continue;
      }
      for (const std::string& hero : topics.heroes) {
        std::string filled(text);
        filled.replace(filled.find("%1"), 2, hero);
        answers.push_back(Addressed(filled, name));
      }
    }
  }
  AddKindAnswers(answers, kind, name, 0);
  return answers;
}

std::string AnswerTo(Call& call, std::string_view said, HeardKind kind, int count, std::string_view name,
                     const TellsHold& holds, const std::optional<std::vector<std::string>>& known) {
  // What is so is told, or nothing: a guess would gainsay it.
  if (known) {
    const auto fresh =
        std::ranges::find_if(*known, [&](const std::string& answer) { return !IsSaidLately(call, answer); });
    return fresh != known->end() ? *fresh : "";
  }
  const std::uint64_t dice = Mix(ChatterSeed(call) ^ static_cast<std::uint64_t>(count));
  for (std::string& answer : AnswersTo(TopicsOf(call.tables), said, kind, name, dice, holds)) {
    if (!IsSaidLately(call, answer)) return answer;
  }
  return "";
}

bool IsSaidLately(Call& call, std::string_view text) {
  const std::int64_t since = call.now - kSecondsPerHour;
  const ChatterState& world = call.State<ChatterState>();
  const GuildChatterState& guild = call.State<GuildChatterState>();
  return IsSaidIn(world.said, text, since) || IsSaidIn(world.due, text, since) || IsSaidIn(guild.said, text, since) ||
         IsSaidIn(guild.due, text, since);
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

ChatMessageNoti HerLine(const Reading& call, const ChatHeard& heard) {
  return {.chat_message_type = heard.channel,
          .chat_message = heard.text,
          .speech_bubble_id = heard.speech_bubble_id,
          .user_idx = call.user.user_idx,
          .user_name = call.user.user_name,
          .portrait_id = call.user.portrait_id,
          .guild_idx = call.user.guild_idx,
          .send_time = call.now};
}

namespace {

// A table that sets no length still gets one here, since every line is kept and told again.
constexpr int kLongestUnboundedLine = 500;
// An emoticon's marks and its id in digits.
constexpr std::size_t kEmoticonBytes = 2 * kEmoticonMarker.size() + 10;
// A character the input counts once takes up to three bytes.
constexpr std::size_t kBytesPerCharacter = 3;
// What a channel holds beside what it shows: the neighbours' lines of the hour.
constexpr int kKeptPerShown = 4;

int LongestLine(const Reading& call) {
  const int longest = call.constants.ChatMaxStringCnt;
  return longest > 0 ? longest : kLongestUnboundedLine;
}

// The text as typed: without the emoticon that the chat window adds at its end.
std::string_view TypedText(std::string_view line) {
  if (!line.ends_with(kEmoticonMarker)) return line;
  const std::string_view before = line.substr(0, line.size() - kEmoticonMarker.size());
  const std::size_t opening = before.rfind(kEmoticonMarker);
  if (opening == std::string_view::npos) return line;
  const std::string_view id = before.substr(opening + kEmoticonMarker.size());
  const bool isId =
      !id.empty() && id.size() <= 10 && std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; });
  return isId ? line.substr(0, opening) : line;
}

}  // namespace

void RequireSayable(const Reading& call, const ChatHeard& heard) {
  using enum ChatMessageType;
  Require(heard.channel == ServerChat || heard.channel == GuildChat, KTResult::BadType);
  Require(!heard.text.empty() && Utf16Length(TypedText(heard.text)) <= LongestLine(call), KTResult::BadParameter);
  if (heard.channel == ServerChat) {
    Require(call.user.lv >= call.constants.TotalChatReqLv, KTResult::BadLevel);
  } else {
    Require(call.account.guild != nullptr, KTResult::KTR_GUILD_NOT_GUILD_MEMBER);
  }
}

int KeptLineCount(const Reading& call) { return std::max(call.constants.Chat_LineMax_Open, 1); }

void Keep(const Reading& call, List<Ref<ChatMessageNoti>>& said, Ref<ChatMessageNoti> line) {
  said.push_back(std::move(line));
  const int shown = KeptLineCount(call);
  // Of the lines before those shown, the neighbours' of the last hour stay, so that nobody says again what was said in
  // it; hers are not needed for that.
  const std::int64_t hourAgo = call.now - kSecondsPerHour;
  const auto kept = said.end() - std::min(said.Count(), shown);
  said.erase(
      std::remove_if(said.begin(), kept,
                     [&](const auto& old) { return old->send_time < hourAgo || old->user_idx == call.user.user_idx; }),
      kept);
  const std::size_t mostBytes = static_cast<std::size_t>(kKeptPerShown * shown) *
                                (kBytesPerCharacter * static_cast<std::size_t>(LongestLine(call)) + kEmoticonBytes);
  std::size_t bytes = 0;
  for (const auto& old : said) bytes += old->chat_message.size();
  auto first = said.begin();
  while (said.end() - first > shown && (said.end() - first > kKeptPerShown * shown || bytes > mostBytes)) {
    bytes -= (*first++)->chat_message.size();
  }
  said.erase(said.begin(), first);
}

std::int64_t NotTheAnswerer(const Reading& call, const List<Ref<ChatMessageNoti>>& due,
                            const List<Ref<ChatMessageNoti>>& said) {
  const auto latest = [&](const List<Ref<ChatMessageNoti>>& lines) {
    Ref<ChatMessageNoti> last;
    for (const auto& line : lines) {
      if (line->user_idx != call.user.user_idx && (!last || line->send_time >= last->send_time)) last = line;
    }
    return last;
  };
  if (const auto coming = latest(due)) return coming->user_idx;
  const auto last = latest(said);
  if (!last) return 0;
  const HeardKind kind = KindOf(last->chat_message);
  const bool asks = kind == HeardKind::OpenQuestion || kind == HeardKind::YesNoQuestion ||
                    kind == HeardKind::Invitation || kind == HeardKind::Unclear;
  return asks ? last->user_idx : 0;
}

void Retell(Call& call, const List<Ref<ChatMessageNoti>>& said) {
  const int shown = std::min(said.Count(), KeptLineCount(call));
  for (int i = said.Count() - shown; i < said.Count(); ++i) {
    call.Push(ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID, *said[i]);
  }
}

bool DropUnheard(const Tick& tick, std::int64_t now, std::int64_t nextAt, List<Ref<ChatMessageNoti>>& due) {
  const bool gap = now - tick.previous > kNobodyThere;
  // Over a gap in this session's ticks the server ran on, with her window closed say: what was on its way then is said
  // at its time, and the channel keeps it. Before the session's first tick the server was down, or she was away.
  if (!gap) std::erase_if(due, [&](const auto& line) { return line->send_time < tick.previous; });
  return gap || (nextAt != 0 && nextAt < tick.previous);
}

void PushDue(Call& call, List<Ref<ChatMessageNoti>>& due, List<Ref<ChatMessageNoti>>& said) {
  constexpr int most = kMostChatterAtOnce + 1;
  // By time, and those of the same time in the order they were said.
  std::vector<std::pair<std::int64_t, int>> order;
  for (int i = 0; i < due.Count(); ++i) {
    if (due[i]->send_time <= call.now) order.emplace_back(due[i]->send_time, i);
  }
  std::ranges::sort(order);
  // She is there to hear them.
  if (!order.empty()) call.State<ChatterState>().here_at = call.now;
  for (std::size_t i = order.size() > static_cast<std::size_t>(most) ? order.size() - most : 0; i < order.size(); ++i) {
    const auto& line = due[order[i].second];
    call.Push(ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID, *line);
    SeenSpeaking(call, line->user_idx, line->send_time);
    Keep(call, said, line);
  }
  std::erase_if(due, [&](const auto& line) { return line->send_time <= call.now; });
}

}  // namespace kest::server
