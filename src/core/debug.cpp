/*
 * Provides the game's log calls and the scene component that holds their switches. Warnings and
 * errors get their tag and go to the engine's log, and the plain Log goes there while the level
 * allows it. Instance finds or creates the component and remembers its id; Start turns the
 * switches on when a stored preference asks for it.
 */
#include "core/debug.h"

#include <ostream>

#include "core/define/preference_keys.h"
#include "engine/base/log.h"
#include "engine/io/preferences.h"
#include "engine/scene/bindings.h"
#include "engine/scene/world.h"
#include "engine/text/date_time.h"
#include "engine/text/format.h"

namespace kest {
namespace {

// Indexed by the type number that LogCallback receives, so the order must stay; kPlainLog is the
// index of "Log".
constexpr std::array kLogTypes{"Error", "Assert", "Warning", "Log", "Exception"};
constexpr int kPlainLog = 3;

std::string Tagged(std::string_view message, std::string_view tag) {
  return tag.empty() ? std::string(message) : Format("[{0}] {1}", tag, message);
}

// Built as it would be written, and dropped.
void Discard(std::string_view object, std::string_view text, std::string_view member) {
  [[maybe_unused]] const std::string line = Format("{0}::{1}()  {2}", object, member, text);
}

}  // namespace

KEST_REGISTER_RECORD(KeDebug::LogInfo) { KEST_FIELDS(tagName, enabled); }
KEST_REGISTER(KeDebug, Component) { KEST_FIELDS(tagList, debugNetMessage, debugGamePot, _useTimeStamp); }

KeDebug& KeDebug::Instance() {
  Handle<KeDebug> found(static_cast<KeDebug*>(_instance.Find()));
  // Inactive nodes are searched too, so that a switched-off component in the scene is used instead
  // of a second one being created.
  if (!found) found = World::FindComponent<KeDebug>(Include::Inactive);
  if (!found) {
    const Handle<Node> node = Node::Create("keDebug");
    node->KeepAcrossScenes();
    found = node->Add<KeDebug>();
  }
  _instance = found->Id();
  return *found;
}

void KeDebug::Start() {
  // Only the key's presence counts, not its value. Without it the switches stay as they were set.
  if (!Preferences::HasKey(KeDefine::PrefKey_LogTagDebugMode)) return;
  for (LogInfo& info : tagList) info.enabled = true;
  debugNetMessage = true;
  debugGamePot = true;
}

void KeDebug::Log(std::string_view message) {
  if (Level() < LogLevel::Warn) kest::LogInfo(message);
}

void KeDebug::Log(std::string_view /*message*/, std::string_view tag) {
  // Looks up the remembered id only, so a tagged line never searches the scene or creates a
  // component.
  if (const Handle<KeDebug> debug = static_cast<KeDebug*>(_instance.Find())) (void)debug->HasMatchedTag(tag);
}

void KeDebug::LogWarning(std::string_view message, std::string_view tag) { kest::LogWarning(Tagged(message, tag)); }
void KeDebug::LogError(std::string_view message, std::string_view tag) { kest::LogError(Tagged(message, tag)); }
void KeDebug::LogNet(std::string_view object, std::string_view text, std::string_view member) {
  Discard(object, text, member);
}
void KeDebug::LogAI(std::string_view object, std::string_view text, std::string_view member) {
  Discard(object, text, member);
}
void KeDebug::Log2(std::string_view object, std::string_view text, std::string_view member) {
  Discard(object, text, member);
}
void KeDebug::LogUI(std::string_view object, std::string_view text, std::string_view member) {
  Discard(object, text, member);
}

bool KeDebug::HasMatchedTag(std::string_view tag) const {
  // The first entry with this name decides, even if a later duplicate is enabled. An unknown tag
  // gives false.
  const auto found = std::ranges::find(tagList, tag, &LogInfo::tagName);
  return found != tagList.end() && found->enabled;
}

void KeDebug::LogCallback(std::string_view message, std::string_view stackTrace, int type) const {
  std::string line(message);
  if (_useTimeStamp) line = Format("[{0:H:mm:ss.ff}] {1}", DateTime::Now(), line);
  if (type != kPlainLog) {
    // A type outside the table, such as 7, is named "Log" but still gets the "[E]" form with the
    // stack trace. An error reads "[E] Error :: [9:05:07.42] text", with the trace on the next
    // line.
    const std::string_view name = type >= 0 && type < static_cast<int>(kLogTypes.size()) ? kLogTypes[type] : "Log";
    line = Format("[E] {0} :: {1} \n{2}", name, line, stackTrace);
  }
  // std::endl flushes each line, so the last ones are not left in the stream's buffer if the
  // process dies.
  if (_outputStream) *_outputStream << line << std::endl;
}

}  // namespace kest
