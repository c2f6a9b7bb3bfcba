/*
 * Checks a typed text against its field's rule and picks the message for a refusal. FindProblem
 * tests length, ban lists, allowed characters and then what concerns names alone, and returns at
 * the first failure. CheckInput sends that message to the Problems subject, while a direct call to
 * FindProblem raises nothing. IsName, IsIntroduction and IsMessage group the rules and so decide
 * which tests apply.
 */
#include "core/utils/input_utils.h"

#include "engine/text/strings.h"
#include "shared_rules/hero_names.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest {
namespace {

using enum EInputRule;

// Ids of the texts that FindProblem returns. kTextForbidden serves both banned words and
// characters that are not allowed.
constexpr int kTextTooShort = 2002622;
constexpr int kTextTooLong = 2000067;
constexpr int kTextForbidden = 2000222;
constexpr int kTextOnlyDigits = 2000220;
constexpr int kTextNoSpaces = 2000223;
constexpr int kTextHeroName = 2000224;
constexpr int kTextNameScripts = 2000226;

// Both ends belong to the range.
struct CodeRange {
  char32_t first;
  char32_t last;
};

// Digits, Latin letters, kana, CJK ideographs and Hangul syllables.
constexpr CodeRange kNameCharacters[] = {{'0', '9'},       {'A', 'Z'},       {'a', 'z'},
                                         {0x3041, 0x3094}, {0x30A1, 0x30F6}, {0x4E00, 0x9FA5},
                                         {0x3400, 0x4DBF}, {0xF900, 0xFAFF}, {0xAC00, 0xD7A3}};
// What an introduction adds: line breaks, as its field has several lines; the blank and punctuation; lone Hangul
// letters; card, star and box symbols.
constexpr CodeRange kIntroductionMarks[] = {{'\n', '\n'},     {' ', '/'},       {':', '@'},       {0x3131, 0x3164},
                                            {0x2660, 0x266C}, {0x2605, 0x2606}, {0x25A0, 0x25A9}, {0x25C6, 0x25C9}};

// The plain, the no-break and the ideographic space.
bool IsSpace(char32_t code) { return code == ' ' || code == 0x00A0 || code == 0x3000; }

bool IsIn(std::span<const CodeRange> ranges, char32_t code) {
  return std::ranges::any_of(ranges, [code](CodeRange range) { return code >= range.first && code <= range.last; });
}

bool IsLetterOfAnotherScript(char32_t code) { return IsLetterOrDigit(code) && !IsIn(kNameCharacters, code); }

// GuildSearch is not among them: it shares the names' length limits, but not their ban list or
// character test.
bool IsName(EInputRule rule) { return rule == GuildName || rule == FatherName || rule == DaughterName; }
bool IsIntroduction(EInputRule rule) { return rule == GuildIntro || rule == UserIntro; }
bool IsMessage(EInputRule rule) { return rule == ServerChat || rule == GuildChat || rule == GuildNotice; }
// An empty text is no number, so NumberOnly refuses it although that rule has no minimum length.
bool IsNumber(std::string_view text) { return !text.empty() && std::ranges::all_of(text, IsDigit); }

struct Limits {
  int min = 0;
  // 0 for none.
  int max = 0;
};

Limits LimitsOf(EInputRule rule) {
  // The tables must be loaded by now, as the cases read straight from the constants.
  const Ref<KeTableGameConstData> constants = KeTableManager::Instance().GameConstant();
  switch (rule) {
    case ServerChat:
    case GuildChat: return {0, constants->ChatMaxStringCnt};
    case GuildIntro: return {0, constants->GuildIntroduceMaxStringCnt};
    case GuildNotice: return {0, constants->GuildNoticeMaxStringCnt};
    case UserIntro: return {0, constants->UserIntroduceCnt};
    case GuildName:
    case GuildSearch:
    case FatherName:
    case DaughterName: return {constants->NameLenMin, constants->NameLenMax};
    case DeckName: return {constants->DeckNameLenMin, constants->DeckNameLenMax};
    case DeckGroupName: return {constants->DeckGroupNameLenMin, constants->DeckGroupNameLenMax};
    // None and NumberOnly have no length limits.
    default: return {};
  }
}

// Names are looked up in one list, introductions and messages in another, and the remaining rules
// in neither.
std::optional<std::string> FindBanText(std::string_view text, EInputRule rule) {
  if (IsName(rule)) return KeTableManager::Instance().GetCheckBanName(text);
  if (IsIntroduction(rule) || IsMessage(rule)) return KeTableManager::Instance().GetCheckBanWord(text);
  return std::nullopt;
}

bool HasOnlyAllowedCharacters(std::string_view text, EInputRule rule) {
  if (rule == NumberOnly) return IsNumber(text);
  // Messages, searches and deck names may hold any character.
  if (!IsName(rule) && !IsIntroduction(rule)) return true;
  // Decoded first, since the ranges hold code points, while in UTF-8 a kana or a Hangul syllable
  // takes three bytes.
  return std::ranges::all_of(ToUtf32(text), [rule](char32_t code) {
    return IsIn(kNameCharacters, code) || (IsIntroduction(rule) && IsIn(kIntroductionMarks, code));
  });
}

}  // namespace

std::optional<std::string> KeInputUtils::FindProblem(std::string_view inputText, EInputRule inputRule) {
  const Limits limits = LimitsOf(inputRule);
  // Counted in the same units as MaxLength; a character above U+FFFF counts as two.
  const int length = Utf16Length(inputText);
  if (length < limits.min) return GetString(kTextTooShort);
  if (limits.max != 0 && length > limits.max) return GetString(kTextTooLong);
  // Comes before the character test, so the player is told the banned word even if the text also
  // holds a wrong character.
  if (const auto banned = FindBanText(inputText, inputRule)) return GetString(kTextForbidden) + "(" + *banned + ")";
  if (!HasOnlyAllowedCharacters(inputText, inputRule)) {
    // The name's hint asks for no spaces, so a space is refused in those words; a letter of a script that names do not
    // take is no symbol, so its refusal names the scripts they do.
    if (IsName(inputRule) && std::ranges::any_of(ToUtf32(inputText), IsSpace)) return GetString(kTextNoSpaces);
    // Only names without a space get here: "Жук" is answered with the scripts, "A!" with the
    // general refusal below.
    if (IsName(inputRule) && std::ranges::any_of(ToUtf32(inputText), IsLetterOfAnotherScript)) {
      return GetString(kTextNameScripts);
    }
    return GetString(kTextForbidden);
  }
  // Digits are allowed in names, so "123" passes the character test and is refused here, while
  // "A123" goes on.
  if (IsName(inputRule) && IsNumber(inputText)) return GetString(kTextOnlyDigits);
  if (inputRule == DaughterName && IsHeroName(KeTableManager::Instance(), inputText)) return GetString(kTextHeroName);
  return std::nullopt;
}

int KeInputUtils::MaxLength(EInputRule inputRule) { return LimitsOf(inputRule).max; }

const Subject<std::string>& KeInputUtils::Problems() {
  // Created at the first call and never destroyed, so the reference stays valid even for code that
  // runs at exit.
  [[clang::no_destroy]] static const Subject<std::string> problems;
  return problems;
}

bool KeInputUtils::CheckInput(std::string_view inputText, EInputRule inputRule) {
  const std::optional<std::string> problem = FindProblem(inputText, inputRule);
  if (problem) Problems().OnNext(*problem);
  return !problem;
}

}  // namespace kest
