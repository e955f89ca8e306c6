// The level check over a small level made of the shipped prefabs: the level as shipped
// passes, and each broken variant is reported with the object it concerns.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <functional>

#include "engine/core/Application.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/JsonText.h"
#include "game/screens/ScreenRegistration.h"
#include "game/services/ServiceRegistration.h"
#include "game/track/MoveAlongPath.h"
#include "game/track/SlideObstacle.h"
#include "tests/support/TempDir.h"
#include "tests/support/game/GameFixture.h"
#include "tools/levelcheck/LevelCheck.h"

namespace salto::levelcheck {
namespace {

using game::MoveAlongPath;
using game::SlideObstacle;

/// A level with one of each element, laid out from the shipped prefabs.
Json ShippedLevel() {
  // The order of the entries matters to the tests below. Pipe is entry 9 and Slide entry 10,
  // counted from 0, and the load errors name them that way ("/objects/9/..."). Finish stands last,
  // so the case without a finish zone just erases the last entry. GameManager is the first
  // component of Level, where two cases reach it by index.
  return Json::parse(R"([
    {"name": "Level", "components": [
      {"GameManager": {"_playerSettings": "settings/player_settings.json", "_playerHandler": "/Girl/Player",
                       "_winFX": "/WinEffects/Effects", "_fadeImage": "/WinEffects/Canvas/Fade",
                       "_followCamera": "/MainCamera"}},
      {"GameEvents": {}},
      {"LevelScreens": {"_screens": "prefabs/screens/screens.json"}}]},
    {"prefab": "prefabs/track/environment.json"},
    {"prefab": "prefabs/track/follow_camera.json"},
    {"prefab": "prefabs/track/win_effects.json"},
    {"prefab": "prefabs/track/start_platform.json"},
    {"prefab": "prefabs/player.json", "name": "Girl"},
    {"prefab": "prefabs/track/jump_ramp.json", "name": "Ramp", "position": [0, 0, 6]},
    {"prefab": "prefabs/track/bar_ramp.json", "name": "Bar", "position": [0, 3.5, 12]},
    {"prefab": "prefabs/track/ring.json", "name": "Ring", "position": [0, 4.6, 15.5], "override": {"TorusObstacle": {"_playerSkin": 2}}},
    {"prefab": "prefabs/track/pipe.json", "name": "Pipe", "position": [0, 2, 18.5]},
    {"prefab": "prefabs/track/slide.json", "name": "Slide", "position": [3, 3.2, 34]},
    {"prefab": "prefabs/track/finish_line.json", "name": "Finish", "position": [3, 0, 44]}
  ])");
}

/// The entry of the object named `name`.
Json& Entry(Json& objects, const std::string& name) {
  // Returns the first match by reference, so edits land in the caller's array. Entries without a
  // "name" of their own, such as the environment, count as "" and are passed over; the name inside
  // a prefab file is not looked up.
  for (Json& entry : objects) {
    if (entry.value("name", "") == name) return entry;
  }
  // A misspelt name stops the test here instead of leaving the level unbroken.
  throw std::runtime_error("no entry " + name);
}

/// Adds members to an instance's override of `key` (a component type or a child path).
void Override(Json& objects, const std::string& name, const std::string& key, const Json& members) {
  Json& entry = Entry(objects, name);
  // Merges one level deep: members already overridden under `key` stay unless they are named
  // again, so a new _meshTorus on the ring leaves its _playerSkin of 2 in place. A named member is
  // replaced whole, even when it is a nested component under a child path. The indexing creates
  // "override" and `key` where they are missing.
  for (auto it = members.begin(); it != members.end(); ++it) entry["override"][key][it.key()] = it.value();
}

// The tests edit the JSON of ShippedLevel and pass it to Check, so a broken value meets the loader
// first and CheckScene sees just what the loader let through.
class LevelCheckTest : public test::GameFixture {
 protected:
  // Has to happen before a test loads its scene: a component type the loader does not know fails
  // the whole load, as NoSuchType does in the last test.
  LevelCheckTest() {
    game::RegisterScreenComponents();
    game::RegisterServiceComponents();
  }

