/*
 * Runs one frame from scene to screen: OnDraw gathers draws through BuildFrame, gives them to the
 * device, runs the overlay drawers on top and finally serves a requested screenshot. The renderers
 * fill the frame's lists, which BuildFrame then marks for visibility and sorts by depth. Overlays
 * are removed by a flag and erased after the pass, so indices hold while drawers run. A null
 * device is replaced by a NullDevice, so the drawing code does not check for one.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"

namespace salto {

bool MayBeVisible(const Bounds& bounds, const Mat4& viewProjection) {
  // An empty box gives nothing to test, so its item is kept rather than lost.
  if (bounds.IsEmpty()) return true;
  // Outside when all eight corners lie beyond the same side of the clip volume.
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? bounds.max.x : bounds.min.x, (i & 2) ? bounds.max.y : bounds.min.y,
                      (i & 4) ? bounds.max.z : bounds.min.z);
    // Comparing with w instead of dividing by it keeps the test meaningful for corners behind the
    // camera, where w is negative in a perspective view.
    const Vec4 c = viewProjection * Vec4(corner, 1.0f);
    outside[0] += c.x < -c.w ? 1 : 0;
    outside[1] += c.x > c.w ? 1 : 0;
    outside[2] += c.y < -c.w ? 1 : 0;
    outside[3] += c.y > c.w ? 1 : 0;
    outside[4] += c.z < -c.w ? 1 : 0;
    outside[5] += c.z > c.w ? 1 : 0;
  }
  for (int n : outside) {
    // Errs towards visible: five corners beyond the left side and three beyond the top still count
    // as visible, though the box may be out of view.
    if (n == 8) return false;
  }
  return true;
}

RenderSystem::RenderSystem(std::unique_ptr<GraphicsDevice> device)
    : _device(device ? std::move(device) : std::make_unique<NullDevice>()) {}

RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Current() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? engine->GetSubsystem<RenderSystem>() : nullptr;
}

void RenderSystem::SetDrawableSize(int width, int height) {
  // At least 1, because BuildFrame and OnDraw take a value above zero to mean that a size was set,
  // and otherwise use the Screen's.
  _drawableWidth = std::max(width, 1);
  _drawableHeight = std::max(height, 1);
}

void RenderSystem::BuildFrame(FrameList& frame) const {
  frame.Clear();
  frame.width = _drawableWidth > 0 ? _drawableWidth : Screen::Width();
  frame.height = _drawableHeight > 0 ? _drawableHeight : Screen::Height();
  const Environment* environment = Environment::Main();
  frame.environment = environment != nullptr ? environment->MakeData() : EnvironmentData{};
  const Light* light = Light::Main();
  frame.light = light != nullptr ? light->MakeLightData() : LightData{};
  const Camera* camera = Camera::Main();
  // Without a camera no renderer is asked for draws, but the size, environment and light are
  // already filled in.
  if (camera == nullptr) return;
  frame.hasCamera = true;
  frame.camera = camera->MakeCameraData();
  frame.clearWithSky = camera->Clear() == CameraClear::Sky;
  frame.clearColor = camera->BackgroundColor();
  // The camera data must be in the frame by now: renderers compute view depths and camera-facing
  // quads from it.
  for (Renderer* renderer : Renderer::ActiveRenderers()) renderer->CollectDraws(frame);
  // What lies outside the view is not drawn, but stays in the list to cast shadows.
  const Mat4 viewProjection = frame.camera.projection * frame.camera.view;
  for (auto* list : {&frame.opaque, &frame.transparent}) {
    for (DrawItem& item : *list) item.inView = MayBeVisible(item.worldBounds, viewProjection);
  }
  // Transparent things are drawn far to near; opaque ones near to far (cheaper).
  auto farFirst = [](const auto& a, const auto& b) { return a.viewDepth > b.viewDepth; };
  // Stable, so items at equal depth keep the order in which the renderers added them.
  std::stable_sort(frame.transparent.begin(), frame.transparent.end(), farFirst);
  std::stable_sort(frame.billboards.begin(), frame.billboards.end(), farFirst);
  std::stable_sort(frame.opaque.begin(), frame.opaque.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.viewDepth < b.viewDepth; });
  if (DebugDraw::IsEnabled()) DebugDraw::CollectLines(frame.lines);
}

void RenderSystem::OnDraw() {
  if (Input::GetKeyDown(Key::F2)) DebugDraw::Toggle();
  // The poses between steps are worth recording only for a picture.
  if (Engine* engine = Engine::Current()) engine->GetDrawnPoses().SetRecording(GathersScene());
  if (GathersScene()) {
    BuildFrame(_frame);
  } else {
    _frame = FrameList{};
    _frame.width = _drawableWidth > 0 ? _drawableWidth : Screen::Width();
    _frame.height = _drawableHeight > 0 ? _drawableHeight : Screen::Height();
  }
  _device->BeginFrame(_frame.width, _frame.height);
  if (_frame.hasCamera) _device->DrawScene(_frame);

  QuadBatch batch(*_device);
  OverlayContext context;
  context.width = Screen::Width();
  context.height = Screen::Height();
  context.pixelScale = Screen::PixelScale();
  context.hasGpu = _device->HasGpu();
  context.quads = &batch;
  // Drawers added during the pass start next frame.
  const std::size_t count = _overlays.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (_overlays[i].removed) continue;
    // The copy keeps the running function alive: AddOverlay may reallocate _overlays in the middle
    // of the call.
    OverlayDrawer draw = _overlays[i].draw;  // a drawer may add or remove drawers
    draw(context);
    // Flushed after each drawer, so its quads lie beneath whatever the next drawer issues to the
    // GPU itself.
    batch.Flush(context.width, context.height);
  }
  std::erase_if(_overlays, [](const Overlay& o) { return o.removed; });
  DebugDraw::EndFrame(Time::UnscaledDeltaTime());

  if (!_screenshotFile.empty()) {
    // Read after the overlays have drawn, so they are in the picture.
    Result<Image> image = _device->ReadPixels();
    _screenshotStatus = image ? WritePng(_screenshotFile, image.Value()) : Status(image.GetError());
    if (!_screenshotStatus) LogError("screenshot failed: {}", _screenshotStatus.GetError().ToString());
    // Set on failure too; _screenshotStatus tells whether the file was written.
    _screenshotTaken = true;
    _screenshotFile.clear();
  }
}

int RenderSystem::AddOverlay(std::string name, OverlayDrawer drawer) {
  const int id = _nextOverlayId++;
  _overlays.push_back({id, std::move(name), std::move(drawer)});
  return id;
}

void RenderSystem::RemoveOverlay(int id) {
  for (Overlay& o : _overlays) {
    // The flag takes effect at once, even in the middle of a pass: a drawer not yet reached is
    // skipped. An unknown id changes nothing.
    if (o.id == id) o.removed = true;
  }
}

std::vector<std::string> RenderSystem::OverlayNames() const {
  std::vector<std::string> names;
  for (const Overlay& o : _overlays) {
    if (!o.removed) names.push_back(o.name);
  }
  return names;
}

void RenderSystem::RequestScreenshot(std::filesystem::path file) {
  // Served at the end of the next OnDraw to finish; a second request before then replaces the
  // first.
  _screenshotFile = std::move(file);
  _screenshotTaken = false;
}

}  // namespace salto
