/*
 * Sends each message to stderr and then to the listeners, with all settings and subscriptions in
 * one process-wide state. Subscribe takes ids from a counter that only goes up, so an id left over
 * from a removed listener does not match a later one. LogCapture is an ordinary listener on top of
 * this: it records messages from construction to destruction, and its queries scan that record.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace salto {
namespace {

struct Subscriber {
  std::uint64_t id;
  Log::Listener listener;
};

struct LogState {
  std::vector<Subscriber> subscribers;
  std::uint64_t nextId = 1;
  bool echo = true;
  bool echoPlain = true;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string_view ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "error";
    case LogLevel::Assert: return "assert";
    case LogLevel::Warning: return "warning";
    case LogLevel::Log: return "log";
    case LogLevel::Exception: return "exception";
  }
  return "log";
}

void Log::Write(LogLevel level, std::string text) {
  LogState& state = State();
  // The echo flag rules over everything; echoPlain matters only for level Log while echo is on.
  if (state.echo && (level != LogLevel::Log || state.echoPlain)) {
    if (level == LogLevel::Log) {
      std::fprintf(stderr, "%s\n", text.c_str());
    } else {
      std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(ToString(level).size()), ToString(level).data(),
                   text.c_str());
    }
  }
  // The text is moved only now, because the echo above still reads it.
  const LogMessage message{level, std::move(text), {}};
  // Listeners may subscribe or unsubscribe while we deliver: walk a snapshot of ids
  // and look each one up again, so a removed listener is never called.
  std::vector<std::uint64_t> ids;
  ids.reserve(state.subscribers.size());
  for (const Subscriber& s : state.subscribers) ids.push_back(s.id);
  for (std::uint64_t id : ids) {
    for (const Subscriber& s : state.subscribers) {
      if (s.id == id) {
        Listener listener = s.listener;  // the vector may change inside the call
        listener(message);
        // Leaving the inner loop at once is required: the call may have reallocated the vector,
        // which would leave s and the loop's iterators dangling.
        break;
      }
    }
  }
}

std::uint64_t Log::Subscribe(Listener listener) {
  LogState& state = State();
  const std::uint64_t id = state.nextId++;
  state.subscribers.push_back({id, std::move(listener)});
  return id;
}

void Log::Unsubscribe(std::uint64_t id) {
  auto& subs = State().subscribers;
  std::erase_if(subs, [id](const Subscriber& s) { return s.id == id; });
}

void Log::SetEchoToStderr(bool echo) { State().echo = echo; }
bool Log::EchoToStderr() { return State().echo; }
void Log::SetEchoPlainMessages(bool echo) { State().echoPlain = echo; }

// The old echo setting is read before the body can mute it. Nested captures must end in reverse
// order: if the outer one (saved true) ended first, the inner one (saved false) would then leave
// the echo off.
LogCapture::LogCapture(bool muteStderr) : _previousEcho(Log::EchoToStderr()) {
  if (muteStderr) Log::SetEchoToStderr(false);
  _id = Log::Subscribe([this](const LogMessage& m) { _messages.push_back(m); });
}

LogCapture::~LogCapture() {
  // The listener holds a pointer to this capture, so it must be gone before the messages are
  // destroyed.
  Log::Unsubscribe(_id);
  Log::SetEchoToStderr(_previousEcho);
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const LogMessage& m : _messages) n += m.level == level ? 1 : 0;
  return n;
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  for (const LogMessage& m : _messages) {
    // An empty search text is found in any message, so this then only asks whether the level
    // occurred.
    if (m.level == level && m.text.find(text) != std::string::npos) return true;
  }
  return false;
}

bool LogCapture::Contains(std::string_view text) const {
  for (const LogMessage& m : _messages) {
    if (m.text.find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> LogCapture::PlainTexts() const {
  std::vector<std::string> texts;
  for (const LogMessage& m : _messages) {
    if (m.level == LogLevel::Log) texts.push_back(m.text);
  }
  return texts;
}

}  // namespace salto
