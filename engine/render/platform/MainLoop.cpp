#include "engine/render/platform/MainLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace salto::platform {
namespace {

std::unique_ptr<MainLoop>& Current() {
  static std::unique_ptr<MainLoop> loop;
  return loop;
}

#ifdef __EMSCRIPTEN__
void BrowserFrame() {
  MainLoop* loop = Current().get();
  if (loop == nullptr || loop->Frame()) return;
  emscripten_cancel_main_loop();
  const int status = loop->Finish();
  Current().reset();
  EM_ASM({ if (Module.onGameExit) Module.onGameExit($0); }, status);
}
#endif

}  // namespace

MainLoop* CurrentMainLoop() { return Current().get(); }

int RunMainLoop(std::unique_ptr<MainLoop> loop) {
  Current() = std::move(loop);
#ifdef __EMSCRIPTEN__
  // 0 frames per second: the browser's animation frames, at the display's rate. The
  // last argument keeps main() returning normally; the loop lives on without it.
  emscripten_set_main_loop(BrowserFrame, 0, false);
  return 0;
#else
  while (Current()->Frame()) {
  }
  const int status = Current()->Finish();
  Current().reset();
  return status;
#endif
}

}  // namespace salto::platform

#ifdef __EMSCRIPTEN__
// Called by the page (app/web/index.html) on visibilitychange to hidden and on pagehide.
extern "C" EMSCRIPTEN_KEEPALIVE void salto_web_page_hidden() {
  if (salto::platform::MainLoop* loop = salto::platform::CurrentMainLoop()) loop->OnPageHidden();
}
#endif
