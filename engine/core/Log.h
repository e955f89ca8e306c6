#pragma once
// The engine log: five levels, stderr output, and a message notification that
// subscribers receive synchronously on the main thread.

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace salto {

/// Level of a log message, in the order the debug tools count them.
enum class LogLevel : std::uint8_t { Error, Assert, Warning, Log, Exception };

/// Returns the lower-case name of a level ("error", "assert", ...).
std::string_view ToString(LogLevel level);

/// One message as delivered to subscribers.
struct LogMessage {
  LogLevel level = LogLevel::Log;
  std::string text;
  std::string stackTrace;  ///< Empty: the engine records no stack traces.
};

/// Process-wide log. Main thread only.
class Log {
 public:
  using Listener = std::function<void(const LogMessage&)>;

  /// Writes one message to stderr (unless muted) and hands it to every listener in
  /// subscription order.
  static void Write(LogLevel level, std::string text);

  /// Adds a listener; the returned id removes it again. Listeners added during a
  /// write first hear the next message.
  static std::uint64_t Subscribe(Listener listener);
  /// Removes a listener; unknown ids are ignored. Safe to call from inside a listener.
  static void Unsubscribe(std::uint64_t id);

  /// Stops (or resumes) the stderr echo, for tests that expect errors.
  static void SetEchoToStderr(bool echo);
  static bool EchoToStderr();
  /// Echoes plain messages (level Log) to stderr too (default); off, only errors,
  /// asserts, warnings and exceptions are echoed. Listeners hear everything either way.
  static void SetEchoPlainMessages(bool echo);
};

template <typename... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... args) {
  Log::Write(LogLevel::Log, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
  Log::Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
  Log::Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

/// Subscribes for its lifetime and keeps every message; used by tests and tools.
class LogCapture {
 public:
  explicit LogCapture(bool muteStderr = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogMessage>& Messages() const { return _messages; }
  /// Number of messages of one level.
  int Count(LogLevel level) const;
  /// True when some message of the level contains the text.
  bool Contains(std::string_view text, LogLevel level) const;
  bool Contains(std::string_view text) const;
  /// Texts of the plain (LogLevel::Log) messages, in order.
  std::vector<std::string> PlainTexts() const;
  void Clear() { _messages.clear(); }

 private:
  std::uint64_t _id = 0;
  bool _previousEcho = true;
  std::vector<LogMessage> _messages;
};

}  // namespace salto
