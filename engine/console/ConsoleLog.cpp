/*
 * Collects log messages into one function-local static state that the methods share. The callback
 * subscribed in Start appends to a bounded queue and bumps a counter per level; Entries and Filter
 * read the queue, Count the counters. Trimming the queue leaves the counters alone, so a count can
 * exceed what is still listed.
 */
#include "engine/console/ConsoleLog.h"

#include <array>
#include <cctype>

#include "engine/scene/Engine.h"

namespace salto::console {
namespace {

struct State {
  std::deque<ConsoleLog::Entry> entries;
  std::array<int, ConsoleLog::kLevelCount> counts{};
  std::uint64_t subscription = 0;
};

State& GetState() {
  static State state;
  return state;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    bool match = true;
    for (std::size_t k = 0; k < part.size() && match; ++k) {
      // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
      // hence the casts.
      match = std::tolower(static_cast<unsigned char>(text[i + k])) == std::tolower(static_cast<unsigned char>(part[k]));
    }
    if (match) return true;
  }
  return false;
}

}  // namespace

void ConsoleLog::Start() {
  State& s = GetState();
  // A second subscription would record each message twice.
  if (s.subscription != 0) return;
  s.subscription = Log::Subscribe([](const LogMessage& message) {
    State& state = GetState();
    Entry entry;
    entry.level = message.level;
    entry.text = message.text;
    if (const Engine* engine = Engine::Current()) {
      entry.frame = engine->GetTime().frameCount;
      entry.time = engine->GetTime().unscaledTime;
    }
    const auto level = static_cast<std::size_t>(message.level);
    // A level beyond the counters is still kept as an entry, just not counted.
    if (level < state.counts.size()) ++state.counts[level];
    state.entries.push_back(std::move(entry));
    while (state.entries.size() > kCapacity) state.entries.pop_front();
  });
}

bool ConsoleLog::Started() { return GetState().subscription != 0; }

const std::deque<ConsoleLog::Entry>& ConsoleLog::Entries() { return GetState().entries; }

int ConsoleLog::Count(LogLevel level) {
  const auto index = static_cast<std::size_t>(level);
  return index < GetState().counts.size() ? GetState().counts[index] : 0;
}

std::vector<const ConsoleLog::Entry*> ConsoleLog::Filter(std::string_view text, unsigned levels) {
  // The pointers refer into the queue: appending to a deque leaves them valid, but they dangle
  // once their entry is trimmed or Clear runs.
  std::vector<const Entry*> out;
  for (const Entry& e : GetState().entries) {
    if ((levels & (1u << static_cast<unsigned>(e.level))) == 0) continue;
    if (ContainsIgnoringCase(e.text, text)) out.push_back(&e);
  }
  return out;
}

void ConsoleLog::Clear() {
  GetState().entries.clear();
  GetState().counts.fill(0);
}

}  // namespace salto::console
