/*
 * Builds the shared pieces of the chat panel's rows and edits the list views that hold them. The
 * builders return new nodes for the caller to place, except the separator, which goes straight
 * onto its row. An inserter that wants a bounded list calls makeRoom before insertAt, since
 * insertAt checks no limit.
 */
#include "social/ChatRowParts.h"

#include "data/Resolution.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "widgets/SheetSprites.h"
#include "widgets/WidgetSeek.h"

namespace chatrows {

const char* const kScreen = "chat";
const char* const kFont = "Microsoft YaHei";

bool place(const char* key, UIConfig::Placement& out) {
  return seekPlacement(kScreen, key, out, "CChatLayer", true);
}

int64_t monotonicSeconds() {
  // Whole-number division: 999 ms gives 0 and is raised to 1, while 2500 ms gives 2.
  const int64_t s = engine::Clock::monotonicMs() / 1000;
  return s > 0 ? s : 1;
}

engine::Label* label(const std::string& text, float designSize) {
  return engine::Label::createWithSystemFont(text, kFont, uiScaled(designSize));
}

engine::ui::Button* button(const char* frame, const std::string& title, const char* name, int tag,
                           const std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>& handler) {
  auto* b = engine::ui::Button::create(frame, frame, frame, engine::ui::Widget::TextureResType::PLIST);
  b->setTitleText(title);
  b->setTitleFontName(kFont);
  b->setTitleFontSize(uiScaled(36));
  b->setName(name);
  b->setTag(tag);
  b->addTouchEventListener(handler);
  return b;
}

void addSeparator(engine::Node* row, float width, const UIConfig::Placement& line) {
  engine::Sprite* sp = frameSprite("jzsd_x.png");
  sp->setFlippedY(true);
  sp->setAnchorPoint(engine::Vec2(0.5f, 0));
  sp->setPosition(engine::Vec2(width / 2, 0));
  // A frame of zero width keeps its scale, which avoids a division by zero.
  if (sp->getContentSize().width > 0) sp->setScaleX(line.size.width / sp->getContentSize().width);
  sp->setName("cutting_line");
  row->addChild(sp);
}

engine::ui::Widget* itemByTag(engine::ui::ListView* list, int tag) {
  if (list == nullptr) return nullptr;
  for (engine::ui::Widget* item : list->getItems())
    if (item->getTag() == tag) return item;
  return nullptr;
}

// With max 30, a list of 32 items is cut to 29; with max 0 the loop stops at the empty list.
void makeRoom(engine::ui::ListView* list, size_t max) {
  while (!list->getItems().empty() && list->getItems().size() >= max) list->removeLastItem();
}

void insertAt(engine::ui::ListView* list, engine::ui::Widget* item, int index, bool toTop) {
  const auto count = static_cast<int>(list->getItems().size());
  // The index is clamped to the list: among 4 items, 9 becomes 4 and -2 becomes 0.
  list->insertCustomItem(item, index < 0 ? 0 : index > count ? count : index);
  if (toTop) list->jumpToTop();
}

}  // namespace chatrows
