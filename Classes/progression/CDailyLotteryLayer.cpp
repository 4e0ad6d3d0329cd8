/*
 * Shows a row of closed boxes, lets the player pick one, and opens that box once the server has
 * answered with the prize. init builds the panel and puts the layer into the running scene; a
 * press on a box sends one request, and reply 264 credits the prize and starts the turn whose end
 * swaps the picture and opens the reward popup. The flags m_bPicked, m_bAnswered and m_bClosed
 * guard these steps and are set but not cleared here, so one layer serves one draw. Closing it
 * hands control back to the base layer, which goes on with the login screens.
 */
#include "progression/CDailyLotteryLayer.h"

#include <algorithm>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "progression/TaskRewardLayer.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

using engine::ui::Widget;

namespace {

constexpr int kRewardAnimation = 79;

// The name ties three places together: showChoosableBox gives it, selectEvent compares it with the
// tag, and msgRecvCallbacks finds the picked box by it. Box 3 is "btn_3".
std::string boxName(int i) { return ShareFunction::formatInt("btn_%d", i); }

// A picture file as a sprite; an empty sprite (one line) when it is missing.
engine::Sprite* picture(const std::string& file) {
  if (engine::Sprite* sprite = engine::Sprite::create(file)) return sprite;
  engine::log("CDailyLotteryLayer: no picture %s", file.c_str());
  return engine::Sprite::create();
}

}  // namespace

CDailyLotteryLayer* CDailyLotteryLayer::create() { return engine::createNode<CDailyLotteryLayer>(); }

// Detaches the touch listener attached in init, so that it does not outlive the layer.
CDailyLotteryLayer::~CDailyLotteryLayer() { m_touch.detach(); }

bool CDailyLotteryLayer::init() {
  engine::log("before CDailyLotteryLayer::init");
  engine::Director* director = engine::Director::getInstance();
  // A running scene is required because init adds the layer to it itself; callers do not have to.
  if (director->getRunningScene() == nullptr || !engine::Layer::init()) return false;
  const engine::Size visible = director->getVisibleSize();
  const engine::Vec2 centre(visible.width / 2, visible.height / 2);
  // Before the login configuration there is no design size: natural size.
  const bool designed = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0;
  const engine::Size design = designed ? DEFAULT_RESOLUTION : visible;

  engine::Sprite* bg = picture(ShareFunction::formatInt("ui/zyzh_bg@%d.png", RESOLUTION));
  bg->setPosition(centre);
  bg->setScale(visible.width / design.width);
  addChild(bg);
  // The smaller ratio lets the whole panel fit the screen: a 2000 by 1000 design on a 1000 by 600
  // screen gives 0.5 and 0.6, so 0.5 is used. The background above is scaled by width alone.
  const float fit = std::min(visible.height / design.height, visible.width / design.width);
  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setName("panel");
  m_pPanel->setContentSize(design);
  m_pPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pPanel->setPosition(centre);
  m_pPanel->setScale(fit);
  addChild(m_pPanel);
  const engine::Size panel = m_pPanel->getContentSize();

  auto* closeBtn = engine::ui::Button::create("tyan_hb_gb_btn.png", "tyan_hb_gb_btn.png",
                                              "tyan_hb_gb_btn.png", Widget::TextureResType::PLIST);
  // selectEvent compares against exactly this spelling, so both must be changed together.
  closeBtn->setName("clost_btn");
  closeBtn->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
  closeBtn->setPosition(engine::Vec2(panel.width - 50, panel.height - 50));
  closeBtn->addTouchEventListener(
      [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); });
  m_pPanel->addChild(closeBtn);
  engine::Sprite* title = picture("ui/login_lottery_title.png");
  title->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
  title->setPosition(engine::Vec2(panel.width / 2, panel.height - 20));
  m_pPanel->addChild(title);
  showChoosableBox();

  m_touch.attach(this, true);
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_TRANSITION, -1, kName) == nullptr) return false;
  engine::log("after CDailyLotteryLayer::init");
  return true;
}

void CDailyLotteryLayer::showChoosableBox() {
  const engine::Size panel = m_pPanel->getContentSize();
  const engine::Vec2 c(panel.width / 2, panel.height / 2 - 50);
  for (int i = 1; i <= kBoxes; ++i) {
    engine::Sprite* background = picture("ui/login_lottery_box_bg.png");
    background->setName("box_bg");
    const engine::Size size = background->getContentSize();
    engine::Sprite* box = picture("ui/login_lottery_box_c.png");
    box->setName("box");
    box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    box->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    background->addChild(box);
    CNodeButton* button = CNodeButton::create(background, nullptr, nullptr);
    if (button == nullptr) continue;
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Box 3 is the middle one and the others are spaced by the picture's width plus 20: with
    // pictures 100 wide, box 1 sits 240 to the left of the centre and box 4 sits 120 to the right.
    button->setPosition(engine::Vec2(c.x + (i - 3) * (size.width + 20), c.y));
    button->setTag(i);
    button->setName(boxName(i));
    button->setTouchEnabled(true);
    button->addTouchEventListener(
        [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); });
    m_pPanel->addChild(button);
  }
}

void CDailyLotteryLayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED || m_bClosed) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget == nullptr) return;
  if (widget->getName() == "clost_btn") {
    close();
    return;
  }
  // One pick: the first one is the one the server is asked about.
  if (m_bPicked || widget->getName() != boxName(widget->getTag())) return;
  // The index is kept for the display only: the request below does not carry it, and it just tells
  // which box to turn when the reply comes.
  m_nPickIndex = widget->getTag();
  m_bPicked = true;
  for (int i = 1; i <= kBoxes; ++i)
    if (auto* box = dynamic_cast<Widget*>(m_pPanel->getChildByName(boxName(i))))
      box->setTouchEnabled(false);
  if (CCommonHandleMsg* common = CCommonHandleMsg::getInstance()) common->pickDailyDraw();
}

// Returning true claims the touch; without it onTouchEnded would not be called.
bool CDailyLotteryLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CDailyLotteryLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (m_pPanel == nullptr) return;
  // The touch is converted to the layer's own coordinates because the panel's bounding box is
  // given in those of its parent, this layer. A touch that ends outside the panel closes the draw.
  if (!m_pPanel->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch))) close();
}

void CDailyLotteryLayer::close() {
  if (m_bClosed) return;  // the button's touch also ends on the layer
  m_bClosed = true;
  // The removal runs as an action, so the layer is not taken out of the scene in the middle of the
  // touch handler that called close.
  runAction(engine::RemoveSelf::create());
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->showLoginThreeLayer(3);
}

// Handles the reply to the pick and ignores other commands. The checks run in order: the draw is
// still open, a pick is waiting, the data can be parsed, the server did not refuse.
void CDailyLotteryLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 264) return;
  // Only the reply to this draw's own pick, once, while the draw is shown.
  if (m_bClosed || getParent() == nullptr) {
    engine::log("CDailyLotteryLayer: reply 264 after the draw left, ignored");
    return;
  }
  if (!m_bPicked || m_bAnswered) {
    engine::log("CDailyLotteryLayer: reply 264 with no pick waiting, ignored");
    return;
  }
  msg::pick_daily_draw_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  // Set only after parsing, so a reply that cannot be read does not use up the pick, while a
  // refusal does.
  m_bAnswered = true;
  // A refusal leaves the boxes closed and off; only closing is left.
  if (baserequests::failed(reply.reply())) return;
  // The server granted the prize: it is the player's whether or not the
  // turn below is watched to its end.
  const msg::resource_info reward = reply.resource();
  IPublicData::addResource(reward);
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->initUserInfo();
  engine::Node* box = m_pPanel->getChildByName(boxName(m_nPickIndex));
  if (box == nullptr) return;
  // The callback holds the layer, which keeps it and its boxes alive until the turn ends. If the
  // draw was closed meanwhile, the test inside skips the popup; the prize has been added by then.
  auto self = engine::hold(this);
  box->runAction(engine::Sequence::create(
      engine::RotateBy::create(kTurnSeconds, engine::Vec3(0, 180, 0)),
      engine::CallFunc::create([self, this, box, reward] {
        if (!m_bClosed && getParent() != nullptr) onActionEnd(box, reward);
      })));
}

void CDailyLotteryLayer::onActionEnd(engine::Node* box, const msg::resource_info& reward) {
  auto* button = dynamic_cast<CNodeButton*>(box);
  engine::Node* background = button != nullptr ? button->getNodeNormal() : nullptr;
  if (background != nullptr) {
    // The open box takes over the name as well as the place of the closed one, so a later lookup
    // of "box" still finds a picture.
    if (engine::Node* closed = background->getChildByName("box")) closed->removeFromParent();
    engine::Sprite* open = picture("ui/login_lottery_box_o.png");
    open->setName("box");
    open->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    open->setPosition(engine::Vec2(background->getContentSize().width / 2,
                                   background->getContentSize().height / 2));
    background->addChild(open);
  }
  // The popup comes even if the box picture could not be swapped. The prize was added in
  // msgRecvCallbacks, so this method does not add it itself.
  if (TaskRewardLayer* popup = TaskRewardLayer::create()) popup->setReward(kRewardAnimation, reward, 0);
}
