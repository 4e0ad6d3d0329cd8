/*
 * Scrolls queued notices and bugle messages through a clipped bar, one at a time. addMsg only
 * queues; showNotices has to be called to start the first scroll. From there the bar drives
 * itself: textScroll runs the front message, onActionFinish takes it off its queue and calls
 * showNotices again, until both queues are empty and the bar removes itself. A message stays in
 * its queue while it scrolls, and m_bShowing and m_nCurType tell which queue's front is in use.
 */
#include "social/CSystemNoticeLayer.h"

#include <string>

#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "social/ChatMsgType.h"
#include "widgets/ShareFunction.h"

namespace {

constexpr const char* kClipperName = "notice_clipper";
constexpr const char* kBackgroundName = "notice_bg";
constexpr const char* kTextName = "notice_text";
constexpr const char* kFont = "Microsoft YaHei";
// The bar's design size when its picture is missing.
constexpr float kBarWidth = 1200.0f;
constexpr float kBarHeight = 50.0f;
// The duration follows the number of characters, not the width: 40 characters take 10 seconds.
constexpr float kCharsPerSecond = 4.0f;
// The emptied bar's removal, cancelled by a message queued before it ran.
constexpr int kLeaveActionTag = 1;

}  // namespace

CSystemNoticeLayer* CSystemNoticeLayer::create() {
  return engine::createNode<CSystemNoticeLayer>();
}

bool CSystemNoticeLayer::init() {
  engine::log("before CSystemNoticeLayer::init");
  if (!engine::Layer::init()) return false;
  // The sheet has to be loaded before the frame name below can be found.
  engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
      ShareFunction::formatInt("ui/notice@%d.plist", RESOLUTION));
  engine::Sprite* bg = engine::Sprite::createWithSpriteFrameName("lb_gg_bg.png");
  if (bg == nullptr) {
    // The bar still scrolls its messages, over an empty area of its size.
    engine::log("CSystemNoticeLayer: no picture lb_gg_bg.png");
    bg = engine::Sprite::create();
    bg->setContentSize(engine::Size(kBarWidth * uiScale(), kBarHeight * uiScale()));
  }
  const engine::Size size = bg->getContentSize();
  setContentSize(size);
  setTag(kTag);
  setLocalZOrder(kTag);
  bg->setName(kBackgroundName);
  bg->setAnchorPoint(engine::Vec2::ZERO);
  bg->setPosition(engine::Vec2::ZERO);

  // The stencil covers exactly the bar, so the text, a child of the clipper like the background,
  // is visible only inside it.
  engine::DrawNode* stencil = engine::DrawNode::create(2);
  const engine::Vec2 corners[] = {engine::Vec2(0, 0), engine::Vec2(size.width, 0),
                                  engine::Vec2(size.width, size.height),
                                  engine::Vec2(0, size.height)};
  stencil->drawPolygon(corners, 4, engine::Color4F(1, 1, 1, 1), 1, engine::Color4F(1, 1, 1, 1));
  engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
  clipper->setName(kClipperName);
  clipper->setContentSize(size);
  // The bar hangs by its top centre: on a visible height of 1000 its upper edge is at 800. It is
  // then scaled by the ratio of the visible width to the default one, unless that default is 0 and
  // would divide by zero.
  clipper->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  clipper->setPosition(engine::Vec2(visible.width / 2, visible.height * 4 / 5));
  if (DEFAULT_RESOLUTION.width > 0) clipper->setScale(visible.width / DEFAULT_RESOLUTION.width);
  clipper->addChild(bg);
  addChild(clipper);
  engine::log("after CSystemNoticeLayer::init");
  return true;
}

void CSystemNoticeLayer::enqueue(std::deque<msg::msg_info>& queue, const msg::msg_info& message,
                                 int type) {
  if (queue.size() >= kQueueMax) {
    // The scrolling message stays at the front until its scroll ends.
    const bool frontShowing = m_bShowing && m_nCurType == type;
    // onActionFinish pops the front without looking at it. Were the scrolling message erased here,
    // that pop would take one that was never shown, so the second is dropped instead.
    queue.erase(queue.begin() + (frontShowing ? 1 : 0));
    engine::log("CSystemNoticeLayer: %zu messages of type %d wait, the oldest is dropped",
                kQueueMax, type);
  }
  queue.push_back(message);
}

