/*
 * Assembles the common frame of a camp screen in one call, build, and hands back bare pointers to
 * the pieces its caller goes on to fill. The pages, the clock and the numbers come afterwards
 * through separate static helpers that take the target node as an argument, so nothing is
 * remembered between calls. The one piece with state is Drag, which a caller feeds with the touch
 * events of a target and whose moved flag it reads once track answers true.
 */
#include "legionbattle/CampView.h"

#include <cmath>
#include <cstdio>

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "widgets/LayerTouch.h"
#include "widgets/PageViewLayer.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;
using Touch = engine::ui::Widget::TouchEventType;

namespace {
const char* const kFont = "Microsoft YaHei";

// Gives the sender's own position, not the finger's: the parent turns it into world space, so the
// value changes when the page under the target scrolls. A sender without a parent gives its plain
// position.
engine::Vec2 touchPoint(engine::Node* sender) {
  engine::Node* parent = sender->getParent();
  return parent != nullptr ? parent->convertToWorldSpace(sender->getPosition())
                           : sender->getPosition();
}
}  // namespace

engine::ui::Button* CampView::makeButton(const char* picture, const char* name, int title,
                                         float scale, const Handler& handler) {
  auto* b = engine::ui::Button::create(picture, picture, picture,
                                       engine::ui::Widget::TextureResType::PLIST);
  b->setPressedActionEnabled(true);
  b->setScale(scale);
  if (name != nullptr) b->setName(name);
  if (title > 0) {
    b->setTitleFontName(kFont);
    b->setTitleFontSize(36 * uiScale());
    b->setTitleText(CMsgTxt::getMsgTxt(title));
  }
  if (handler) b->addTouchEventListener(handler);
  return b;
}

CampView::Parts CampView::build(engine::Layer* camp, const Look& look, float scale,
                                const Handler& handler) {
  Parts parts;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float w = visible.width;
  const float h = visible.height;

  // Twelve characters before the number, up to 11 for an int, four for the ending and the closing
  // null make 28 at most, so 40 is enough.
  char background[40];
  std::snprintf(background, sizeof background, "zdle_pve_bg@%d.png", RESOLUTION);
  parts.background = engine::Sprite::create(background);
  // A missing picture is replaced by an empty sprite, so the calls below still have a node and the
  // caller gets a background that is not null.
  if (parts.background == nullptr) parts.background = engine::Sprite::create();
  parts.background->setContentSize(visible);
  parts.background->setPosition(Vec2(w / 2, h / 2));
  camp->addChild(parts.background);

  parts.pageView = PageViewLayer::createWithSize(look.pageSize);
  // The page view may stay null in the returned parts; addPlaceholders accepts that, other users
  // must test it.
  if (parts.pageView != nullptr) {
    parts.pageView->setScale(scale);
    camp->addChild(parts.pageView);
  }

  engine::ui::Button* close = makeButton("zdlx_gb_btn.png", "close_btn", 0, scale, handler);
  close->setPosition(Vec2(w - 133, h - 126));
  // Order 10 keeps the buttons above the background and the pages, which are added without an
  // order; the label and the time row go higher still, at 200.
  camp->addChild(close, 10);
  engine::ui::Button* report =
      makeButton("tyan_ls_hb_btn.png", "battle_report_btn", 707, scale, handler);
  report->setAnchorPoint(Vec2(0, 0));
  report->setPosition(Vec2(80, 80));
  camp->addChild(report, 10);

  parts.stateLabel = engine::ui::Text::create(look.stateText, kFont, 50 * uiScale());
  parts.stateLabel->setName("state_lab");
  parts.stateLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
  parts.stateLabel->setPosition(Vec2(look.labelX, h - 41));
  camp->addChild(parts.stateLabel, 200);
  parts.timeLayout = engine::ui::Layout::create();
  parts.timeLayout->setName("time_layout");
  parts.timeLayout->setContentSize(engine::Size(384, 62));
  parts.timeLayout->setScale(scale);
  parts.timeLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
  parts.timeLayout->setPosition(Vec2(look.labelX, h - 105));
  camp->addChild(parts.timeLayout, 200);

  LayerTouch touches;
  touches.attach(camp, true);
  return parts;
}

// With the limit of 100, a list of 100 passes silently, while one of 130 is logged and gives 100.
// Callers must loop to the returned count, not to the list's size.
int CampView::drawnTargets(int listed, const char* camp) {
  if (listed <= kMaxTargets) return listed;
  engine::log("%s: %d targets, the first %d drawn", camp, listed, kMaxTargets);
  return kMaxTargets;
}

void CampView::showTime(engine::ui::Layout* row, const char* time) {
  if (row == nullptr || time == nullptr) return;
  // The old digits go before the zero test, so "00:00:00" clears the row, whereas a null time
  // returns earlier and leaves the last one standing.
  row->removeAllChildren();
  const std::string text = time;
  if (text == "00:00:00") return;
  for (size_t i = 0; i < text.size(); ++i) {
    char name[32];
    if (text[i] == ':') {
      std::snprintf(name, sizeof name, "tytb_vip_lv_mh.png");
    } else {
      std::snprintf(name, sizeof name, "tytb_vip_lv_%c.png", text[i]);
    }
    engine::Sprite* digit = frameSprite(name);
    digit->setAnchorPoint(Vec2(0, 0));
    digit->setPosition(Vec2(i * digit->getContentSize().width, 0));
    row->addChild(digit);
  }
}

engine::Node* CampView::runningNumber(int number, const engine::Color3B& colour,
                                      const engine::Vec2& at, float scale) {
  engine::Node* digits = ShareFunction::getPicNum(std::to_string(number), false);
  if (digits == nullptr) return nullptr;
  digits->setName("number");
  digits->setColor(colour);
  digits->setAnchorPoint(Vec2(0, 0));
  digits->setScale(0.9f * scale);
  digits->setPosition(at);
  return digits;
}

void CampView::addPlaceholders(PageViewLayer* pages, const char* picture,
                               const engine::Color3B& colour, const engine::Vec2& numberAt,
                               float scale, const engine::Vec2* slots) {
  if (pages == nullptr) return;
  engine::ui::Layout* page = pages->addPageItem();
  for (int i = 0; i < kPerPage; ++i) {
    engine::Sprite* placeholder = frameSprite(picture);
    placeholder->setName("placeholder");
    placeholder->setAnchorPoint(Vec2(0, 0));
    placeholder->setPosition(slots[i]);
    // The number hangs under its placeholder, so numberAt is measured from the placeholder's
    // corner and not from the page's; the loop index 0 to 4 shows as 1 to 5.
    if (engine::Node* number = runningNumber(i + 1, colour, numberAt, scale)) {
      placeholder->addChild(number);
    }
    page->addChild(placeholder, 10);
  }
}

bool CampView::Drag::track(engine::Node* sender, Touch type) {
  if (sender == nullptr) return false;
  switch (type) {
    case Touch::BEGAN:
      begin = touchPoint(sender);
      moved = false;
      return false;
    case Touch::MOVED:
      // The flag latches: from a start at 400, 415 is still a tap, 416 or 384 is a drag, and
      // coming back to 400 does not undo it. Vertical movement is not looked at.
      if (std::abs(touchPoint(sender).x - begin.x) > kDragLimit) moved = true;
      return false;
    case Touch::CANCELED:
      return false;
    case Touch::ENDED:
      return true;
  }
  return false;
}
