/*
 * Builds a short vertical menu about one player and turns a touch on an entry into a request for
 * that player's id. The factory stores the arguments first, then init measures the texts, sizes
 * the background from them, places the entries and adds the finished menu to the running scene.
 * After that, touches arrive by two ways: the entries' listeners lead to selectItemEvent, and the
 * layer's own touches lead to onTouchEnded, which may close the menu.
 */
#include "social/CChatPopMenuLayer.h"

#include <string>
#include <vector>

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "session/CCommonHandleMsg.h"
#include "social/UserInfoLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/SheetSprites.h"

namespace {

const char* const kFont = "Microsoft YaHei";
const char* const kLayer = "chat";

// The name becomes the node name that selectItemEvent compares; the text is a message id.
struct Entry {
  const char* name;
  int text;
};
// The order matters: the shorter menu takes the first two entries, so those about a legion must
// stay at the end.
const Entry kEntries[] = {{"user_info", 801}, {"visit_qaeda", 802}, {"legion_info", 803}, {"invite_join", 804}};

}  // namespace

CChatPopMenuLayer* CChatPopMenuLayer::createWithMsgId(int mode, int uid, int legionId, engine::Vec2 position) {
  return engine::createWith<CChatPopMenuLayer>([&](CChatPopMenuLayer* layer) {
    // The values must be stored before init, which reads the mode and the position.
    layer->initData(mode, uid, legionId, position);
    return layer->init();
  });
}

void CChatPopMenuLayer::initData(int mode, int uid, int legionId, engine::Vec2 position) {
  m_nMode = mode;
  m_nUid = uid;
  m_nLegionId = legionId;
  m_position = position;
}

bool CChatPopMenuLayer::init() {
  engine::log("before CChatPopMenuLayer::init");
  if (!engine::Layer::init()) return false;
  UIConfig::Placement bg, top;
  if (!UIConfig::placement(kLayer, "chat_pop_menu_bg_sp", bg) || !UIConfig::placement(kLayer, "chat_pop_top_num", top))
    return false;

  // Every mode other than 1 gets the short menu.
  const int count = m_nMode == 1 ? 4 : 2;
  std::vector<engine::ui::Text*> entries;
  for (int i = 0; i < count; ++i) {
    engine::ui::Text* entry = engine::ui::Text::create(CMsgTxt::getMsgTxt(kEntries[i].text), kFont, uiScaled(42));
    entry->setName(kEntries[i].name);
    entry->setTouchEnabled(true);
    entry->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectItemEvent(sender, t); });
    entries.push_back(entry);
  }
  // The first entry's text sets the size for all rows. The background placement's size serves as
  // padding: its width is added once, its height above, between and below the rows. Four rows 40
  // high with a padding of 10 give 4 * 40 + 5 * 10 = 210.
  const engine::Size first = entries.front()->getContentSize();
  const float w0 = static_cast<float>(saturate::truncToInt(first.width));
  const float h0 = static_cast<float>(saturate::truncToInt(first.height));
  const engine::Size size(w0 + bg.size.width,
                          h0 * static_cast<float>(count) + bg.size.height * static_cast<float>(count + 1));

  m_pBg = engine::ui::Layout::create();
  m_pBg->setName("layer_bg");
  m_pBg->setBackGroundImageScale9Enabled(true);
  m_pBg->setBackGroundImage("tymb_xxmb3_bg.png", engine::ui::Widget::TextureResType::PLIST);
  m_pBg->setContentSize(size);
  m_pBg->setAnchorPoint(bg.anchor);
  m_pBg->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  m_pBg->setBackGroundImageCapInsets(bg.rect);
  m_pBg->setScale(screenScale());
  m_pBg->setTouchEnabled(true);
  // A touch begun on the background must still reach the layer, which closes
  // the menu when it ends outside.
  m_pBg->setSwallowTouches(false);
  addChild(m_pBg);

  engine::Node* items = engine::Node::create();
  items->setName("items_node");
  items->setContentSize(engine::Size(size.width, size.height - top.offset.y));
  items->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  items->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  m_pBg->addChild(items);
  const engine::Size box = items->getContentSize();
  // Rows are equal slices counted from the top, each entry centred in its slice: a box 200 high
  // with 4 entries gives rows of 50 and centres at 175, 125, 75 and 25.
  const int row = saturate::truncToInt(box.height / static_cast<float>(count));
  for (int i = 0; i < count; ++i) {
    engine::ui::Text* entry = entries[static_cast<size_t>(i)];
    entry->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    entry->setPosition(engine::Vec2(box.width / 2, box.height - static_cast<float>(i * row + row / 2)));
    items->addChild(entry);
    engine::Sprite* line = frameSprite("tymb_fgx.png");
    line->setName("line_sp");
    line->setAnchorPoint(engine::Vec2(0.5f, 1));
    line->setScaleX(0.2f);
    // The line is a child of the entry, so the negative y puts it just under the text.
    line->setPosition(engine::Vec2(entry->getContentSize().width / 2, -uiScaled(3)));
    entry->addChild(line);
  }

  // A point no higher than half the menu would push it below the edge if it were centred there, so
  // the menu is set on y 0 instead. With a height of 210, a request at y 90 goes to 0 and one at
  // 300 to 300 less the background's offset.
  if (m_position.y <= size.height / 2) {
    setAnchorPoint(engine::Vec2(0.5f, 0));
    setPosition(engine::Vec2(m_position.x, 0));
  } else {
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setPosition(engine::Vec2(m_position.x, m_position.y - bg.offset.y));
  }

  // The line below keeps its touches: the menu only watches where they end.
  LayerTouch touches;
  touches.attach(this, false);
  setContentSize(m_pBg->getContentSize());
  // Comes last, so that an earlier failure leaves nothing in the scene; a null result here fails
  // init too.
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_PROMPT_Z, 0, "CChatPopMenuLayer") == nullptr) return false;
  engine::log("after CChatPopMenuLayer::init");
  return true;
}

void CChatPopMenuLayer::selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // Without a parent the menu is already closed, so a further ended touch sends no second request.
  if (type != engine::ui::Widget::TouchEventType::ENDED || getParent() == nullptr) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string name = node->getName();
  CCommonHandleMsg* handler = CCommonHandleMsg::getInstance();
  if (name == "user_info") {
    closeSelf();
    UserInfoLayer::createWithFindUid(m_nUid);
    return;
  }
  if (name == "visit_qaeda") {
    handler->visitUserBase(m_nUid);
  } else if (name == "legion_info") {
    handler->sendGetLegionInfo(m_nUid);
  } else if (name == "invite_join") {
    handler->sendInviteJionLegion(m_nUid);
  }
  closeSelf();
}

// Accepts each touch so that its end is delivered to onTouchEnded, where the closing is decided.
bool CChatPopMenuLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CChatPopMenuLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pBg, touch);
}

void CChatPopMenuLayer::closeSelf() { PanelFrame::closeSelf(this); }
