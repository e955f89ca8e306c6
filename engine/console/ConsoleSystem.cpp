/*
 * Toggles the console by key, registers its overlay drawer and keeps the UI's blocked flag in step
 * with the console window. OnDraw retries the registration until it succeeds; from then on the
 * drawer leads to Draw. The GUI object is made there, the first time the console is showing and a
 * GPU is present.
 */
#include "engine/console/ConsoleSystem.h"

#include "engine/console/Console.h"
#include "engine/console/ConsoleGui.h"
#include "engine/console/PhysicsShapes.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

namespace salto::console {

ConsoleSystem::ConsoleSystem() = default;

// The drawer captured this, so it must be removed before the object goes. Unblocking keeps the UI
// from staying blocked without a console.
ConsoleSystem::~ConsoleSystem() {
  if (_overlayId != 0) {
    if (RenderSystem* renderer = RenderSystem::Current()) renderer->RemoveOverlay(_overlayId);
  }
  if (ui::UiSystem* uiSystem = ui::UiSystem::Current()) uiSystem->SetBlocked(false);
}

void ConsoleSystem::OnFrameBegin() {
  if (Input::GetKeyDown(Key::Backquote) || Input::GetKeyDown(Key::F1)) Console::Toggle();
  if (Console::ShowsPhysicsShapes()) {
    if (PhysicsWorld* world = PhysicsWorld::Find()) DrawPhysicsShapes(*world);
  }
}

void ConsoleSystem::OnDraw() { EnsureOverlay(); }

void ConsoleSystem::EnsureOverlay() {
  if (_overlayId != 0) return;
  RenderSystem* renderer = RenderSystem::Current();
  if (renderer == nullptr) return;
  // The UI is drawn beneath the console: its drawer goes first.
  if (ui::UiSystem* uiSystem = ui::UiSystem::Current()) {
    uiSystem->EnsureOverlay();
    // The id stays 0 here, so the next OnDraw tries again.
    if (!uiSystem->HasOverlay()) return;
  }
  _overlayId = renderer->AddOverlay("console", [this](OverlayContext& context) { Draw(context); });
}

void ConsoleSystem::Draw(OverlayContext& context) {
  ui::UiSystem* uiSystem = ui::UiSystem::Current();
  const bool showing = Console::IsOpen() || Console::IsAwaitingEntryCode();
  if (!context.hasGpu || !showing || _guiFailed) {
    // Without this, closing the console would leave the UI as the last drawn frame set it,
    // possibly blocked.
    if (uiSystem != nullptr) uiSystem->SetBlocked(false);
    return;
  }
  if (!_gui) {
    _gui = ConsoleGui::Create();
    if (!_gui) {
      // One failure is final for this object: later frames stop at the check above.
      _guiFailed = true;
      return;
    }
  }
  // The GUI library issues its own GL calls: the quads drawn so far go first.
  if (context.quads != nullptr) context.quads->Flush(context.width, context.height);
  const bool wantsPointer = _gui->Draw(context);
  if (uiSystem != nullptr) uiSystem->SetBlocked(wantsPointer);
}

}  // namespace salto::console
