// Entry point of every test executable: failed engine checks throw AssertionFailure,
// so a test can expect one (EXPECT_THROW) instead of aborting the whole run.

#include <gtest/gtest.h>

#include "engine/core/Assert.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  salto::SetAssertHook([](const char* expression, const std::string& message, const char* file, int line) {
    throw salto::AssertionFailure(std::string(file) + ":" + std::to_string(line) + ": " + expression + " (" + message +
                                  ")");
  });
  return RUN_ALL_TESTS();
}
