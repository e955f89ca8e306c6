#pragma once
// The panel navigator: shows one full-screen panel at a time and keeps the path of
// opened panels, so that the one below the current panel can be opened again.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/io/Prefab.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Canvas.h"
#include "modules/ui/IDataProvider.h"
#include "modules/ui/PanelRef.h"

namespace salto::modules::ui {

/// The navigator, a component on the UI canvas's object. Panels come from two places:
/// objects placed in the scene (`_canvasPanels`) and prefab templates (`_templatePanels`)
/// copied under the canvas the first time their id is opened. A panel whose object also
/// carries an IDestroyable is destroyed whenever it is hidden and copied afresh on its
/// next open. Every open hides the previous top, records the id in a bounded history
/// and raises OnPanelChanged.
///
/// On creation the navigator registers itself in Instance and marks its object to
/// persist across scene loads, unless a live one is registered already (a second one
/// stays unregistered and goes with its scene), and opens `_initPanelId`, so the first
/// panel is on screen before the first frame.
///
/// The panels' show and hide routines run on the navigator and stop with it. Routines
/// asked for during its creation, before it has first become active (a loaded scene
/// creates every component before it activates any), start, in order, when it first
/// becomes active; after that the engine's rule applies (a routine cannot start on an
/// inactive component, and the engine says so in the log).
///
/// `_canvas` is the canvas component on the navigator's own object, looked up on
/// creation; template copies go under its transform. A navigator on an object without a
/// canvas (a test's, a headless tool's) puts them under its own object, which is the
/// same place.
class UI final : public Component {
  SALTO_COMPONENT(UI)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The shared navigator: the first one created while no live one was registered.
  inline static Handle<UI> Instance;

  /// Raised at the end of every open (also when nothing could be shown) with the id asked for.
  Event<std::int32_t> OnPanelChanged;

  void OnCreate() override;
  void OnActivate() override;

  /// Opens the panel with `id`: hides the current one (unless it has that id), finds the
  /// panel on the path, among the known panels or copies its template, hands it the
  /// provider's data (`dataProvider` may be null) and starts its show routine.
  void Open(std::int32_t id, const IDataProvider* dataProvider = nullptr);
  /// Opens again the panel below the current one on the path, which takes the current
  /// one off the path. Does nothing when there is no other panel on it (also when the
  /// path is empty).
  void Back();
  /// The oldest id of the history: with the default bound 2, the id opened before the
  /// latest open. -1 while the history is empty (no open yet, or a bound below 1).
  std::int32_t GetPreviousPanelId() const;
  /// The id of the panel on top of the path. -1 while the path is empty (no panel has
  /// been shown yet).
  std::int32_t CurrentPanelId() const;
  /// Makes and shows a free-standing copy of the template for `id`, outside the path:
  /// not registered, not pushed, not in the history, the current panel stays and
  /// OnPanelChanged is not raised. An id no template carries is logged and ignored.
  void CreateSinglePanel(std::int32_t id, const IDataProvider* dataProvider = nullptr);

  // Read-only views, for tools and tests.
  /// The path, bottom first; its last entry is the current panel.
  const std::vector<PanelRef>& Stack() const { return _stack; }
  /// The ids of the latest opens, oldest first.
  const std::vector<std::int32_t>& History() const { return _history; }
  /// The known panels: the canvas panels, then the copies made from templates.
  const std::vector<PanelRef>& Panels() const { return _panels; }

 private:
  /// A routine asked for before the navigator first became active.
  struct PendingRoutine {
    enum class Kind { Show, Hide } kind;
    PanelRef panel;
  };
  /// What a template's root panel reads as; found once per template.
  struct TemplateProbe {
    bool probed = false;
    std::optional<std::int32_t> id;  ///< nullopt: no panel on the template's root
  };

  void Initialize();
  void UpdateHistory(std::int32_t value);
  Routine HidePanel(PanelRef panel);
  std::optional<PanelRef> FindPanel(std::int32_t id);
  void OpenPanel(std::int32_t id, const IDataProvider* dataProvider);
  void SetPanelActive(const PanelRef& panel);
  std::optional<PanelRef> InstantiatePanel(std::int32_t id);

  /// Starts HidePanel on the top of the path unless it has `id` or is gone.
  void HideTop(std::int32_t id);
  void StartShow(const PanelRef& panel);
  void StartHide(const PanelRef& panel);
  std::optional<std::int32_t> TemplateId(std::size_t index);
  SceneObject& CanvasObject() const;

  std::int32_t _initPanelId = 0;
  std::int32_t _maxCountHistory = 2;
  std::vector<Handle<SceneObject>> _canvasPanels;
  std::vector<std::shared_ptr<Prefab>> _templatePanels;
  Handle<salto::ui::Canvas> _canvas;
  std::vector<PanelRef> _stack;
  std::vector<std::int32_t> _history;
  std::vector<PanelRef> _panels;

  std::vector<TemplateProbe> _templateProbes;
  std::vector<PendingRoutine> _pending;
  bool _hasBeenActive = false;
};

}  // namespace salto::modules::ui
