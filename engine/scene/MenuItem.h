#pragma once
// Items of a Menu: a node with an enabled flag, a selected look and a
// callback run when the menu activates it.
//
// MenuItemSprite shows its normal sprite, the selected one while a finger is
// on it (the normal one when it has none) and the disabled one while disabled
// (the normal one when it has none). Its content size is the normal sprite's.
// MenuItemLabel wraps a label; its size follows the label.

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Label;

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;

  ~MenuItem() override;

  // Runs the callback (retaining the item around it) when enabled.
  virtual void activate();
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  bool isSelected() const { return selected_; }

  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  void setCallback(const Callback& callback) { callback_ = callback; }

  // The item's box in its parent's (the menu's) space.
  Rect rect() const { return getBoundingBox(); }

  std::string getDescription() const override { return "MenuItem"; }

 protected:
  MenuItem();
  bool initWithCallback(const Callback& callback);

 private:
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

class MenuItemSprite : public MenuItem {
 public:
  // `normal` is required; `selected` and `disabled` may be null. The sprites
  // become children of the item.
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                const Callback& callback = nullptr);
  static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback) {
    return create(normal, selected, nullptr, callback);
  }

  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selectedImage_; }
  Node* getDisabledImage() const { return disabled_; }

  void selected() override;
  void unselected() override;
  void setEnabled(bool enabled) override;

  std::string getDescription() const override { return "MenuItemSprite"; }

 protected:
  MenuItemSprite() = default;
  bool initWithImages(Node* normal, Node* selected, Node* disabled, const Callback& callback);

 private:
  void updateLook();

  Node* normal_ = nullptr;          // child
  Node* selectedImage_ = nullptr;   // child or null
  Node* disabled_ = nullptr;        // child or null
};

class MenuItemLabel : public MenuItem {
 public:
  static MenuItemLabel* create(Label* label, const Callback& callback = nullptr);

  Label* getLabel() const { return label_; }
  void setString(const std::string& text);
  std::string getDumpText() const override;
  std::string getDescription() const override { return "MenuItemLabel"; }

 protected:
  MenuItemLabel() = default;
  bool initWithLabel(Label* label, const Callback& callback);

 private:
  void fitToLabel();

  Label* label_ = nullptr;  // child
};

}  // namespace engine
