#pragma once
// The older notice editor, built in code: a title, a hint, a text field
// and "send_btn", which sends the text as typed, an empty one included
// (75), and closes the editor; the home base answers the reply with a
// prompt. Its length rule counts only what the field holds: an insertion
// is refused once the field holds more than 100 characters, otherwise
// taken whole (so up to 100 plus one paste). A touch on the field opens
// the keyboard; one that ends outside its background closes the keyboard
// and the editor. Made by create, which adds it to the running scene
// (z-order 1026, "NoticeLayer"). Main thread only.
#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TextFieldTTF.h"
#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
}  // namespace engine

class NoticeLayer : public engine::Layer, public engine::ui::TextFieldDelegate {
 public:
  static NoticeLayer* create();
  ~NoticeLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  bool onTextFieldAttachWithIME(engine::ui::TextFieldTTF*) override { return false; }
  bool onTextFieldDetachWithIME(engine::ui::TextFieldTTF*) override { return false; }
  bool onTextFieldInsertText(engine::ui::TextFieldTTF* field, const char* text, size_t length) override;

  engine::ui::TextFieldTTF* getTextField() const { return m_pTextField; }
  engine::Sprite* getBg() const { return m_pBg; }

 protected:
  friend struct engine::Creator;
  NoticeLayer() = default;

 private:
  void closeSelf();

  engine::Sprite* m_pBg = nullptr;
  engine::Size m_visibleSize;
  float m_fScaleX = 1;
  int m_nMaxLength = 100;
  engine::ui::TextFieldTTF* m_pTextField = nullptr;
  bool m_bSent = false;
};
