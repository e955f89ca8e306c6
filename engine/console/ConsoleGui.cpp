/*
 * Draws the debug console with Dear ImGui on top of the current OpenGL frame; builds with NDEBUG
 * get a null console instead. Create sets up a private ImGui context and its back ends, an SDL
 * event watch feeds input into it, and Draw builds and renders the widgets anew at each call. What
 * is shown follows the state kept by Console, and the widgets write their changes straight back to
 * Console, Time, DebugDraw and the other services. The code that touches ImGui first makes this
 * context current, because the library works on one global context.
 */
#include "engine/console/ConsoleGui.h"

#ifdef NDEBUG

namespace salto::console {
// Release builds: the console is absent and no GUI code is linked in.
std::unique_ptr<ConsoleGui> ConsoleGui::Create() { return nullptr; }
}  // namespace salto::console

#else

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "engine/console/Console.h"
#include "engine/console/ConsoleLog.h"
#include "engine/console/DebugOptions.h"
#include "engine/console/GameEventJournal.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace salto::console {
namespace {

// Indexed by the numeric value of LogLevel, so the order must match that enum and the names in
// DrawLog.
const ImVec4 kLevelColors[ConsoleLog::kLevelCount] = {
    {1.0f, 0.35f, 0.35f, 1.0f},  // error
    {1.0f, 0.35f, 0.8f, 1.0f},   // assert
    {1.0f, 0.85f, 0.3f, 1.0f},   // warning
    {0.85f, 0.85f, 0.85f, 1.0f}, // log
    {1.0f, 0.5f, 0.2f, 1.0f},    // exception
};

// SDL holds a raw pointer to this object while the watch is registered, so it must stay at one
// address until it is destroyed.
class ImGuiConsole final : public ConsoleGui {
 public:
  ImGuiConsole() = default;
  // Undoes only the steps that Start completed: if the renderer back end failed, the platform back
  // end is still shut down. The watch goes first, so no event arrives during the teardown, and the
  // back ends go before the context they keep their data in.
  ~ImGuiConsole() override {
    if (_watching) SDL_DelEventWatch(&ImGuiConsole::Watch, this);
    if (_context == nullptr) return;
    ImGui::SetCurrentContext(_context);
    if (_renderer) ImGui_ImplOpenGL3_Shutdown();
    if (_platform) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(_context);
  }

  // Needs a window whose OpenGL context is current on the calling thread. On failure it returns at
  // once and leaves what was already set up to the destructor.
  bool Start() {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext gl = SDL_GL_GetCurrentContext();
    if (window == nullptr || gl == nullptr) {
      LogError("the debug console cannot start: no window with a current OpenGL context");
      return false;
    }
    IMGUI_CHECKVERSION();
    _context = ImGui::CreateContext();
    ImGui::SetCurrentContext(_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the console's layout is not kept between runs
    // Without the font file ImGui falls back to its built-in font, so a missing file does not stop
    // the console.
    if (std::filesystem::exists(FontAtlas::DefaultFontFile())) {
      io.Fonts->AddFontFromFileTTF(FontAtlas::DefaultFontFile().c_str(), 15.0f);
    }
    ImGui::StyleColorsDark();
    ImGui::GetStyle().ScrollbarSize = 18.0f;  // big enough for a finger
    _platform = ImGui_ImplSDL2_InitForOpenGL(window, gl);
    // The renderer is tried only after the platform back end succeeded, so testing `_renderer`
    // below covers both. The string heads the back end's shaders and calls for OpenGL 3.3 or
    // later.
    _renderer = _platform && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!_renderer) {
      LogError("the debug console cannot start: the GUI library's back ends did not initialise");
      return false;
    }
    // The window's event loop belongs to the platform layer; the console listens in.
    SDL_AddEventWatch(&ImGuiConsole::Watch, this);
    _watching = true;
    return true;
  }

