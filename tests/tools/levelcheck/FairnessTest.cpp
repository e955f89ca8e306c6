// The fairness sweep's search for the edges of a window: it must land on the last winning
// change on each side (not one short or one past), name the death just past it, report a
// window that reaches the search's reach as open, and get there in few replays.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/levelcheck/Fairness.h"

namespace salto::levelcheck {
namespace {

TEST(FairnessTest, TheEdgeSearchFindsTheLastWinOnEachSideInFewReplays) {
  struct Case {
    const char* name;
    int low, high;  // changes from `low` to `high` win (0 always does)
    int maxShift;
  };
  const Case cases[] = {
      {"one frame each way", -1, 1, 36},   {"only the recorded frame", 0, 0, 36},
      {"wide and lopsided", -13, 22, 36},  {"an edge right at a power of two", -8, 16, 36},
      {"open late", -5, 1000, 36},         {"open both ways", -1000, 1000, 20},
      {"one short of the reach", -35, 35, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int replays = 0;
    const auto lossAt = [&](int k) -> std::optional<std::string> {
      ++replays;
      EXPECT_NE(k, 0) << "the recorded input is not replayed";
      if (k < c.low) return "early";
      if (k > c.high) return "late";
      return std::nullopt;
    };
    const WindowEdge low = FindEdge(lossAt, -1, c.maxShift);
    const WindowEdge high = FindEdge(lossAt, +1, c.maxShift);
    EXPECT_EQ(low.open, c.low <= -c.maxShift);
    EXPECT_EQ(high.open, c.high >= c.maxShift);
    EXPECT_EQ(low.frames, std::max(c.low, -c.maxShift));
    EXPECT_EQ(high.frames, std::min(c.high, c.maxShift));
    EXPECT_EQ(low.death, low.open ? "" : "early");
    EXPECT_EQ(high.death, high.open ? "" : "late");
    const int bound = 2 * (2 * static_cast<int>(std::ceil(std::log2(c.maxShift))) + 1);
    EXPECT_LE(replays, bound) << "replays for both edges";
  }
}

TEST(FairnessTest, ASearchWithNoRoomIsAnEdgeAtOnce) {
  int replays = 0;
  const WindowEdge edge = FindEdge([&](int) { return ++replays, std::optional<std::string>("x"); }, -1, 0);
  EXPECT_EQ(edge.frames, 0);
  EXPECT_FALSE(edge.open);
  EXPECT_EQ(replays, 0);
}

}  // namespace
}  // namespace salto::levelcheck