  // Wraps the bare array of objects into a scene, loads it from text and checks the live result. A
  // refused load comes back as a problem too, so a caller has to read the message to tell it from
  // a finding of CheckScene.
  std::vector<Problem> Check(const Json& objects, SceneRole role = SceneRole::Level) {
    Json scene = Json::object();
    scene["scene"] = "level";
    scene["objects"] = objects;
    // The tables load one level after another in the same fixture; a count such as "there are 2"
    // would be off if objects of an earlier case were still there.
    Result<Scene*> loaded = LoadSceneFromText(scene.dump(), "level", LoadMode::Single);
    // CheckScene does not run after a refused load, so this is the one problem returned, with no
    // object. The refusal test relies on the prefix standing at the very start of the message.
    if (!loaded) return {{"scenes/level.json", "", "does not load: " + loaded.GetError().ToString()}};
    return CheckScene(*loaded.Value(), "scenes/level.json", role);
  }

  static std::string Text(const std::vector<Problem>& problems) {
    std::string text;
    for (const Problem& p : problems) text += p.ToString() + "\n";
    return text;
  }
};

TEST_F(LevelCheckTest, TheShippedPrefabsMakeALevelWithoutProblems) {
  // The baseline for the tables below: they change this same level, so a report can be put down to
  // the change just as long as the unchanged level gives none.
  const std::vector<Problem> problems = Check(ShippedLevel());
  EXPECT_TRUE(problems.empty()) << Text(problems);
}

TEST_F(LevelCheckTest, EachBrokenLevelIsReportedWithTheObjectItConcerns) {
  struct Case {
    const char* name;
    std::function<void(Json&)> breakIt;
    const char* object;   // the object the problem names ("" for the scene)
    const char* message;  // a part of the message
  };
  // Where there is a limit, the rows step just past it: four outfits make 0 to 3 valid, so the
  // ring tries 4 and -1. The ramp's destination at {0, 5, 0} is high up but has no horizontal
  // distance left, and the bar's at {3, -1, 0} is refused although it lies 3 to the side.
  const Case cases[] = {
      {"ring outfit past the table", [](Json& o) { Override(o, "Ring", "TorusObstacle", {{"_playerSkin", 4}}); },
       "/Ring", "_playerSkin 4 is outside the skin table of /Girl (4 outfits)"},
      {"ring outfit below the table", [](Json& o) { Override(o, "Ring", "TorusObstacle", {{"_playerSkin", -1}}); },
       "/Ring", "_playerSkin -1 is outside"},
      {"destination straight above the launch",
       [](Json& o) { Override(o, "Ramp", "Destination", {{"position", {0, 5, 0}}}); },
       "/Ramp", "lies 0.000 m from the launch point /Ramp/Source horizontally"},
      {"bar destination only beside the pivot",
       [](Json& o) { Override(o, "Bar", "Destination", {{"position", {3, -1, 0}}}); }, "/Bar", "horizontally"},
      {"ramp without speed", [](Json& o) { Override(o, "Ramp", "JumpObstacle", {{"_speedJump", 0}}); }, "/Ramp",
       "_speedJump is 0"},
      {"ramp with a backward speed", [](Json& o) { Override(o, "Bar", "JumpObstacle", {{"_speedJump", -8}}); }, "/Bar",
       "_speedJump is -8"},
      {"empty skin table", [](Json& o) { Override(o, "Girl", "SwitchSkins", {{"skins", Json::array()}}); }, "/Girl",
       "SwitchSkins.skins is empty"},
      {"skin row without its icon",
       [](Json& o) {
         // Replaces the whole table by a single row that has a mesh and a colour but no icon.
         Override(o, "Girl", "SwitchSkins", {{"skins", Json::parse(R"([{"mesh": "characters/outfits/sporty.json", "col": "#FF4F86"}])")}});
         // The ring asks for outfit 2, which a table of one row does not have. Asking for 0 keeps
         // the ring valid, so the missing icon is what is left to report.
         Override(o, "Ring", "TorusObstacle", {{"_playerSkin", 0}});
       },
       "/Girl", "entry 0 has no icon texture"},
      {"finish without its end point", [](Json& o) { Override(o, "Finish", "FinishLineLogic", {{"_endPoint", nullptr}}); },
       "/Finish", "FinishLineLogic._endPoint is not set"},
      {"slide without its end", [](Json& o) { Override(o, "Slide", "SlideObstacle", {{"_endSlide", nullptr}}); },
       "/Slide", "SlideObstacle._endSlide is not set"},
      {"bar without its arrow", [](Json& o) { Override(o, "Bar", "JumpObstacle", {{"_horizontalBarObstacle", nullptr}}); },
       "/Bar", "_horizontalBarObstacle is not set"},
      {"ramp without its solid body", [](Json& o) { Override(o, "Ramp", "JumpObstacle", {{"_coliderMesh", nullptr}}); },
       "/Ramp", "_coliderMesh is not set"},
      {"a player's muscle left out",
       [](Json& o) {
         // "Player" is a child path here, so the component name comes one level deeper. The list
         // becomes two entries with the second one null; entries count from 0, hence "entry 1" in
         // the message.
         Override(o, "Girl", "Player", {{"PlayerHandler", {{"_rigidbodyMuscles", {"../Ragdoll/Hips", nullptr}}}}});
       },
       "/Girl/Player", "_rigidbodyMuscles entry 1 is not set"},
      {"ring effect left out", [](Json& o) { Override(o, "Ring", "Frame/Top", {{"TorusObstacle", {{"_damageParticle", nullptr}}}}); },
       "/Ring/Frame/Top", "TorusObstacle._damageParticle is not set"},
      {"ring with one shape", [](Json& o) { Override(o, "Ring", "TorusObstacle", {{"_meshTorus", {"meshes/ring_pickup.json"}}}); },
       "/Ring", "_meshTorus needs two shapes"},
      {"ring frame part that is not a ring",
       [](Json& o) { Entry(o, "Ring")["children"] = Json::parse(R"([{"name": "Extra", "components": [
           {"BoxCollider": {"layer": "Track", "size": [0.3, 0.3, 0.3]}}]}])");
         // Points the ring at the child added above, which has a collider but no TorusObstacle.
         // The problem is expected on that child, not on the ring.
         Override(o, "Ring", "TorusObstacle", {{"_collidersChild", "Extra"}}); },
       "/Ring/Extra", "carries no TorusObstacle"},
      {"ramp whose first collider is solid",
       [](Json& o) { Override(o, "Ramp", "BoxCollider", {{"isTrigger", false}}); }, "/Ramp",
       "first collider of the ramp is solid"},
      {"finish zone without a trigger",
       [](Json& o) { Override(o, "Finish", "BoxCollider", {{"isTrigger", false}}); }, "/Finish",
       "carries no trigger"},
      {"no finish zone", [](Json& o) { o.erase(o.end() - 1); }, "", "a level needs a finish zone"},
      {"manager without its camera",
       [](Json& o) { Entry(o, "Level")["components"][0]["GameManager"]["_followCamera"] = nullptr; }, "/Level",
       "GameManager._followCamera is not set"},
      {"win effects without WinFX",
       [](Json& o) { Entry(o, "Level")["components"][0]["GameManager"]["_winFX"] = "/Ramp"; }, "/Level",
       "GameManager._winFX /Ramp holds no WinFX"},
      {"two managers",
       [](Json& o) { o.push_back(Json::parse(R"({"name": "Spare", "components": [{"GameManager": {}}]})")); }, "",
       "a level holds one a GameManager; there are 2"},
      {"two players", [](Json& o) { o.push_back(Json::parse(R"({"prefab": "prefabs/player.json", "name": "Girl2"})")); },
       "", "a level holds one a player (PlayerHandler); there are 2"},
      // Levels that could never end.
      {"ramp aimed into its own trigger",
       [](Json& o) { Override(o, "Ramp", "Destination", {{"position", {0, 1, 0.5}}}); }, "/Ramp",
       "lies inside the ramp's own trigger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so the changes do not pile up.
    Json objects = ShippedLevel();
    c.breakIt(objects);
    const std::vector<Problem> problems = Check(objects);
    // One matching problem is enough and others may stand beside it, unlike in the refusal test
    // below, which allows exactly one.
    bool found = false;
    for (const Problem& p : problems) {
      // Object and message must match in the same problem: the object exactly, since "/Ring" and
      // "/Ring/Frame/Top" are different findings, the message in part.
      found = found || (p.object == c.object && p.message.find(c.message) != std::string::npos);
      EXPECT_EQ(p.file, "scenes/level.json");
    }
    EXPECT_TRUE(found) << "expected " << c.object << ": ..." << c.message << "... in\n" << Text(problems);
  }
}

TEST_F(LevelCheckTest, APipeOrSlideThatCouldNeverCarryHerIsRefusedByTheLoaderAndByTheCheck) {
  // The loader and the check ask the same rule (WhyItCannotCarry): in a file the scene
  // does not load, with the file, the place and the object (the fixture's scene is read
  // from text, "<text>"); a scene changed after its
  // load is reported by the check.
  struct Case {
    const char* name;
    std::function<void(Json&)> breakIt;
    const char* place;    // where the load error points
    const char* message;  // a part of it
  };
  // The place depends on which rule fails. A number outside its range is refused where it was
  // written, in the override of the text scene: /objects/9 is Pipe, /objects/10 is Slide. A route
  // or an end point is judged on the finished component, so the error points into the prefab file
  // that declares it.
  const Case cases[] = {
      {"pipe route of one point", [](Json& o) { Override(o, "Pipe", "Path", {{"MoveAlongPath", {{"route", {"P0"}}}}}); },
       "prefabs/track/pipe.json: at /children/0/components/0/MoveAlongPath",
       "MoveAlongPath on /Pipe/Path: the route has 1 point(s): a ride needs two or more"},
      {"pipe route whose points all lie in one place",
       [](Json& o) { Override(o, "Pipe", "Path", {{"MoveAlongPath", {{"route", {"P1", "P1", "P1"}}}}}); },
       "prefabs/track/pipe.json: at /children/0/components/0/MoveAlongPath",
       "MoveAlongPath on /Pipe/Path: the route has no length"},
      {"pipe route of points moved onto one",
       [](Json& o) {
         // Moves the points themselves instead of changing the route, so it still lists different
         // objects but each distance between them is 0. The assignment replaces the whole override
         // of a point.
         for (const char* p : {"Path/P0", "Path/P1", "Path/P2", "Path/P3", "Path/P4"}) {
           Entry(o, "Pipe")["override"][p] = Json::parse(R"({"position": [1, 2, 3]})");
         }
       },
       "prefabs/track/pipe.json", "the route has no length"},
      {"pipe follower without speed", [](Json& o) { Override(o, "Pipe", "Path", {{"MoveAlongPath", {{"speed", 0}}}}); },
       "<text>: at /objects/9/override/Path/MoveAlongPath/speed", "expected a number from 0.5 to 1000, got 0"},
      {"pipe follower going backwards",
       [](Json& o) { Override(o, "Pipe", "Path", {{"MoveAlongPath", {{"speed", -10}}}}); }, "MoveAlongPath/speed",
       "got -10"},
      {"slide without a push", [](Json& o) { Override(o, "Slide", "SlideObstacle", {{"_speedSlide", 0}}); },
       "<text>: at /objects/10/override/SlideObstacle/_speedSlide", "expected a number from 0.1 to 10000, got 0"},
      {"slide pushing her back", [](Json& o) { Override(o, "Slide", "SlideObstacle", {{"_speedSlide", -12}}); },
       "SlideObstacle/_speedSlide", "got -12"},
      {"slide ending inside its own trigger", [](Json& o) { Entry(o, "Slide")["override"]["End"]["position"] = {0, 0, 0}; },
       "prefabs/track/slide.json: at /components/1/SlideObstacle",
       "SlideObstacle on /Slide: the end /Slide/End lies inside the slide's trigger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json objects = ShippedLevel();
    c.breakIt(objects);
    const std::vector<Problem> problems = Check(objects);
    // Check stops at the refused load, so there can be no second finding. It is an assertion
    // because the next lines read entry 0.
    ASSERT_EQ(problems.size(), 1u) << Text(problems);
    // Searching backwards from position 0 matches at the start or not at all. This shows that the
    // loader refused the level, and not that CheckScene reported it afterwards.
    EXPECT_EQ(problems[0].message.rfind("does not load: ", 0), 0u) << Text(problems);
    EXPECT_NE(problems[0].message.find(c.place), std::string::npos) << Text(problems);
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << Text(problems);
  }

  // Changed after the load (a tool, a test, a script): the check reports it on the object.
  Result<Scene*> loaded = LoadSceneFromText(Json{{"scene", "level"}, {"objects", ShippedLevel()}}.dump(), "level",
                                            LoadMode::Single);
  // The text is loaded here without Check because the test needs the live scene, to change it
  // between the load and the check.
  ASSERT_TRUE(loaded) << loaded.GetError().ToString();
  // The loader's ranges do not guard these two changes: 0 is under the 0.1 a slide needs, and the
  // -1 set next is under the 0.5 a ride needs, yet both values reach the components.
  Get<SlideObstacle>("/Slide").SetSpeedSlide(0.0f);
  Get<MoveAlongPath>("/Pipe/Path").speed = -1.0f;
  // Checks the same live scene again; loading the text anew would bring the valid speeds back.
  const std::vector<Problem> problems = CheckScene(*loaded.Value(), "scenes/level.json", SceneRole::Level);
  ASSERT_EQ(problems.size(), 2u) << Text(problems);
  // The pipe comes first although the slide was changed first: the expected order is that of the
  // level, not that of the changes.
  EXPECT_EQ(problems[0].object, "/Pipe/Path");
  EXPECT_NE(problems[0].message.find("MoveAlongPath.speed is -1: a ride needs a speed from 0.5 to 1000 m/s"),
            std::string::npos);
  EXPECT_EQ(problems[1].object, "/Slide");
  EXPECT_NE(problems[1].message.find("SlideObstacle._speedSlide is 0"), std::string::npos);
}

TEST_F(LevelCheckTest, TwoPointsOfARouteInOnePlaceAreASegmentTheRideSkips) {
  // What a track editor leaves when a point is doubled: harmless, so not refused.
  Json objects = ShippedLevel();
  // Seven entries for five places, with one pair doubled in the middle and one at the end. P1 to
  // P1 and P4 to P4 have no length, but the route as a whole does; that sets it apart from the
  // refused route of P1 three times.
  Override(objects, "Pipe", "Path", {{"MoveAlongPath", {{"route", {"P0", "P1", "P1", "P2", "P3", "P4", "P4"}}}}});
  const std::vector<Problem> problems = Check(objects);
  EXPECT_TRUE(problems.empty()) << Text(problems);
}

TEST_F(LevelCheckTest, OptionalReferencesMayBeEmptyAndElementScenesNeedNoLevelPieces) {
  Json objects = ShippedLevel();
  // The ramp's death effect and the player's unused death object are optional.
  Override(objects, "Ramp", "JumpObstacle", {{"_particalDead", nullptr}});
  // The second Check runs just when the expectation fails, to print what was found.
  EXPECT_TRUE(Check(objects).empty()) << Text(Check(objects));

  // A preview holds only elements: no manager, camera or finish is asked for, but the
  // elements are still checked.
  Json preview = Json::parse(R"([
    {"prefab": "prefabs/track/pipe.json", "name": "Pipe"},
    {"prefab": "prefabs/track/jump_ramp.json", "name": "Ramp", "override": {"JumpObstacle": {"_speedJump": 0}}}])");
  // With SceneRole::Level this scene would also be reported for its missing finish zone and
  // manager; Auto leaves that to what the scene holds.
  const std::vector<Problem> problems = Check(preview, SceneRole::Auto);
  // Exactly one problem: the pipe passes and the ramp's speed of 0 is found, so the pieces of a
  // level are not asked for while the elements still are.
  ASSERT_EQ(problems.size(), 1u) << Text(problems);
  EXPECT_EQ(problems[0].object, "/Ramp");
}

TEST(LevelCheckFilesTest, TheBuildListAndEveryExtraFileAreCheckedAndLoadErrorsNameTheFile) {
  test::TempDir assets("salto-levelcheck");
  // The assets folder is a setting of the whole process. The old one is needed twice: to copy a
  // file out of it and to put it back after the check.
  const std::filesystem::path saved = Application::AssetsFolder();
  {
    // The temporary folder stands in for all the assets during the check, so the layer table has
    // to be copied into it from the real folder.
    std::ifstream layers(saved / "physics/layers.json");
    std::stringstream text;
    text << layers.rdbuf();
    assets.Write("physics/layers.json", text.str());
  }
  assets.Write("build.json", R"({"scenes": ["scenes/boot.json", "scenes/level1.json"]})");
  // Holds one bare object, just as level1.json does, yet only level1.json may be reported for
  // lacking the pieces of a level.
  assets.Write("scenes/boot.json", R"({"objects": [{"name": "Nothing"}]})");
  // A level without any of the pieces a level holds.
  assets.Write("scenes/level1.json", R"({"objects": [{"name": "Empty"}]})");
  // Not in the build list: it reaches CheckAll as an extra file, and its unknown component type
  // makes the load fail.
  assets.Write("scenes/broken.json", R"({"objects": [{"name": "X", "components": [{"NoSuchType": {}}]}]})");
  Application::SetAssetsFolder(assets.Path());
  const std::vector<Problem> problems =
      CheckAll(assets.Path() / "build.json", {(assets.Path() / "scenes/broken.json").string()});
  // Put back before the expectations, so later tests find the shipped prefabs again whatever this
  // one finds.
  Application::SetAssetsFolder(saved);

  // bootClean starts true and a single problem in the boot scene clears it; the other two start
  // false and need one matching problem each.
  bool bootClean = true, levelReported = false, brokenReported = false;
  for (const Problem& p : problems) {
    bootClean = bootClean && p.file != "scenes/boot.json";
    levelReported = levelReported || (p.file == "scenes/level1.json" && p.message.find("a level needs a GameManager") != std::string::npos);
    // The extra file was passed with its full path, so just the end of the name is compared, while
    // scenes of the build list are reported by the path written there.
    brokenReported = brokenReported || (p.file.ends_with("broken.json") && p.message.find("does not load") != std::string::npos &&
                                        p.message.find("NoSuchType") != std::string::npos);
  }
  std::string all;
  for (const Problem& p : problems) all += p.ToString() + "\n";
  EXPECT_TRUE(bootClean) << "the boot scene is not a level\n" << all;
  EXPECT_TRUE(levelReported);
  EXPECT_TRUE(brokenReported);
}

}  // namespace
}  // namespace salto::levelcheck
