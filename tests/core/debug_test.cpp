/*
 * Checks which log lines KeDebug lets through, how its tags are switched on and how its receiver
 * formats a line. The fixture's listener gathers what reaches the engine's log, so the first test
 * can compare the whole output in order. The others look at tag state and at a string stream
 * instead. KeDebug::Instance() is one shared object, so settings made on it outlive the statement
 * that made them.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "core/debug.h"
#include "core/define/preference_keys.h"
#include "engine/async/main_loop.h"
#include "engine/base/log.h"
#include "engine/io/preferences.h"
#include "engine/scene/node.h"

namespace kest {
namespace {

using testing::ElementsAre;

class DebugTest : public testing::Test {
 protected:
  std::vector<std::string> lines;
  LogListener listener{[this](LogLevel, std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(DebugTest, OnlyWarningsErrorsAndPlainLinesAreWritten) {
  KeDebug::LogWarning("x", "Net");
  KeDebug::LogWarning("untagged");
  KeDebug::Log("plain");
  KeDebug::Instance().tagList = {{.tagName = "Net", .enabled = true}};
  KeDebug::Log("tagged", "Net");
  KeDebug::LogNet("KTApiServer", "sent", "Send");
  KeDebug::LogUI("KeUIManager", "opened", "Open");
  KeDebug::SetLevel(KeDebug::LogLevel::Warn);
  KeDebug::Log("quiet now");
  KeDebug::SetLevel(KeDebug::LogLevel::Normal);
  // The match is exact: even with the Net tag enabled, "tagged" is not written, and "quiet now"
  // falls to the Warn level.
  EXPECT_THAT(lines, ElementsAre("[Net] x", "untagged", "plain"));
}

TEST_F(DebugTest, ThePreferenceSwitchesEveryTagOn) {
  EXPECT_EQ(&KeDebug::Instance(), &KeDebug::Instance());
  EXPECT_EQ(KeDebug::Instance().GetNode()->Name(), "keDebug");
  Preferences::SetInt(KeDefine::PrefKey_LogTagDebugMode, 0);
  const Handle<KeDebug> debug = Node::Create("Scene debug")->Add<KeDebug>();
  debug->tagList = {{.tagName = "Net"}, {.tagName = "DL"}};
  EXPECT_FALSE(debug->HasMatchedTag("Net"));
  // The stored value is 0 and the tags still come on, but only with this tick, so the list has to
  // be filled before it.
  MainLoop::Tick(0);
  EXPECT_TRUE(debug->HasMatchedTag("Net"));
  EXPECT_TRUE(debug->HasMatchedTag("DL"));
  EXPECT_FALSE(debug->HasMatchedTag("net"));
  EXPECT_TRUE(debug->debugNetMessage);
  EXPECT_TRUE(debug->debugGamePot);
  Preferences::DeleteKey(KeDefine::PrefKey_LogTagDebugMode);
}

TEST_F(DebugTest, TheReceiverStampsAndMarksWhatIsNoPlainLine) {
  std::ostringstream out;
  KeDebug& debug = KeDebug::Instance();
  debug._outputStream = &out;
  debug.LogCallback("hello", "", 3);
  debug.LogCallback("broke", "at Main()", 0);
  debug._useTimeStamp = false;
  debug.LogCallback("bare", "", 3);
  // Type 0 gets the error mark and its stack on a line of its own; type 3 with an empty stack gets
  // neither.
  EXPECT_THAT(out.str(), testing::MatchesRegex(R"(\[[0-9]+:[0-9]{2}:[0-9]{2}\.[0-9]{2}\] hello
\[E\] Error :: \[[0-9:.]+\] broke 
at Main\(\)
bare
)"));
}

}  // namespace
}  // namespace kest
