// The log: levels reach listeners in order; a listener may unsubscribe itself.

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace salto {
namespace {

// The listener subscribes itself and leaves in the middle of a delivery, while the capture stays
// subscribed throughout and so shows what was sent after that.
TEST(LogTest, ListenersHearEveryLevelAndMayLeaveDuringDelivery) {
  LogCapture capture;
  std::vector<LogLevel> heard;
  std::uint64_t self = 0;
  // The lambda holds self by reference because the id exists only once Subscribe has returned; a
  // copy would still be 0 when Unsubscribe uses it.
  self = Log::Subscribe([&](const LogMessage& m) {
    heard.push_back(m.level);
    if (m.level == LogLevel::Exception) Log::Unsubscribe(self);
  });
  Log::Write(LogLevel::Error, "e");
  Log::Write(LogLevel::Assert, "a");
  LogWarning("w {}", 1);
  LogInfo("plain {}", 2);
  Log::Write(LogLevel::Exception, "x");
  Log::Write(LogLevel::Error, "after");
  EXPECT_EQ(heard, (std::vector<LogLevel>{LogLevel::Error, LogLevel::Assert, LogLevel::Warning, LogLevel::Log,
                                          LogLevel::Exception}));
  // Counts "e" and "after", the second sent once the other listener had gone.
  EXPECT_EQ(capture.Count(LogLevel::Error), 2);
  EXPECT_TRUE(capture.Contains("w 1", LogLevel::Warning));
  EXPECT_EQ(capture.PlainTexts(), std::vector<std::string>{"plain 2"});
}

}  // namespace
}  // namespace salto
