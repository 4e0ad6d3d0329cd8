#pragma once
// The notice mail (legion screen of type 5, "legionsendmsg"): one text of
// at most 60 characters, sent to every member of the legion (75). Only a
// touch on its input area ("input_area") opens the keyboard; an insertion
// that would pass 60 characters is refused whole (multi-byte characters
// count one). "send_btn": an empty text shows prompt 774 and sends
// nothing; otherwise 75 goes out with the text as typed and the screen
// closes at once, without awaiting the reply, which the home base answers
// with a prompt. Main thread only.
#include "engine/ui/TextFieldTTF.h"
#include "legion/LegionBaseLayer.h"
#include "messages/msg.pb.h"

namespace engine {
namespace ui {
class Layout;
}  // namespace ui
}  // namespace engine

class LegionEmailLayer : public LegionBaseLayer, public engine::ui::TextFieldDelegate {
 public:
  static constexpr int kMaxChars = 60;

  // The screen, already in the running scene; null when the frame cannot
  // initialise.
  static LegionEmailLayer* createWithType(LEGION_TYPE type);
  ~LegionEmailLayer() override;

  void initUseData() override;
  void touchTextAreaEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void sendEmail(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  bool onTextFieldAttachWithIME(engine::ui::TextFieldTTF*) override { return false; }
  bool onTextFieldDetachWithIME(engine::ui::TextFieldTTF*) override { return false; }
  // True (refused) when the field's characters and the inserted ones pass 60.
  bool onTextFieldInsertText(engine::ui::TextFieldTTF* field, const char* text, size_t length) override;
  bool onTextFieldDeleteBackward(engine::ui::TextFieldTTF*, const char*, size_t) override { return false; }

  engine::ui::TextFieldTTF* getTextField() const { return m_pTextField; }
  engine::ui::Layout* getInputArea() const { return m_pInputArea; }

 protected:
  friend struct engine::Creator;
  LegionEmailLayer() = default;

 private:
  engine::ui::TextFieldTTF* m_pTextField = nullptr;  // owned by the panel
  engine::ui::Layout* m_pInputArea = nullptr;
  bool m_bSent = false;  // one mail per screen: a second tap before it goes sends nothing
};
