#pragma once

#include <atomic>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace kest {

// The game's log. Warnings and errors always reach it, a tag in square brackets before the message; plain messages
// while the level allows them. The tagged, network, AI and UI information lines are entry points that write nothing.
// The static operations are safe from any thread; Instance and HasMatchedTag are for the main thread.
class KeDebug : public Component {
  KEST_COMPONENT;

 public:
  struct LogInfo {
    std::string tagName;
    bool enabled = false;
  };
  enum class LogLevel { Normal, Warn, Error };

  // The one in the scene, or else one of its own that lives across scenes.
  static KeDebug& Instance();

  static void Log(std::string_view message);
  static void Log(std::string_view message, std::string_view tag);
  static void LogWarning(std::string_view message, std::string_view tag = {});
  static void LogError(std::string_view message, std::string_view tag = {});
  static void LogNet(std::string_view object, std::string_view text, std::string_view member = {});
  static void LogAI(std::string_view object, std::string_view text, std::string_view member = {});
  static void Log2(std::string_view object, std::string_view text, std::string_view member = {});
  static void LogUI(std::string_view object, std::string_view text, std::string_view member = {});
  static void Assert(bool /*condition*/) {}

  // The threshold of the plain Log, shared by every thread.
  static LogLevel Level() { return logLevel.load(); }
  static void SetLevel(LogLevel level) { logLevel = level; }

  bool HasMatchedTag(std::string_view tag) const;
  // A receiver for the engine's lines, for a debug set-up: writes them, time-stamped, to the output stream if any.
  // The type is Error 0, Assert 1, Warning 2, Log 3 or Exception 4.
  void LogCallback(std::string_view message, std::string_view stackTrace, int type) const;

  List<LogInfo> tagList;
  // The network client and the push channel decode what they send and receive, to log it.
  bool debugNetMessage = false;
  // For the publishing platform's bridge.
  bool debugGamePot = false;
  bool _useTimeStamp = true;
  std::ostream* _outputStream = nullptr;

 protected:
  void Start() override;

 private:
  static inline std::atomic<LogLevel> logLevel = LogLevel::Normal;
  static inline ObjectId _instance;
};

}  // namespace kest
