#include <regex>
#include <set>

#include "app/preview.h"
#include "engine/io/files.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/resources/resources.h"
#include "engine/templates/template.h"
#include "engine/text/strings.h"
#include "engine/widgets/list_view.h"
#include "server/server_rules/neighbours.h"
#include "support/sample_tables.h"
#include "support/source_folder.h"
#include "support/ui_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/text.h"
#include "ui/scroll/sc_view.h"

namespace kest {
namespace {

using ScreensTest = test::UiTest;

// The mistakes are logged, each with its file and line, and that fails the test.
TEST_F(ScreensTest, EveryTemplateInstantiates) {
  int count = 0;
  for (const std::string& path : Resources::Paths()) {
    if (!path.ends_with(Template::kExtension)) continue;
    SCOPED_TRACE(path);
    const Ref<Template> each = Resources::Load<Template>(path);
    ASSERT_TRUE(each);
    if (each->IsData()) continue;
    const Handle<Node> root = each->Instantiate(Stage(), Instance::AsAuthored);
    for (const Handle<ListView> list : root->GetAllInChildren<ListView>(Include::Inactive)) list->ShowSamples(3);
    for (const auto list : root->GetAllInChildren<KeUIScView>(Include::Inactive)) list->ShowSamples(1);
    Frame();
    root->DestroyNow();
    ++count;
  }
  EXPECT_GT(count, 0);
}

// The names of the form UI_... in a piece of code.
std::set<std::string> WindowNamesIn(std::string_view code) {
  std::set<std::string> names;
  const auto isNamePart = [](char c) { return std::isupper(c) || std::isdigit(c) || c == '_'; };
  for (std::size_t at = code.find("UI_"); at != code.npos; at = code.find("UI_", at + 1)) {
    if (at > 0 && (std::isalnum(code[at - 1]) || code[at - 1] == '_')) continue;
    std::size_t stop = at;
    while (stop < code.size() && isNamePart(code[stop])) ++stop;
    names.emplace(code.substr(at, stop - at));
  }
  return names;
}

// A window that the code names by its path must be there to open: a button whose window is missing does nothing.
TEST_F(ScreensTest, EveryWindowPathThatTheCodeNamesHasATemplate) {
  const std::filesystem::path sources = test::SourceFolder() / "src";
  const std::filesystem::path pathsFile = sources / "core/define/asset_paths.h";
  std::set<std::string> used;
  for (const std::filesystem::path& file : ListFilesRecursively(sources)) {
    if (file != pathsFile) used.merge(WindowNamesIn(ReadFile(file)));
  }
  const std::regex constant(R"re(inline constexpr char (UI_[A-Z0-9_]+)\[\] = "([^"]+)";)re");
  const std::string paths = ReadFile(pathsFile);
  int named = 0;
  for (std::sregex_iterator it(paths.begin(), paths.end(), constant), end; it != end; ++it) {
    if (!used.contains((*it)[1].str())) continue;
    ++named;
    const std::string path = (*it)[2].str() + std::string(Template::kExtension);
    const bool found = std::ranges::any_of(std::array{"UI/", "Builtin/", "UI-Fx/"},
                                           [&](const char* folder) { return Resources::Exists(folder + path); });
    EXPECT_TRUE(found) << (*it)[1].str() << " names " << (*it)[2].str() << ", which has no template";
  }
  EXPECT_GT(named, 100);
}

// The ranges that interface texts take. A round number in them is an amount or a limit.
bool LooksLikeTextId(int number) {
  const bool inRange = (number > 2'000'000 && number < 2'400'000) || (number > 9'000'000 && number < 9'900'000);
  return inRange && number % 100'000 != 0;
}

std::vector<int> TextIdsIn(std::string_view code) {
  constexpr std::string_view kDigits = "0123456789";
  std::vector<int> ids;
  for (std::size_t at = code.find_first_of(kDigits); at != code.npos; at = code.find_first_of(kDigits, at)) {
    const std::string_view before = code.substr(0, at);
    const std::string_view digits = code.substr(at, code.find_first_not_of("0123456789'", at) - at);
    at += digits.size();
    if (!before.empty() && (std::isalnum(before.back()) || before.back() == '_' || before.back() == '.')) continue;
    const int number = ParseInt(Replace(digits, "'", "")).value_or(0);
    const bool isWholeArgument = before.ends_with("GetString(") && code.find_first_of(",)", at) == at;
    if (isWholeArgument || LooksLikeTextId(number)) ids.push_back(number);
  }
  return ids;
}

TEST_F(ScreensTest, EveryTextIdInTheCodeHasAText) {
  ASSERT_THAT(TextIdsIn("k = 2'000'067; GetString(1234, 5); GetString(100 + i); 0.2000068; 2000000; 9016001"),
              testing::ElementsAre(2000067, 1234, 9016001));
  const std::filesystem::path sources = test::SourceFolder() / "src";
  for (const std::filesystem::path& file : ListFilesRecursively(sources)) {
    if (file.lexically_relative(sources).string().starts_with("engine/")) continue;
    int line = 0;
    for (const std::string& code : Split(ReadFile(file), '\n')) {
      ++line;
      for (const int id : TextIdsIn(code)) {
        if (!Preview::HasText(id)) ADD_FAILURE_AT(file.c_str(), line) << "no string file has the text " << id;
      }
    }
  }
}

// The game, and the players that the local server makes up, speak of a summon, never of the trade's word for it.
TEST_F(ScreensTest, EveryTextSaysSummon) {
  const auto says = [](std::string_view text) {
    const std::string lower = ToLower(text);
    return lower.find("gacha") != std::string::npos;
  };
  const std::filesystem::path strings = test::SourceFolder() / "resources/strings";
  for (const std::filesystem::path& file : ListFilesRecursively(strings)) {
    int line = 0;
    for (const std::string& text : Split(ReadFile(file), '\n')) {
      ++line;
      if (!text.starts_with('#') && says(text)) ADD_FAILURE_AT(file.c_str(), line) << text;
    }
  }
  const server::NeighbourWords& words = server::kPlainWords;
  std::vector<std::string> said = words.introductions;
  for (const auto* lines : {&words.chatter, &words.guildChatter, &words.onlineGreetings}) {
    for (const server::ChatterLine& each : *lines) {
      said.push_back(each.text);
      said.push_back(each.answer);
    }
  }
  for (const auto* lines : {&words.welcomes, &words.newcomerWelcomes, &words.leaderCheers, &words.newcomerHellos,
                            &words.greetingAnswers, &words.openAnswers, &words.yesNoAnswers, &words.invitationAnswers,
                            &words.thanksAnswers, &words.otherAnswers, &words.presenceAnswers}) {
    said.insert(said.end(), lines->begin(), lines->end());
  }
  for (const auto& guild : words.guilds) said.insert(said.end(), {guild.name, guild.notice, guild.introduce});
  for (const std::string& text : said) EXPECT_FALSE(says(text)) << text;
}

// A player the local server makes up never goes by a friend's name, which would stand under another face.
TEST_F(ScreensTest, NoNeighbourIsNamedAfterAFriend) {
  std::set<std::string> friends;
  for (const auto& show : test::LoadSampleTables().CharShow()) friends.insert(GetString(show->Name));
  ASSERT_GT(friends.size(), 10U);
  for (const auto* names : {&server::kPlainWords.names, &server::kPlainWords.farNames}) {
    for (const std::string& name : *names) EXPECT_FALSE(friends.contains(name)) << name;
  }
}

// A fight's top bar stands over its backdrop, a sky as often as not: a text there that no pill backs needs an outline
// or a shadow to be read.
bool IsBacked(Handle<Node> node, Handle<Node> bar) {
  for (; node && node != bar; node = node->Parent()) {
    if (node->Get<Image>()) return true;
  }
  return false;
}

TEST_F(ScreensTest, EveryFightsTitleStandsOutFromItsBackdrop) {
  int fights = 0;
  for (const std::string& path : Resources::Paths("UI/")) {
    if (!path.ends_with(Template::kExtension)) continue;
    const Ref<Template> each = Resources::Load<Template>(path);
    if (!each || each->IsData()) continue;
    const Handle<Node> root = each->Instantiate(Stage(), Instance::AsAuthored);
    if (const Handle<Node> bar = root->Find("Interface/TopBar")) {
      ++fights;
      for (const Handle<Text> text : bar->GetAllInChildren<Text>(Include::Inactive)) {
        const TextFormat& format = text->Format();
        const bool standsOut = format.outlineWidth > 0 || format.shadowColor.a > 0;
        EXPECT_TRUE(standsOut || IsBacked(text->GetNode(), bar)) << path << ": " << text->GetNode()->Name();
      }
    }
    root->DestroyNow();
  }
  EXPECT_GE(fights, 5);
}

// A panel's colour fades all of it, its border too: a frame meant to show alone needs a clear fill, not a clear colour.
TEST_F(ScreensTest, EveryFramedPanelShowsItsFrame) {
  int framed = 0;
  for (const std::string& path : Resources::Paths()) {
    if (!path.ends_with(Template::kExtension)) continue;
    const Ref<Template> each = Resources::Load<Template>(path);
    if (!each || each->IsData()) continue;
    const Handle<Node> root = each->Instantiate(Stage(), Instance::AsAuthored);
    for (const Handle<Panel> panel : root->GetAllInChildren<Panel>(Include::Inactive)) {
      const PanelStyle& style = panel->Style();
      if (style.borderWidth <= 0 || style.borderColor.a <= 0) continue;
      ++framed;
      EXPECT_GT(panel->GetColor().a, 0) << path << ": " << panel->GetNode()->Name();
    }
    root->DestroyNow();
  }
  EXPECT_GT(framed, 0);
}

}  // namespace
}  // namespace kest
