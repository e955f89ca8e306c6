/*
 * Opens windows through the platform module's function table; a failed lookup returns its error
 * before the table is touched.
 */
#include "engine/render/Window.h"

#include "engine/core/PlatformModule.h"

namespace salto {

Result<std::unique_ptr<Window>> Window::Create(const WindowSettings& settings) {
  Result<const void*> table = platform::Entry("window");
  if (!table) return table.GetError();
  return static_cast<const platform::WindowTable*>(table.Value())->open(settings);
}

}  // namespace salto
