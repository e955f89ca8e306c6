// The binary as players and CI use it: a recorded run replays to the last bit, and
// progress survives a restart of the process.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "engine/render/Image.h"
#include "engine/scene/Fields.h"
#include "tests/support/Command.h"  // HaveXvfb
#include "tests/support/TempDir.h"

namespace salto::test {
namespace {

struct RunOutput {
  int status = -1;
  std::string output;
};

/// Runs a shell command, collecting what it prints (both streams).
RunOutput RunShell(const std::string& command) {
  RunOutput run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.output += buffer.data();
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

/// Runs salto with `arguments` (headless), collecting what it prints.
RunOutput RunSalto(const std::string& arguments) {
  return RunShell(std::string(SALTO_BINARY) + " --headless " + arguments + " 2>&1");
}

/// The line that starts with `prefix`, or "".
std::string LineStarting(const std::string& output, const std::string& prefix) {
  std::size_t at = 0;
  while ((at = output.find(prefix, at)) != std::string::npos) {
    if (at == 0 || output[at - 1] == '\n') return output.substr(at, output.find('\n', at) - at);
    ++at;
  }
  return {};
}

/// An assets folder whose build list is the boot scene and the small test level, sharing
/// everything else with the shipped assets.
class TestBuild {
 public:
  /// `without`: a file of the shipped assets to leave out ("sounds/tap.json") or, with a
  /// `replacement`, to replace by that text; "" for none. `level`: the build's one level.
  explicit TestBuild(const std::string& without = "", const std::string& level = "scenes/tests/autopilot_probe.json",
                     const std::string& replacement = "") {
    const std::filesystem::path missing(without);
    for (const auto& entry : std::filesystem::directory_iterator(SALTO_SOURCE_ASSETS)) {
      const std::filesystem::path name = entry.path().filename();
      if (name == "build.json") continue;
      if (!without.empty() && name == *missing.begin()) {
        LinkAllBut(entry.path(), _dir.Path() / name, missing.lexically_relative(name));
        continue;
      }
      std::filesystem::create_directory_symlink(entry.path(), _dir.Path() / name);
    }
    _dir.Write("build.json", R"({"scenes": ["scenes/boot.json", ")" + level + R"("]})");
    if (!replacement.empty()) _dir.Write(without, replacement);
  }
  std::string Path() const { return _dir.Path().string(); }
  /// Writes (or replaces) a file of the build, such as its build list.
  void Write(const std::string& name, const std::string& text) const { _dir.Write(name, text); }

 private:
  /// Makes `to` a folder of links to everything in `from` except `left` (a path below it).
  static void LinkAllBut(const std::filesystem::path& from, const std::filesystem::path& to,
                         const std::filesystem::path& left) {
    std::filesystem::create_directory(to);
    for (const auto& inner : std::filesystem::directory_iterator(from)) {
      const std::filesystem::path name = inner.path().filename();
      if (name == *left.begin()) {
        if (left.has_parent_path()) LinkAllBut(inner.path(), to / name, left.lexically_relative(name));
        continue;
      }
      std::filesystem::create_symlink(inner.path(), to / name);
    }
  }

  TempDir _dir{"salto-build"};
};

/// The arguments of an autopilot run on the test build with its own data folder.
std::string AutoplayArguments(const TestBuild& build, const TempDir& data) {
  return "--assets " + build.Path() + " --data-dir " + data.Path().string() + " --autoplay";
}

TEST(RunTest, ARecordedRunReplaysToTheLastBit) {
  TestBuild build;
  TempDir first("salto-first");
  TempDir second("salto-second");
  const std::string recording = (first.Path() / "run.input").string();
  const RunOutput recorded = RunSalto("--assets " + build.Path() + " --data-dir " + first.Path().string() +
                                " --autoplay --levels 1 --record " + recording);
  ASSERT_EQ(recorded.status, 0) << recorded.output;
  const std::string end = LineStarting(recorded.output, "end:");
  ASSERT_FALSE(end.empty()) << recorded.output;
  ASSERT_EQ(LineStarting(recorded.output, "end: frame 0"), "");

  const RunOutput replayed =
      RunSalto("--assets " + build.Path() + " --data-dir " + second.Path().string() + " --replay " + recording);
  ASSERT_EQ(replayed.status, 0) << replayed.output;
  EXPECT_EQ(LineStarting(replayed.output, "end:"), end) << replayed.output;
}

TEST(RunTest, ProgressSurvivesARestartOfTheProcess) {
  TestBuild build;
  TempDir data("salto-data");
  const std::string common = AutoplayArguments(build, data);
  // The first run accepts consent, plays one level and pays its coins (won or lost).
  const RunOutput first = RunSalto(common + " --levels 1");
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_FALSE(LineStarting(first.output, "level 1 (").empty()) << first.output;
  const std::string progress = LineStarting(first.output, "progress:");
  ASSERT_FALSE(progress.empty()) << first.output;
  // The second run starts from what the first stored.
  const RunOutput second = RunSalto(common + " --frames 5");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(LineStarting(second.output, "stored progress:"), "stored " + progress) << second.output;
}

/// The session records the analytics layer appended to the data folder's file.
int SessionRecords(const std::filesystem::path& data) {
  std::ifstream in(data / "analytics.jsonl");
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(R"("event": "session_start")") != std::string::npos;
  return count;
}

TEST(RunTest, TheBootSceneStartsAnalyticsOncePerRun) {
  TestBuild build;
  TempDir data("salto-analytics");
  const std::string common = AutoplayArguments(build, data);
  // A level played on its own starts nothing: analytics belongs to the boot scene.
  const RunOutput level = RunSalto(common + " --scene 1 --levels 1");
  ASSERT_EQ(level.status, 0) << level.output;
  EXPECT_EQ(SessionRecords(data.Path()), 0) << level.output;
  // A boot run plays past the boot scene into a level and records one session start.
  const RunOutput first = RunSalto(common + " --levels 1");
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(SessionRecords(data.Path()), 1) << first.output;
  const RunOutput second = RunSalto(common + " --levels 1");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(SessionRecords(data.Path()), 2) << second.output;
}

TEST(RunTest, TheGameModeFlagTurnsRingsIntoObstaclesForTheWholeRun) {
  // On the first shipped level a player who never holds passes rings stretched out: as
  // pickups they only change her outfit, as obstacles their frames knock her down.
  TempDir pickups("salto-pickups");
  TempDir obstacles("salto-obstacles");
  const std::string common = " --scene 1 --autoplay=idle --levels 1 --data-dir ";
  const RunOutput asPickups = RunSalto("--game-mode 1" + common + pickups.Path().string());
  ASSERT_EQ(asPickups.status, 0) << asPickups.output;
  const std::string pickupLine = LineStarting(asPickups.output, "level 1 (level1): lost");
  ASSERT_FALSE(pickupLine.empty()) << asPickups.output;
  EXPECT_EQ(pickupLine.find("RingHit"), std::string::npos) << pickupLine;

  const RunOutput asObstacles = RunSalto("--game-mode 0" + common + obstacles.Path().string());
  ASSERT_EQ(asObstacles.status, 0) << asObstacles.output;
  EXPECT_NE(LineStarting(asObstacles.output, "level 1 (level1): lost").find("(RingHit)"), std::string::npos)
      << asObstacles.output;

  EXPECT_NE(RunSalto("--game-mode 2 --frames 1").status, 0);
}

TEST(RunTest, BadFlagValuesAreRefusedWithAMessageThatNamesTheFlag) {
  TempDir dir("salto-flags");
  const std::string data = " --data-dir " + (dir.Path() / "data").string();
  const std::string fifo = (dir.Path() / "pipe.input").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      // An unset shell variable gives an empty path; the defaults would be the player's own.
      {"--data-dir ''", "--data-dir was given an empty value"},
      {"--assets ''", "--assets was given an empty value"},
      {"--scene ''" + data, "--scene was given an empty value"},
      {"--record ''" + data, "--record was given an empty value"},
      {"--replay ''" + data, "--replay was given an empty value"},
      {"--screenshot ''" + data, "--screenshot was given an empty value"},
      // Numbers: the range the flag takes, or that the text is none.
      {"--frames abc", "--frames: \"abc\" is not a number"},
      {"--frames 1.5", "--frames: expects a whole number from 0 to 2147483647, got \"1.5\""},
      {"--frames 99999999999999999999", "--frames: expects a whole number from 0 to 2147483647"},
      {"--frame-step nan", "--frame-step: expects a number of seconds from 0.001 to 0.5, got \"nan\""},
      {"--frame-step 1e400", "--frame-step: expects a number of seconds from 0.001 to 0.5"},
      {"--autoplay --levels 0", "--levels: expects a whole number from 1 to 1000000, got \"0\""},
      {"--autoplay --levels 2147483647", "--levels: expects a whole number from 1 to 1000000"},
      {"--frames " + std::string(100000, '7'), "(100000 bytes)"},
      // Paths that are no regular file say what they are.
      {"--scene " + dir.Path().string() + data, "is a folder, not a regular file"},
      {"--scene /dev/zero" + data, "is a device, not a regular file"},
      {"--replay " + fifo + data, "is a named pipe, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.substr(0, 80));
    const RunOutput run = RunSalto(c.arguments);
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_LT(run.output.size(), 1000u) << "no message quotes a huge value or bound";
  }
}

TEST(RunTest, AFailedWriteOfTheRecordingFailsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TestBuild build;
  TempDir data("salto-full");
  const RunOutput run = RunSalto("--assets " + build.Path() + " --data-dir " + data.Path().string() +
                                 " --autoplay --levels 1 --record /dev/full");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("/dev/full: the recording could not be written"), std::string::npos) << run.output;
}

TEST(RunTest, ALevelThatCannotLoadEndsAHeadlessRunWithOneErrorAndAFailure) {
  // The boot scene loads; the level it goes on to needs the player, whose prefab names a
  // sound that is not there.
  TestBuild build("sounds/tap.json", "scenes/level1.json");
  TempDir data("salto-missing");
  const RunOutput run =
      RunSalto("--assets " + build.Path() + " --data-dir " + data.Path().string() + " --autoplay --levels 1");
  EXPECT_EQ(run.status, 1) << run.output;
  std::size_t errors = 0;
  for (std::size_t at = run.output.find("scene load failed"); at != std::string::npos;
       at = run.output.find("scene load failed", at + 1)) {
    ++errors;
  }
  EXPECT_EQ(errors, 1u) << run.output;
  EXPECT_NE(run.output.find("sounds/tap.json"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("cannot be loaded: the run ends"), std::string::npos) << run.output;
}

TEST(RunTest, ScreensWithoutTheirNavigatorEndAHeadlessRunWithAnErrorInsteadOfWaitingForEver) {
  TestBuild build("prefabs/screens/screens.json", "scenes/level1.json", R"({"name": "Screens"})");
  TempDir data("salto-screens");
  const RunOutput run =
      RunSalto("--assets " + build.Path() + " --data-dir " + data.Path().string() + " --autoplay --levels 1");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("holds no panel navigator (UI); no screen can open"), std::string::npos) << run.output;
}

TEST(RunTest, TheWindowAndSoundModuleIsNeededOnlyForAWindow) {
  // A copy of the game in a folder of its own, without the module that lives next to
  // the built one (a link where the file system allows, so that a large build is not copied).
  TempDir dir("salto-lone");
  const std::filesystem::path game = dir.Path() / "salto";
  std::error_code linked;
  std::filesystem::create_hard_link(SALTO_BINARY, game, linked);
  if (linked) std::filesystem::copy_file(SALTO_BINARY, game);
  const std::string data = " --data-dir " + (dir.Path() / "data").string();
  const std::string module = (dir.Path() / "salto-platform.so").string();

  // The built game with its module: the module loads (every symbol it needs from the
  // game resolves) and only then does the window fail, SDL's video driver being the one
  // that has no OpenGL. (What the system's window and bus libraries leave allocated at
  // exit is theirs, not the game's: the leak check is off for this run, as for every
  // windowed run in the tests.)
  const RunOutput built = RunShell("ASAN_OPTIONS=detect_leaks=0 DISPLAY=:32767 SDL_VIDEODRIVER=dummy " +
                                   std::string(SALTO_BINARY) + " --frames 1" + data + " 2>&1");
  EXPECT_EQ(built.status, 0) << built.output;
  EXPECT_NE(built.output.find("no window ("), std::string::npos) << built.output;
  EXPECT_EQ(built.output.find("cannot be loaded"), std::string::npos) << built.output;

  EXPECT_EQ(RunShell(game.string() + " --help >/dev/null 2>&1").status, 0);
  const RunOutput headless = RunShell(game.string() + " --headless --frames 1" + data + " 2>&1");
  EXPECT_EQ(headless.status, 0) << headless.output;
  EXPECT_EQ(headless.output.find("salto-platform.so"), std::string::npos) << headless.output;

  // With a display named, the game wants a window: the missing module is one error that
  // names it and says why, and the run fails instead of going on headless. The module is
  // loaded before any window is asked for, so no display server is needed to see this.
  struct Case {
    const char* what;
    const char* contents;  ///< the module file's contents, or null for no file
    const char* reason;    ///< what the loader says
  };
  for (const Case& c : {Case{"no module", nullptr, "No such file"}, Case{"not a module", "text\n", "file too short"}}) {
    if (c.contents != nullptr) dir.Write("salto-platform.so", c.contents);
    const RunOutput windowed = RunShell("DISPLAY=:0 " + game.string() + " --frames 1" + data + " 2>&1");
    EXPECT_EQ(windowed.status, 1) << c.what << ": " << windowed.output;
    EXPECT_NE(windowed.output.find(module + ": the window and sound module cannot be loaded: "), std::string::npos)
        << c.what << ": " << windowed.output;
    EXPECT_NE(windowed.output.find(c.reason), std::string::npos) << c.what << ": " << windowed.output;
    EXPECT_EQ(windowed.output.find("running headless"), std::string::npos) << c.what << ": " << windowed.output;
  }
}

TEST(RunTest, InAWindowALevelThatCannotLoadSendsThePlayerBackToTheStartScreenOfTheLastGoodLevel) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed: the windowed load recovery needs a virtual display";
  // A build of the boot scene, a level the autopilot wins in seconds (the probe level cut
  // to its start and a finish line 3 m on) and, next, the same level naming a prefab that
  // is not there: the level the progress goes on to cannot load.
  TestBuild build;
  std::ifstream probe(std::string(SALTO_SOURCE_ASSETS) + "/scenes/tests/autopilot_probe.json");
  Json level = Json::parse(probe);
  Json kept = Json::array();
  for (const Json& object : level["objects"]) {
    const std::string name = object.value("name", "");
    if (name != "Ramp" && name != "Bar" && name != "Ring" && name != "Pipe" && name != "Slide" && name != "Pool") {
      kept.push_back(object);
    }
  }
  kept.push_back(Json::parse(R"({"prefab": "prefabs/tests/finish_line.json", "name": "Finish", "position": [0, 0, 3]})"));
  level["objects"] = kept;
  level["scene"] = "good";
  build.Write("good.json", level.dump());
  level["scene"] = "broken";
  level["objects"].push_back(Json::parse(R"({"prefab": "prefabs/tests/missing_ramp.json", "name": "Missing"})"));
  build.Write("broken.json", level.dump());
  build.Write("build.json", R"({"scenes": ["scenes/boot.json", "good.json", "broken.json"]})");