// Messages of other types are ignored.
void CSystemNoticeLayer::addMsg(const msg::msg_info& message) {
  if (message.type() == CHAT_MSG_BUGLE) {
    enqueue(m_bugles, message, CHAT_MSG_BUGLE);
  } else if (message.type() == CHAT_MSG_NOTICE) {
    enqueue(m_notices, message, CHAT_MSG_NOTICE);
  }
}

void CSystemNoticeLayer::showNotices() {
  // The emptied bar leaves at the next action step, and the home base still
  // finds it until then: a message queued in that frame keeps it.
  stopActionByTag(kLeaveActionTag);
  // Notices go before bugles, and this choice is made anew after each scroll, so bugles wait until
  // no notice is left. A call during a scroll changes nothing, because textScroll then returns at
  // once.
  if (!m_notices.empty()) {
    textScroll(m_notices.front(), CHAT_MSG_NOTICE);
  } else if (!m_bugles.empty()) {
    textScroll(m_bugles.front(), CHAT_MSG_BUGLE);
  } else {
    // Both queues being empty also means that nothing is scrolling, since a scrolling message is
    // still in its queue.
    engine::Action* leave = engine::RemoveSelf::create();
    leave->setTag(kLeaveActionTag);
    runAction(leave);
  }
}

void CSystemNoticeLayer::textScroll(const msg::msg_info& message, int type) {
  if (m_bShowing) return;
  engine::Node* clipper = getChildByName(kClipperName);
  if (clipper == nullptr) return;
  m_bShowing = true;
  m_nCurType = type;
  const float h = clipper->getContentSize().height;
  const float font = 30 * uiScale();
  int width = 0;
  int chars = 0;
  float x = 0;
  auto* container = engine::Node::create();
  // Sets the labels side by side with a gap of 5 and sums up their width and characters. The width
  // is cut to a whole number at each step: labels of 60.5 and 80 give 65, then 150.
  auto addLabel = [&](const std::string& text, const engine::Color3B& colour) {
    auto* label = engine::Label::createWithSystemFont(text, kFont, font);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setPosition(engine::Vec2(x, h / 2));
    label->setColor(colour);
    container->addChild(label);
    const float w = label->getContentSize().width;
    x += w + 5;
    width = static_cast<int>(width + w + 5);
    chars += label->getStringLength();
  };
  const engine::Color3B yellow(255, 255, 0);
  addLabel(CMsgTxt::getMsgTxt(type == CHAT_MSG_BUGLE ? 166 : 167),
           type == CHAT_MSG_BUGLE ? yellow : engine::Color3B(255, 0, 0));
  std::string name;
  // If the name cannot be formatted, a bare colon takes its place and the message still scrolls.
  if (!ShareFunction::formatIntsText("%s:", {}, message.name(), name)) name = ":";
  addLabel(name, engine::Color3B(0, 255, 255));
  addLabel(message.content(), yellow);
  container->setName(kTextName);
  container->setContentSize(engine::Size(static_cast<float>(width), h));
  container->setAnchorPoint(engine::Vec2(0, 0.5f));
  // The text starts 2 beyond the right edge and moves until its left end is at minus its width, so
  // it enters and leaves completely: 600 wide, it stops at -600.
  const float startX = clipper->getContentSize().width + 2;
  container->setPosition(engine::Vec2(startX, h / 2));
  clipper->addChild(container);
  // The order counts: the old container is told to go before onActionFinish may start the next
  // message in a new one.
  container->runAction(engine::Sequence::create(
      engine::MoveTo::create(chars / kCharsPerSecond, engine::Vec2(-width, h / 2 - 2)),
      engine::CallFuncN::create([this](engine::Node* node) { onActionTextScroll(node); }),
      engine::CallFunc::create([this] { onActionFinish(); })));
}

void CSystemNoticeLayer::onActionTextScroll(engine::Node* node) {
  // A removal action: the container goes on the next frame, after the
  // sequence that runs this call has ended.
  if (node != nullptr) node->runAction(engine::RemoveSelf::create());
}

void CSystemNoticeLayer::onActionFinish() {
  std::deque<msg::msg_info>& queue = m_nCurType == CHAT_MSG_BUGLE ? m_bugles : m_notices;
  if ((m_nCurType == CHAT_MSG_BUGLE || m_nCurType == CHAT_MSG_NOTICE) && !queue.empty())
    queue.pop_front();
  // Must be cleared before showNotices, as textScroll refuses to start while it is set.
  m_bShowing = false;
  m_nCurType = 0;
  showNotices();
}
