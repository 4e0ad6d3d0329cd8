#pragma once
// The keyboard's single typing target. One delegate is attached at a time;
// attaching a new one detaches the old. The host's keyboard (and the test
// harness's typing hook) calls dispatchInsertText / dispatchDeleteBackward,
// which reach the attached delegate's insertText / deleteBackward. Main
// thread only.

#include <cstddef>

namespace engine {
namespace ui {

class IMEDelegate {
 public:
  virtual ~IMEDelegate();
  // Text typed or pasted (UTF-8, `length` bytes). A "\n" inserts what
  // precedes it and then detaches.
  virtual void insertText(const char* text, size_t length) = 0;
  // Removes the last whole code point.
  virtual void deleteBackward() = 0;
  // Called by the dispatcher when another delegate takes the keyboard.
  virtual void didDetachWithIME() {}
  bool isAttachedWithIME() const;
};

class IMEDispatcher {
 public:
  static IMEDispatcher* getInstance();

  // Attaching detaches the previous delegate first (didDetachWithIME).
  void attach(IMEDelegate* delegate);
  // Detaches `delegate` if attached; the delegate's own hook is not called.
  void detach(IMEDelegate* delegate);
  IMEDelegate* getAttachedDelegate() const { return attached_; }

  // No delegate: nothing happens.
  void dispatchInsertText(const char* text, size_t length);
  void dispatchDeleteBackward();

 private:
  IMEDispatcher() = default;
  IMEDelegate* attached_ = nullptr;
};

}  // namespace ui
}  // namespace engine
