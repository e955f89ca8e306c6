// The analytics start: one local record per process, never fatal.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/analytics/Analytics.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace salto {
namespace {

int CountLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  int lines = 0;
  for (std::string line; std::getline(in, line);) lines += line.find("\"session_start\"") != std::string::npos ? 1 : 0;
  return lines;
}

TEST(AnalyticsTest, InitialiseRecordsOneSessionPerProcessAndIsHarmlessTwice) {
  test::TempDir dir;
  Application::SetDataFolder(dir.Path());
  LogCapture log;
  Analytics::ResetForTests();
  Analytics::Initialize();
  Analytics::Initialize();
  EXPECT_EQ(CountLines(Analytics::RecordFile()), 1);
  EXPECT_TRUE(log.Contains("session started", LogLevel::Log));
  Analytics::ResetForTests();  // a second run of the game on the same folder
  Analytics::Initialize();
  EXPECT_EQ(CountLines(Analytics::RecordFile()), 2);
}

TEST(AnalyticsTest, AnUnwritableFileIsLoggedNotFatal) {
  test::TempDir dir;
  Application::SetDataFolder(dir.Path());
  std::filesystem::create_directory(dir.Path() / "analytics.jsonl");  // a folder where the file should be
  LogCapture log;
  Analytics::ResetForTests();
  Analytics::Initialize();
  EXPECT_TRUE(Analytics::IsInitialized());
  EXPECT_TRUE(log.Contains("cannot write", LogLevel::Error));
}

}  // namespace
}  // namespace salto
