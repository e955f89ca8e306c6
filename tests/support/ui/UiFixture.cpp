/*
 * Readies the UI for a test and turns object paths into screen positions and positions into
 * pointer input. A frame is stepped after each press, move, release or tap, before the next input.
 */
#include "tests/support/ui/UiFixture.h"

#include "engine/io/ComponentRegistry.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistration.h"
#include "tests/support/ui/PointerJournal.h"

namespace salto::test {

UiFixture::UiFixture() {
  ui::RegisterUiComponents();
  ComponentRegistry::Register<PointerJournal>();
  PointerJournal::Clear();
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

// The journal and the screen size are static and would carry over into the next test.
UiFixture::~UiFixture() {
  PointerJournal::Clear();
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

ui::Rect UiFixture::ScreenRectOf(std::string_view path) {
  SceneObject* object = Find(path);
  // EXPECT does not end the function, hence the null checks below; a missing object records two
  // failures.
  EXPECT_NE(object, nullptr) << path;
  const ui::RectTransform* rt = object != nullptr ? object->GetComponent<ui::RectTransform>() : nullptr;
  EXPECT_NE(rt, nullptr) << path << " has no RectTransform";
  return rt != nullptr ? rt->ScreenRect() : ui::Rect{};
}

Vec2 UiFixture::CenterOf(std::string_view path) { return ScreenRectOf(path).Center(); }

void UiFixture::TapAt(Vec2 position) {
  Pointer().Tap(position);
  StepFrames(1);
}

void UiFixture::Drag(Vec2 from, Vec2 to, int steps) {
  Pointer().Press(from);
  StepFrames(1);
  for (int i = 1; i <= steps; ++i) {
    // From x = 0 to 100 in 4 steps this gives 25, 50, 75, 100; with 0 steps the pointer is
    // released unmoved.
    Pointer().MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    StepFrames(1);
  }
  Pointer().Release();
  StepFrames(1);
}

}  // namespace salto::test
