// The window's input source fed with SDL events (no window needed), and the windowed
// loop's frame clock across a suspension.

#include <gtest/gtest.h>

#include "engine/render/FrameClock.h"
#include "engine/render/platform/SdlInput.h"

namespace salto {
namespace {

// Feeds hand-made SDL events to the input source and reads them back through Sample, one call
// standing for one frame. Held is a lasting state, while pressed and released are events that one
// Sample reports and the next no longer does. The window size goes in with every event, because it
// is needed to turn finger fractions and top-down mouse pixels into pixels counted from the bottom
// left. The last test drives the frame clock with invented times in seconds, so nothing here
// waits.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;  // 0…1 across the window, from the left
  e.tfinger.y = y;  // 0…1 down the window, from the top
  return e;
}

// SDL_Event is a union, so the type decides whether the motion or the button member is filled.
// `button` has no effect on a motion event. Here y counts down from the top, in pixels.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
  }
  return e;
}

// The zeroed event leaves SDL's repeat flag at 0, so a second key-down looks like a fresh one and
// only the remembered held state can tell that it is a repeat.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  return e;
}

TEST(PlatformInputTest, TheFirstTouchIsThePointerInBottomLeftPixels) {
  platform::SdlInput input;
  // The fractions become 0.25 × 540 = 135 across and (1 - 0.25) × 960 = 720 up.
  input.HandleEvent(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), kWidth, kHeight);
  input.HandleEvent(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), kWidth, kHeight);  // a second finger is ignored
  InputSample s = input.Sample();
  EXPECT_TRUE(s.pointerPressed);
  EXPECT_TRUE(s.pointerHeld);
  EXPECT_FLOAT_EQ(s.pointerPosition.x, 135.0f);
  EXPECT_FLOAT_EQ(s.pointerPosition.y, 720.0f) << "y counts up from the bottom";

  input.HandleEvent(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f), kWidth, kHeight);
  input.HandleEvent(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f), kWidth, kHeight);
  s = input.Sample();
  EXPECT_FALSE(s.pointerPressed) << "pressed is reported once";
  EXPECT_TRUE(s.pointerHeld) << "the second finger's lift does not lift the pointer";
  EXPECT_FLOAT_EQ(s.pointerPosition.x, 135.0f);

  // The lift carries its own position, and that is the one reported: no motion event came before
  // it.
  input.HandleEvent(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f), kWidth, kHeight);
  s = input.Sample();
  EXPECT_TRUE(s.pointerReleased);
  EXPECT_FALSE(s.pointerHeld);
  EXPECT_FLOAT_EQ(s.pointerPosition.y, 480.0f);
}

TEST(PlatformInputTest, TheLeftMouseButtonIsThePointerWhenNoFingerIsDown) {
  const struct {
    const char* what;
    SDL_Event event;
    bool held, pressed;
  } cases[] = {
      {"right button", Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT), false, false},
      {"a touch replayed as a mouse click", Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
       false, false},
      {"left button", Mouse(SDL_MOUSEBUTTONDOWN, 100, 900), true, true},
  };
  // One input serves all cases, so their order matters: the first two must leave the pointer up,
  // and the last leaves the button down for the motion below.
  platform::SdlInput input;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    input.HandleEvent(c.event, kWidth, kHeight);
    const InputSample s = input.Sample();
    EXPECT_EQ(s.pointerHeld, c.held);
    EXPECT_EQ(s.pointerPressed, c.pressed);
  }
  // 860 down from the top of a 960 pixel window is 100 up from the bottom.
  input.HandleEvent(Mouse(SDL_MOUSEMOTION, 200, 860), kWidth, kHeight);
  InputSample s = input.Sample();
  EXPECT_FLOAT_EQ(s.pointerPosition.x, 200.0f);
  EXPECT_FLOAT_EQ(s.pointerPosition.y, 100.0f);
}

// Both events arrive before a single Sample. Each edge has to be remembered until then, because
// the held state alone is back to false and would show nothing.
TEST(PlatformInputTest, ATapShorterThanAFrameIsNotLost) {
  platform::SdlInput input;
  input.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50), kWidth, kHeight);
  input.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 50, 50), kWidth, kHeight);
  const InputSample s = input.Sample();
  EXPECT_TRUE(s.pointerPressed);
  EXPECT_TRUE(s.pointerReleased);
  EXPECT_FALSE(s.pointerHeld);
}

TEST(PlatformInputTest, KeysAndLosingTheWindow) {
  platform::SdlInput input;
  const struct {
    SDL_Scancode code;
    Key key;
  } keys[] = {{SDL_SCANCODE_A, Key::A},
              {SDL_SCANCODE_SPACE, Key::Space},
              {SDL_SCANCODE_ESCAPE, Key::Escape},
              {SDL_SCANCODE_RETURN, Key::Return},
              {SDL_SCANCODE_GRAVE, Key::Backquote},
              {SDL_SCANCODE_F1, Key::F1},
              {SDL_SCANCODE_F2, Key::F2},
              {SDL_SCANCODE_R, Key::R},
              {SDL_SCANCODE_W, Key::W}};
  // No key-up is ever sent, so all the keys in the table are still held when ReleaseAll is called
  // below.
  for (const auto& k : keys) {
    input.HandleEvent(KeyEvent(SDL_KEYDOWN, k.code), kWidth, kHeight);
    InputSample s = input.Sample();
    EXPECT_TRUE(s.keysPressed[static_cast<std::size_t>(k.key)]);
    EXPECT_TRUE(s.keysHeld[static_cast<std::size_t>(k.key)]);
    // Key repeats do not press again.
    input.HandleEvent(KeyEvent(SDL_KEYDOWN, k.code), kWidth, kHeight);
    s = input.Sample();
    EXPECT_FALSE(s.keysPressed[static_cast<std::size_t>(k.key)]);
  }
  input.HandleEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), kWidth, kHeight);
  // Uses up the finger's press, so the next sample shows what ReleaseAll did.
  input.Sample();
  input.ReleaseAll();  // the window went to the background
  const InputSample s = input.Sample();
  EXPECT_TRUE(s.pointerReleased);
  EXPECT_FALSE(s.pointerHeld);
  for (bool held : s.keysHeld) EXPECT_FALSE(held);
}

TEST(FrameClockTest, NoCatchUpBurstAfterASuspension) {
  FrameClock clock(1.0 / 60.0);
  EXPECT_FLOAT_EQ(clock.Tick(100.0), 1.0f / 60.0f) << "the first frame is nominal";
  EXPECT_NEAR(clock.Tick(100.02), 0.02f, 1e-6f) << "then steps are measured";
  EXPECT_NEAR(clock.Tick(100.05), 0.03f, 1e-6f);
  clock.Suspend();  // minimised for ten minutes
  // The long gap is not measured, but 700.0 becomes the new starting point, which is why the next
  // tick gives 700.016 - 700.0 = 0.016.
  EXPECT_FLOAT_EQ(clock.Tick(700.0), 1.0f / 60.0f);
  EXPECT_NEAR(clock.Tick(700.016), 0.016f, 1e-5f);
}

}  // namespace
}  // namespace salto
