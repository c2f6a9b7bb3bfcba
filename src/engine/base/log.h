#pragma once

#include <functional>
#include <string_view>

namespace kest {

enum class LogLevel { Info, Warning, Error };

// Writes a line to standard error and to every listener. Safe from any thread.
void Log(LogLevel level, std::string_view message);

// From here on every line goes to this file, which starts empty, and standard error hears only warnings and errors: a
// player wants the log kept, not read. Returns false, and changes nothing, when the file cannot be written.
bool LogToFile(std::string_view path);

// Meanwhile, what libraries print to standard error of their own goes into the log file, when there is one.
class LibraryOutputToLog {
 public:
  LibraryOutputToLog();
  ~LibraryOutputToLog();
  LibraryOutputToLog(const LibraryOutputToLog&) = delete;
  LibraryOutputToLog& operator=(const LibraryOutputToLog&) = delete;

 private:
  int savedStderr_ = -1;
};

inline void LogInfo(std::string_view message) { Log(LogLevel::Info, message); }
inline void LogWarning(std::string_view message) { Log(LogLevel::Warning, message); }
inline void LogError(std::string_view message) { Log(LogLevel::Error, message); }

// Hears every line for as long as it lives, on the thread that logged it.
class LogListener {
 public:
  using Callback = std::function<void(LogLevel, std::string_view)>;

  explicit LogListener(Callback callback);
  ~LogListener();
  LogListener(const LogListener&) = delete;
  LogListener& operator=(const LogListener&) = delete;

 private:
  Callback callback_;
};

}  // namespace kest
