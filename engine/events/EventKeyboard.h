/*
 * Carries a single key code together with a pressed flag, both set by the constructor and read
 * through getters, so one event type serves for press and release alike.
 */
#pragma once
// A key press or release. The Android back key arrives as KEY_BACK, which is
// the same code as KEY_ESCAPE (6); KEY_BACKSPACE is 7.

#include "engine/events/Event.h"

namespace engine {

class EventKeyboard : public Event {
 public:
  enum class KeyCode {
    KEY_NONE = 0,
    KEY_PAUSE = 1,
    KEY_SCROLL_LOCK = 2,
    KEY_PRINT = 3,
    KEY_SYSREQ = 4,
    KEY_BREAK = 5,
    KEY_ESCAPE = 6,
    // Sharing the value 6 means a handler cannot tell Back from Escape, and a switch with case
    // labels for both does not compile.
    KEY_BACK = 6,
    KEY_BACKSPACE = 7,
    KEY_TAB = 8,
    KEY_RETURN = 9,
    KEY_ENTER = 10,
    KEY_MENU = 11,
    KEY_SPACE = 12,
    KEY_LEFT_ARROW = 13,
    KEY_RIGHT_ARROW = 14,
    KEY_UP_ARROW = 15,
    KEY_DOWN_ARROW = 16,
    KEY_DELETE = 17,
    KEY_HOME = 18,
    KEY_END = 19,
    KEY_0 = 20,
    // Counts on from KEY_0, so KEY_1 is 21 and KEY_9 is 29.
    KEY_1,
    KEY_2,
    KEY_3,
    KEY_4,
    KEY_5,
    KEY_6,
    KEY_7,
    KEY_8,
    KEY_9,
    // Restarts the count at 40, which leaves 30 to 39 unused and puts KEY_Z at 65.
    KEY_A = 40,
    KEY_B,
    KEY_C,
    KEY_D,
    KEY_E,
    KEY_F,
    KEY_G,
    KEY_H,
    KEY_I,
    KEY_J,
    KEY_K,
    KEY_L,
    KEY_M,
    KEY_N,
    KEY_O,
    KEY_P,
    KEY_Q,
    KEY_R,
    KEY_S,
    KEY_T,
    KEY_U,
    KEY_V,
    KEY_W,
    KEY_X,
    KEY_Y,
    KEY_Z,
  };

  EventKeyboard(KeyCode code, bool pressed)
      : Event(Type::KEYBOARD), code_(code), pressed_(pressed) {}
  ~EventKeyboard() override = default;

  KeyCode getKeyCode() const { return code_; }
  bool isPressed() const { return pressed_; }

 private:
  KeyCode code_;
  bool pressed_;
};

}  // namespace engine
