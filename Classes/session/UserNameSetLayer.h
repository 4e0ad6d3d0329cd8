#pragma once
// The nickname dialog: a server-suggested name (dice), an input box of at
// most 7 characters, a confirm and a close button. Opened free by scripts
// (the close button then does not react) or as a paid rename from the player
// information screen. It only sends change_nickname (15); the home base
// handles the replies and puts a suggested name in with refershUI.
//
// On the running scene under tag 1033, z-order 1025, name
// "UserNameSetLayer"; takes every touch. Main thread.

#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

class CInputText;

namespace engine {
namespace ui {
class Layout;
}
}  // namespace engine

class UserNameSetLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "UserNameSetLayer";
  static constexpr int kMaxChars = 7;
  // Names as wide as this or wider are refused.
  static constexpr int kMaxWidth = 15;

  // Builds the dialog, adds it and asks the server for a random name; null
  // when the set-up fails (nothing sent then).
  static UserNameSetLayer* create(bool closable, int cost);
  bool initWithCost(bool closable, int cost);
  static UserNameSetLayer* getUserNameSetLayer();

  // Puts `name` into the input box, replacing what was typed.
  void refershUI(const std::string& name);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // Display width: bytes - (bytes - characters) / 2 (a one-byte character
  // counts 1, a three-byte one 2).
  static int displayWidth(const std::string& name);
  // The local checks of a name; shows the prompt of the first that fails
  // (174 empty, 206 unchanged, 175 too wide) and returns false then.
  static bool checkName(const std::string& name);

  // The diamonds a rename costs, and whether the close button reacts.
  int getCost() const { return m_nCost; }
  bool isClosable() const { return m_bClosable; }
  std::string getInputText() const;
  void setInputText(const std::string& text);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

 protected:
  UserNameSetLayer() = default;
  ~UserNameSetLayer() override;

 private:
  static void sendChange(const std::string& name, int type, int diamond);
  void onCommit();

  int m_nCost = 0;
  bool m_bClosable = false;
  CInputText* m_pInput = nullptr;  // owned by the tree
  engine::Node* m_pPanel = nullptr;
};