  // The driver's and the session bus library's allocations that live until exit are not ours.
  const std::string window =
      "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 540x960x24\" " + std::string(SALTO_BINARY) +
      " --assets " + build.Path();
  TempDir dir("salto-window-recovery");
  // What the good level's start screen looks like, from a start of its own.
  // Frames of 0.05 s: the game's own waits (the win's effects, the screens) take fewer.
  const std::string step = " --frame-step 0.05";
  const RunOutput reference = RunShell(window + step + " --data-dir " + (dir.Path() / "a").string() +
                                      " --scene 1 --frames 10 --screenshot " + (dir.Path() / "start.png").string() + " 2>&1");
  ASSERT_EQ(reference.status, 0) << reference.output;
  // Boot, the good level won, the broken one asked for at frame 292, the good one's start
  // screen again from frame 296 until the autopilot taps on, after frame 345. Fixed frame
  // steps make the frame the same in every run.
  const RunOutput run = RunShell(window + step + " --data-dir " + (dir.Path() / "b").string() +
                                 " --autoplay --levels 2 --frames 310 --screenshot " + (dir.Path() / "back.png").string() +
                                 " 2>&1");
  const std::string& output = run.output;
  EXPECT_EQ(run.status, 0) << output;
  EXPECT_NE(output.find("won"), std::string::npos) << output;
  std::size_t failures = 0;
  for (std::size_t at = output.find("scene load failed"); at != std::string::npos;
       at = output.find("scene load failed", at + 1)) {
    ++failures;
  }
  EXPECT_EQ(failures, 1u) << output;
  EXPECT_NE(output.find("prefabs/tests/missing_ramp.json: the file does not exist"), std::string::npos) << output;
  EXPECT_NE(output.find("the scene at build index 2 cannot be loaded: back to the scene at build index 1"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("the run ends"), std::string::npos) << output;

  // The frame drawn is the start screen: its lower quarter (the play button and the line
  // under it) as in the level's own start, pixel for pixel within a little (the level's
  // number above differs, and a spark or two of the win may still fly).
  Result<Image> start = ReadPng(dir.Path() / "start.png");
  Result<Image> back = ReadPng(dir.Path() / "back.png");
  ASSERT_TRUE(start && back) << output;
  ASSERT_EQ(start.Value().width, back.Value().width);
  ASSERT_EQ(start.Value().height, back.Value().height);
  const Image& a = start.Value();
  const Image& b = back.Value();
  int same = 0, total = 0;
  for (int y = a.height * 3 / 4; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4;
      bool close = true;
      for (int c = 0; c < 3; ++c) close = close && std::abs(a.pixels[at + c] - b.pixels[at + c]) <= 8;
      same += close ? 1 : 0;
      ++total;
    }
  }
  EXPECT_GT(same, total * 95 / 100) << same << " of " << total << " pixels as on the start screen\n" << output;
}

}  // namespace
}  // namespace salto::test
