/*
 * Feeds small schema texts to the record generator and checks either the error it throws or the
 * C++ it emits. Parse takes a path and a text, Schema joins the parsed files and Emit turns the
 * result into a map from output path to text. The tests look for fragments of that output, so the
 * rest of its layout may change freely.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/recordgen/emit.h"

namespace kest::recordgen {
namespace {

using testing::HasSubstr;

TEST(RecordGen, NamesTheLineOfAMistake) {
  // A message that starts with a colon is matched without its path. The number is the line at
  // fault: the unclosed record after a note is reported at 2, where it opens, not where the text
  // ends. The duplicate is found by key, since y takes the key "x" through its as.
  const std::pair<std::string, std::string> cases[] = {
      {"record A {\n  Missing x\n}", "a.schema:2: error: unknown type Missing"},
      {"record A {\n  int x\n  int y as \"x\"\n}", ":3: error: the key x occurs twice"},
      {"record A {}\nenum A {}", ":2: error: A is also defined at src/tables/a.schema:1"},
      {"record B {}\nrequest A -> B {}", ":2: error: unknown response B"},
      {"row A : A {}", ":1: error: A builds on itself"},
      {"record A {\n  int x = null\n}", ":2: error: x cannot be null"},
      {"record A {\n  int x y\n}", ":2: error: expected the end of the line at 'y'"},
      {"# note\nrecord A {\n", ":2: error: this definition is never closed"},
      {"read record A {}", ":1: error: expected a request after read"},
      {"record A {\n  int x kept by K\n}", ":2: error: only a list is kept"},
      {"record A {\n  list<int> x kept K\n}", ":2: error: expected 'by'"},
  };
  for (const auto& [text, message] : cases) {
    // Parse runs inside the lambda too, so a mistake may be caught while reading one text or while
    // joining them.
    EXPECT_THAT([&] { Schema({Parse("src/tables/a.schema", text)}); },
                testing::ThrowsMessage<SchemaError>(HasSubstr(message)));
  }
}

// Only a request marked so is a read, with fields or without.
TEST(RecordGen, ARequestMarkedReadSaysSo) {
  const Outputs outputs = Emit(Schema({Parse("src/protocol/x/a.schema",
                                             "response R {}\nread request A -> R {}\nread request B -> R {\n  "
                                             "int x\n}\nrequest C -> R {}")}));
  // Joined because the test does not depend on which output holds the kInfo lines.
  std::string tables;
  for (const auto& [path, text] : outputs) tables += text;
  for (const char* read : {"A::kInfo{", "B::kInfo{"}) {
    const std::size_t at = tables.find(read);
    ASSERT_NE(at, std::string::npos) << read;
    EXPECT_THAT(tables.substr(at, tables.find('\n', at) - at), testing::EndsWith(", true};")) << read;
  }
  const std::size_t written = tables.find("C::kInfo{");
  ASSERT_NE(written, std::string::npos);
  EXPECT_THAT(tables.substr(written, tables.find('\n', written) - written), testing::Not(HasSubstr("true")));
  // The handlers' types are chosen by it as they compile.
  const std::string& header = outputs.at("protocol/x/a.h");
  for (const char* request : {"struct A {", "struct B {", "struct C {"}) {
    const std::size_t at = header.find(request);
    ASSERT_NE(at, std::string::npos) << request;
    // The search is for a brace at the start of a line, so an indented one inside the struct does
    // not end the body early.
    const std::string body = header.substr(at, header.find("\n};", at) - at);
    // "struct " is seven characters long, so index 7 is the request's letter.
    const bool isRead = request[7] != 'C';
    EXPECT_THAT(body, HasSubstr(isRead ? "kIsRead = true;" : "kIsRead = false;")) << request;
  }
}

// A kept list is of its own type, which names the class that may change it, declared for it.
TEST(RecordGen, AKeptListNamesItsKeeper) {
  const Outputs outputs =
      Emit(Schema({Parse("server/a.schema", "record A {\n  list<const B> pieces kept by Keeper\n  list<B> others\n}"),
                   Parse("server/b.schema", "record B {}")}));
  const std::string& header = outputs.at("server/a.h");
  EXPECT_THAT(header, HasSubstr("#include \"engine/base/kept_list.h\""));
  EXPECT_THAT(header, HasSubstr("class Keeper;"));
  // The const of the schema ends up inside the Ref: it is the piece that is constant, not the
  // list.
  EXPECT_THAT(header, HasSubstr("KeptList<Ref<const B>, Keeper> pieces;"));
  EXPECT_THAT(header, HasSubstr("List<Ref<B>> others;"));
}

// A and B name each other across two files, so the header needs a declaration of B besides the
// include. Nothing in a.schema uses C.
TEST(RecordGen, HeadersIncludeAndDeclareOnlyWhatTheyUse) {
  const Outputs outputs = Emit(Schema({Parse("src/protocol/x/a.schema", "record A {\n  list<B> b\n}"),
                                       Parse("src/protocol/x/b.schema", "record B {\n  A a\n}"),
                                       Parse("src/protocol/y/c.schema", "record C {}")}));
  const std::string& header = outputs.at("protocol/x/a.h");
  EXPECT_THAT(header, HasSubstr("#include \"protocol/x/b.h\""));
  EXPECT_THAT(header, HasSubstr("struct B;"));
  EXPECT_THAT(header, testing::Not(HasSubstr("c.h")));
}

}  // namespace
}  // namespace kest::recordgen