  // The order is fixed by ImGui: both back ends begin their frame before ImGui::NewFrame, and
  // Render must close the frame before its draw data is used. A mode other than AwaitingCode draws
  // the tabs, so it is up to the caller not to draw a closed console. The result is true while
  // ImGui wants the mouse, for example with the pointer over a window.
  bool Draw(const OverlayContext& context) override {
    ImGui::SetCurrentContext(_context);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (Console::IsAwaitingEntryCode()) {
      DrawEntryCheck(context);
    } else {
      DrawWindow(context);
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    return ImGui::GetIO().WantCaptureMouse;
  }

 private:
  // Called by SDL as events are queued, possibly while another ImGui context is current, so that
  // context is put back afterwards. The event is not consumed: SDL ignores a watch's return value,
  // and the program's own event loop still receives it.
  static int Watch(void* self, SDL_Event* event) {
    auto* console = static_cast<ImGuiConsole*>(self);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(console->_context);
    ImGui_ImplSDL2_ProcessEvent(event);
    ImGui::SetCurrentContext(previous);
    return 0;
  }

  void DrawEntryCheck(const OverlayContext& context) {
    // The last argument is the pivot, so the point is the window's centre: on a 1280 x 720 overlay
    // it sits at 640, 216.
    ImGui::SetNextWindowPos(ImVec2(context.width * 0.5f, context.height * 0.3f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    bool open = true;
    if (ImGui::Begin("Console entry", &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
      ImGui::TextUnformatted("Enter the console's code");
      // Focus goes to the next widget, the code field, and only as the window appears; asking for
      // it in each frame would keep pulling it back from the OK button.
      if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
      const bool entered = ImGui::InputText("##code", _code.data(), _code.size(),
                                            ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
      ImGui::SameLine();
      // With EnterReturnsTrue the field reports true on Enter rather than on each keystroke, so
      // Enter and the button do the same.
      if (ImGui::Button("OK") || entered) {
        _wrongCode = !Console::SubmitEntryCode(_code.data());
        // Wiped after right and wrong codes alike, so the typed text does not stay in memory or in
        // the field.
        _code.fill('\0');
      }
      if (_wrongCode) ImGui::TextColored(kLevelColors[0], "That is not the code.");
    }
    // ImGui wants End after each Begin, even when Begin returns false because nothing is visible.
    // Tab bars, tab items, tree nodes and tables differ: they are ended only when their begin call
    // returned true.
    ImGui::End();
    if (!open) Console::Close();
  }

  void DrawWindow(const OverlayContext& context) {
    // FirstUseEver applies these values once; since no layout file is kept, each run starts at the
    // top left, full width and 60% of the height, and the user may move the window from there.
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(context.width), context.height * 0.6f), ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin("Console", &open, ImGuiWindowFlags_NoCollapse)) {
      // Short labels, so that all eight tabs fit a phone's width.
      static constexpr const char* kLabels[kTabCount] = {"0 Options", "1 Log", "2 Scene", "3 Time", "4 Draw", "5 Prefs", "6 System",
                                                          "7 Events"};
      if (ImGui::BeginTabBar("tabs", ImGuiTabBarFlags_FittingPolicyResizeDown)) {
        // Read once before the loop, so clearing the request at its tab does not change how the
        // remaining tabs are treated.
        const int pending = Console::PendingTab();
        for (int tab = 0; tab < kTabCount; ++tab) {
          const char* label = kLabels[tab];
          const ImGuiTabItemFlags flags = pending == tab ? ImGuiTabItemFlags_SetSelected : 0;
          // True for the tab being shown, so a single tab's contents are built per frame.
          if (!ImGui::BeginTabItem(label, nullptr, flags)) continue;
          // A tab asked for by Open is shown before the user's choice counts again.
          if (pending == tab) {
            Console::ClearPendingTab();
          } else if (pending < 0) {
            // While a request is pending, another tab may still be the visible one for a frame.
            // Example: tab 1 is shown and Open(4) is called; tab 1 fails both tests, so it cannot
            // overwrite the requested 4. Once tab 4 appears the request is cleared, and from the
            // next frame on the visible tab is reported here.
            Console::SelectTab(tab);
          }
          ImGui::TextDisabled("%s", std::string(Console::TabName(tab)).c_str());
          DrawTab(tab);
          ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
      }
    }
    ImGui::End();
    if (!open) Console::Close();
  }

  void DrawTab(int tab) {
    switch (tab) {
      case kOptionsTab: DrawOptions(); break;
      case kLogTab: DrawLog(); break;
      case kSceneTab: DrawScene(); break;
      case kTimeTab: DrawTime(); break;
      case kDrawingTab: DrawDrawing(); break;
      case kPreferencesTab: DrawPreferences(); break;
      case kSystemTab: DrawSystem(); break;
      case kGameEventsTab: DrawGameEvents(); break;
      default: break;
    }
  }

  void DrawOptions() {
    const std::vector<std::string> categories = DebugOptions::Categories();
    if (categories.empty()) ImGui::TextDisabled("No options are registered.");
    for (const std::string& category : categories) {
      if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
      // Copied: a button may change the registry.
      const std::vector<DebugOption> options = DebugOptions::All();
      for (const DebugOption& o : options) {
        if (o.category != category) continue;
        // ImGui tells widgets apart by label, and a header opens no ID scope of its own. Adding
        // the category keeps two options of the same name in different categories apart.
        ImGui::PushID((o.category + "/" + o.name).c_str());
        switch (o.kind) {
          case OptionKind::Float: {
            float value = static_cast<float>(o.get());
            // The setter runs only when the slider moved, so an option that code changes meanwhile
            // is not overwritten with a stale value.
            if (ImGui::SliderFloat(o.name.c_str(), &value, static_cast<float>(o.min), static_cast<float>(o.max), "%.3f")) {
              DebugOptions::SetFloat(o.category, o.name, value);
            }
            break;
          }
          case OptionKind::Int: {
            int value = static_cast<int>(o.get());
            if (ImGui::SliderInt(o.name.c_str(), &value, static_cast<int>(o.min), static_cast<int>(o.max))) {
              DebugOptions::SetInt(o.category, o.name, value);
            }
            break;
          }
          case OptionKind::Bool: {
            // Options of all kinds are read through one numeric getter; for a switch, nonzero
            // means on.
            bool value = o.get() != 0.0;
            if (ImGui::Checkbox(o.name.c_str(), &value)) DebugOptions::SetBool(o.category, o.name, value);
            break;
          }
          case OptionKind::Button:
            if (ImGui::Button(o.name.c_str())) DebugOptions::Press(o.category, o.name);
            break;
        }
        ImGui::PopID();
      }
    }
  }

  void DrawLog() {
    static constexpr const char* kNames[ConsoleLog::kLevelCount] = {"errors", "asserts", "warnings", "messages", "exceptions"};
    for (int level = 0; level < ConsoleLog::kLevelCount; ++level) {
      if (level > 0) ImGui::SameLine();
      bool shown = (_levels & (1u << level)) != 0;
      const std::string label = std::to_string(ConsoleLog::Count(static_cast<LogLevel>(level))) + " " + kNames[level];
      ImGui::PushStyleColor(ImGuiCol_Text, kLevelColors[level]);
      // Each level has one bit: warnings are level 2, bit 4, so unticking them turns 0x1F into
      // 0x1B.
      if (ImGui::Checkbox(label.c_str(), &shown)) _levels ^= 1u << level;
      ImGui::PopStyleColor();
    }
    ImGui::InputText("filter", _filter.data(), _filter.size());
    ImGui::SameLine();
    if (ImGui::Button("Clear")) ConsoleLog::Clear();
    ImGui::BeginChild("messages", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    // Runs after the Clear button, so the pointers do not refer to entries that were just removed.
    for (const ConsoleLog::Entry* e : ConsoleLog::Filter(_filter.data(), _levels)) {
      // The remainder keeps an unexpected level inside the colour table.
      ImGui::PushStyleColor(ImGuiCol_Text, kLevelColors[static_cast<int>(e->level) % ConsoleLog::kLevelCount]);
      // The message is an argument and not the format, so a percent sign in it prints as it is.
      ImGui::Text("[%lld %.2fs] %s", static_cast<long long>(e->frame), e->time, e->text.c_str());
      ImGui::PopStyleColor();
    }
    // Follows new messages only when the list is already at its end; a user who has scrolled up to
    // read stays there.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
  }

  // Draws one object and, while its node is open, its components and then its children by
  // recursion. Closed nodes cost a single row, which keeps large scenes affordable.
  void DrawObject(SceneObject& object) {
    // The address serves as the ID, so siblings with the same name open and switch independently.
    ImGui::PushID(&object);
    bool active = object.ActiveSelf();
    if (ImGui::Checkbox("##active", &active)) object.SetActive(active);
    ImGui::SameLine();
    const bool open = ImGui::TreeNode(object.Name().c_str());
    if (open) {
      for (const auto& component : object.Components()) {
        ImGui::PushID(component.get());
        bool enabled = component->IsEnabled();
        if (ImGui::Checkbox("##enabled", &enabled)) component->SetEnabled(enabled);
        ImGui::SameLine();
        if (ImGui::TreeNode(component->Type().name.c_str())) {
          // Goes through the component type's field list, so members not listed there do not show.
          // The values are written out as JSON text for reading; they cannot be edited here.
          const Json fields = WriteFields(component->Type().fields, component.get());
          for (auto it = fields.begin(); it != fields.end(); ++it) {
            ImGui::TextWrapped("%s: %s", it.key().c_str(), it.value().dump().c_str());
          }
          ImGui::TreePop();
        }
        ImGui::PopID();
      }
      // Copied: a switch above may change the children.
      const std::vector<SceneObject*> children = object.Children();
      for (SceneObject* child : children) DrawObject(*child);
      ImGui::TreePop();
    }
    ImGui::PopID();
  }

  void DrawScene() {
    Engine* engine = Engine::Current();
    if (engine == nullptr) return;
    // A local copy, so the persistent scene can be appended without touching the engine's own
    // list.
    std::vector<Scene*> scenes = engine->LoadedScenes();
    scenes.push_back(&engine->PersistentScene());
    for (Scene* scene : scenes) {
      // ImGui hides what follows "##" but counts it in the ID, so two loaded scenes with the same
      // name get separate nodes.
      const std::string label = scene->Name() + (scene->IsPersistent() ? " (persistent)" : "") + "##" + std::to_string(scene->Serial());
      if (!ImGui::TreeNodeEx(label.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
      // Copied, because switching an object on or off may change the scene's roots while they are
      // being drawn.
      const std::vector<SceneObject*> roots = scene->Roots();
      for (SceneObject* root : roots) DrawObject(*root);
      ImGui::TreePop();
    }
  }

  void DrawTime() {
    float scale = Time::TimeScale();
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f, "%.2f")) Time::SetTimeScale(scale);
    // Pausing is just a time scale of zero; the scale in use before is not remembered, so the user
    // picks a new one to go on.
    if (ImGui::Button("Pause")) Time::SetTimeScale(0.0f);
    ImGui::SameLine();
    if (ImGui::Button("1x")) Time::SetTimeScale(1.0f);
    ImGui::SameLine();
    if (ImGui::Button("0.25x")) Time::SetTimeScale(0.25f);
    // Unscaled time keeps the frame rate readable while the game is paused or slowed. A step of
    // 0.02 s reads as 50 frames per second, and a zero step reads as 0 instead of dividing by
    // zero.
    const float dt = Time::UnscaledDeltaTime();
    ImGui::Text("frame %lld, %.1f frames per second", static_cast<long long>(Time::FrameCount()), dt > 0.0f ? 1.0f / dt : 0.0f);
    ImGui::Text("game time %.2f s, unscaled %.2f s", Time::GameTime(), Time::UnscaledTime());
    ImGui::Text("physics step %.4f s", Time::FixedDeltaTime());
    int target = Time::TargetFrameRate();
    if (ImGui::InputInt("target frame rate", &target)) Time::SetTargetFrameRate(target);
  }

  void DrawDrawing() {
    bool lines = DebugDraw::IsEnabled();
    if (ImGui::Checkbox("debug lines (F2)", &lines)) DebugDraw::SetEnabled(lines);
    bool physics = Console::ShowsPhysicsShapes();
    // Ticking this also turns debug lines on, which the box above shows from the next frame.
    if (ImGui::Checkbox("physics shapes and contacts", &physics)) Console::SetShowPhysicsShapes(physics);
    if (RenderSystem* renderer = RenderSystem::Current()) {
      const DeviceStats stats = renderer->Device().Stats();
      ImGui::Text("last frame: %d draw calls, %d triangles, %d screen quads", stats.drawCalls, stats.triangles, stats.screenQuads);
      ImGui::Text("stored debug line segments: %zu", DebugDraw::LineCount());
    }
  }

  void DrawPreferences() {
    PreferenceStore& store = PreferenceStore::Default();
    if (ImGui::Button("Save")) (void)store.Save();
    ImGui::SameLine();
    if (ImGui::Button("Delete all")) store.DeleteAll();
    ImGui::TextDisabled("%s", store.Path().string().c_str());
    if (!ImGui::BeginTable("prefs", 4, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg)) return;
    ImGui::TableSetupColumn("key");
    ImGui::TableSetupColumn("kind");
    ImGui::TableSetupColumn("value");
    ImGui::TableSetupColumn("");
    ImGui::TableHeadersRow();
    for (const std::string& key : store.Keys()) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(key.c_str());
      ImGui::TableNextColumn();
      std::string value;
      // A key without a known kind is shown as a string.
      switch (store.KindOf(key).value_or(PreferenceKind::String)) {
        case PreferenceKind::Int:
          ImGui::TextUnformatted("int");
          value = std::to_string(store.GetInt(key));
          break;
        case PreferenceKind::Float:
          ImGui::TextUnformatted("float");
          value = std::to_string(store.GetFloat(key));
          break;
        case PreferenceKind::String:
          ImGui::TextUnformatted("string");
          // The entry code stays off the screen, but its row can still be deleted, which turns the
          // entry check off.
          value = key == Console::kEntryCodeKey ? std::string("(hidden)") : store.GetString(key);
          break;
      }
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(value.c_str());
      ImGui::TableNextColumn();
      // The buttons share one label, so the key is what tells them apart.
      ImGui::PushID(key.c_str());
      if (ImGui::SmallButton("delete")) store.DeleteKey(key);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }

  void DrawSystem() {
    ImGui::Text("Salto %s, %s build", Application::Version().c_str(), Application::IsDebugBuild() ? "debug" : "release");
    ImGui::Text("screen %d x %d window pixels, %.2f drawable pixels each", Screen::Width(), Screen::Height(), Screen::PixelScale());
    ImGui::Text("live objects: %zu", Object::LiveCount());
    if (RenderSystem* renderer = RenderSystem::Current()) {
      std::string overlays;
      // The comma goes before each name except the first, so the list has none at its end.
      for (const std::string& name : renderer->OverlayNames()) overlays += (overlays.empty() ? "" : ", ") + name;
      ImGui::Text("overlays: %s", overlays.c_str());
    }
    if (Engine* engine = Engine::Current()) {
      for (Scene* scene : engine->LoadedScenes()) ImGui::BulletText("%s (build index %d)", scene->Name().c_str(), scene->BuildIndex());
    }
    ImGui::Text("data folder: %s", Application::DataFolder().string().c_str());
  }

  void DrawGameEvents() {
    // A copy, so what a fired event does to the registered triggers cannot disturb this loop.
    const std::vector<GameEventJournal::Trigger> triggers = GameEventJournal::Triggers();
    for (std::size_t i = 0; i < triggers.size(); ++i) {
      if (i > 0) ImGui::SameLine();
      if (ImGui::Button(triggers[i].name.c_str())) GameEventJournal::Fire(triggers[i].name);
    }
    if (ImGui::Button("Clear journal")) GameEventJournal::Clear();
    ImGui::BeginChild("events", ImVec2(0, 0), true);
    // Read after the buttons, so clearing the journal empties the list in the same frame.
    const auto& entries = GameEventJournal::Entries();
    if (entries.empty()) ImGui::TextDisabled("No game events yet.");
    // Runs from the last entry to the first, so the newest events stay at the top without the
    // scrolling that the log needs.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      ImGui::Text("frame %lld  game %.2f s  real %.2f s  %s", static_cast<long long>(it->frame), it->gameTime, it->unscaledTime,
                  it->name.c_str());
    }
    ImGui::EndChild();
  }

  // Null until Start has found a window; the destructor takes null to mean that ImGui was never
  // set up.
  ImGuiContext* _context = nullptr;
  bool _platform = false;
  bool _renderer = false;
  bool _watching = false;
  // Room for 63 bytes of text and the closing zero that ImGui's text field needs.
  std::array<char, 64> _code{};
  bool _wrongCode = false;
  std::array<char, 128> _filter{};
  // One bit per log level, lowest first; all five are shown at the start.
  unsigned _levels = 0x1F;
};

}  // namespace

// Null when the GUI could not start, as in builds without the console, so callers must handle a
// missing GUI either way. The failed object is destroyed here, which releases whatever it had set
// up.
std::unique_ptr<ConsoleGui> ConsoleGui::Create() {
  auto gui = std::make_unique<ImGuiConsole>();
  if (!gui->Start()) return nullptr;
  return gui;
}

}  // namespace salto::console

#endif
