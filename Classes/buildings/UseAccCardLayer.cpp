/*
 * Builds a pop-up over the running scene that shows the player's cards from
 * IPublicData::m_accCards in a horizontal row, each with a use button. A tap sends command 205
 * with the card's type and m_nEntityID, and the row is rebuilt only when a reply without an error
 * arrives. Every button goes through selectEvent, which tells them apart by node name. m_bUsed
 * links the ways out: a successful use or a move to the shop sets it, and onExit shows the closing
 * prompt only while it is still false.
 */
#include "buildings/UseAccCardLayer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "messages/msg.pb.h"
#include "progression/VipShopUILayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/LayerTag.h"
#include "widgets/PanelFrame.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {
const char* const kName = "UseAccCardLayer";
const char* const kFont = "Microsoft YaHei";
constexpr int kCmdUse = 205;
constexpr int kUsedPrompt = 240;
constexpr int kUnusedPrompt = 242;
constexpr int kShopText = 243;
// Serves twice: the text itself is the pattern for the count, and the card type is added to it to
// find the card's name.
constexpr int kCountText = 340;
constexpr int kUseText = 350;

float scaled(float v) { return v * uiScale(); }

// The listener keeps a plain pointer to the layer; the buttons given to it sit in that layer's own
// node tree.
void onButton(engine::ui::Widget* button, UseAccCardLayer* layer) {
  button->addTouchEventListener([layer](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    layer->selectEvent(sender, type);
  });
}
}  // namespace

UseAccCardLayer* UseAccCardLayer::create() { return engine::createNode<UseAccCardLayer>(); }

bool UseAccCardLayer::init() {
  engine::log("before UseAccCardLayer::init");
  if (!engine::Layer::init()) return false;
  // The layer attaches itself to this scene at the end of init, so without one it gives up before
  // building anything.
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Size design = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION : visible;
  // The smaller ratio wins so that the whole panel fits. With a 2048x1536 design on a 1280x720
  // view the ratios are 0.469 and 0.625, so 0.469 is used.
  const float scale = std::min(visible.height / design.height, visible.width / design.width);
  // Both sheets are taken before the first picture is asked for, because frames are found by name
  // only once their sheet is loaded.
  m_sheets.take(ShareFunction::formatInt("ui/mbzs_vipitem@%d.plist", RESOLUTION), kName);
  m_sheets.take(ShareFunction::formatInt("ui/shop@%d.plist", RESOLUTION), kName);

  const std::string backdrop = ShareFunction::formatInt("ui/zyzh_bg@%d.png", RESOLUTION).substr(0, 127);
  engine::Sprite* bg = engine::Sprite::create(backdrop);
  if (bg == nullptr) {
    engine::log("UseAccCardLayer::init missing picture %s", backdrop.c_str());
  } else {
    // Placed on the layer and not on the panel, so the panel's scale does not touch it. A missing
    // picture is only logged and the pop-up still opens.
    bg->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
    addChild(bg);
  }

  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setName("panel");
  m_pPanel->setContentSize(design);
  m_pPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pPanel->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  m_pPanel->setScale(scale);
  addChild(m_pPanel);
  const engine::Size panel = m_pPanel->getContentSize();

  if (CNodeButton* close = CNodeButton::create(frameSprite("tyan_hb_gb_btn.png"), frameSprite("tyan_hb_gb_btn.png"),
                                               frameSprite("tyan_hb_gb_btn.png"))) {
    close->setAnchorPoint(engine::Vec2(1, 1));
    close->setPosition(engine::Vec2(panel.width - 50, panel.height - 50));
    // selectEvent compares this exact spelling; changing it in one place alone leaves the button
    // dead.
    close->setName("clost_btn");
    onButton(close, this);
    m_pPanel->addChild(close);
  }
  engine::Sprite* title = frameSprite("card_title.png");
  title->setAnchorPoint(engine::Vec2(0.5f, 1));
  title->setPosition(engine::Vec2(panel.width / 2, panel.height - 20));
  m_pPanel->addChild(title);

  m_pList = engine::ui::ListView::create();
  m_pList->setName("item_list");
  m_pList->setClippingEnabled(true);
  m_pList->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  // The list is as tall as its items: they are 790 scaled, and a list of an
  // unscaled 786 would clip their use buttons away at high resolution.
  m_pList->setContentSize(engine::Size(panel.width - 30, scaled(786)));
  m_pList->setBounceEnabled(false);
  m_pList->setItemsMargin(scaled(10));
  m_pList->setAnchorPoint(engine::Vec2(0, 0));
  // With the left edge at 30 and a width of panel.width - 30, the row ends exactly at the panel's
  // right edge.
  m_pList->setPosition(engine::Vec2(30, 100));
  m_pPanel->addChild(m_pList);
  showChoosableBox();

  if (CNodeButton* buy = createBtn("tyan_hs_hb_btn.png", kShopText, engine::Vec2(0.5f, 0),
                                   engine::Vec2(panel.width / 2, 20))) {
    buy->setName("btn_buy");
    onButton(buy, this);
    m_pPanel->addChild(buy, 1000);
  }

  setTouchMode(engine::Layer::TouchMode::ONE_BY_ONE);
  // Together with onTouchBegan returning true, this keeps touches from reaching the layers below
  // while the pop-up is open.
  setSwallowsTouches(true);
  setTouchEnabled(true);
  scene->addChild(this, LAYER_TAG_POPUP_Z, LAYER_TAG_POPUP_Z);
  setName(kName);
  engine::log("after UseAccCardLayer::init");
  return true;
}

// Closing by button, by a tap outside or with the scene itself all pass here, so the prompt needs
// no code in those paths. A use whose reply has not come yet still counts as unused.
void UseAccCardLayer::onExit() {
  // The closing prompt belongs to the scene the pop-up leaves; it is shown
  // while that scene still runs, once.
  if (!m_bUsed && !m_bClosedPromptDone) {
    m_bClosedPromptDone = true;
    CPromptMsg::createMsg(kUnusedPrompt);
  }
  engine::Layer::onExit();
}

// Rebuilds the whole row in the order of m_accCards, without filtering: a card with a count of 0
// keeps its item. A count that changes later shows only after the next call.
void UseAccCardLayer::showChoosableBox() {
  if (m_pList == nullptr) return;
  m_pList->removeAllItems();
  for (const msg::acc_card& card : IPublicData::m_accCards)
    if (engine::ui::Layout* item = getCardItem(card.type(), card.num())) m_pList->pushBackCustomItem(item);
}

engine::ui::Layout* UseAccCardLayer::getCardItem(int type, int num) {
  auto* item = engine::ui::Layout::create();
  const engine::Size size(scaled(558), scaled(790));
  item->setContentSize(size);
  item->setClippingEnabled(true);

  engine::Sprite* bg = frameSprite("jzsd_wp_bg.png");
  bg->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  item->addChild(bg);
  engine::Sprite* frame = frameSprite("jzsd_wp_bg_tb.png");
  frame->setAnchorPoint(engine::Vec2(0, 0));
  frame->setPosition(engine::Vec2(scaled(11), scaled(414)));
  item->addChild(frame);
  engine::Sprite* cardBg = frameSprite("card_bg.png");
  // Positions are relative to the parent, so the card background is centred by the frame's own
  // size, and the card picture by the background's.
  cardBg->setPosition(engine::Vec2(frame->getContentSize().width / 2, frame->getContentSize().height / 2));
  frame->addChild(cardBg);
  // The kind is the server's: a kind without its picture is left out.
  if (engine::Sprite* card = frameSpriteIfAny(ShareFunction::formatInt("card_%d.png", type), kName)) {
    card->setName("card");
    card->setPosition(engine::Vec2(cardBg->getContentSize().width / 2, cardBg->getContentSize().height / 2));
    cardBg->addChild(card);
  }

  // The name's text id is 340 plus the type, so type 2 reads text 342. The type comes from the
  // server, hence the saturating sum.
  engine::Label* name = engine::Label::createWithSystemFont(
      CMsgTxt::getMsgTxt(saturate::add(kCountText, type)), kFont, scaled(36));
  name->setName("name");
  name->setPosition(engine::Vec2(size.width / 2, scaled(385)));
  item->addChild(name);
  std::string count;
  // If the pattern cannot be filled, the label stays empty rather than showing a half-formatted
  // text.
  if (!ShareFunction::formatInts(CMsgTxt::getMsgTxt(kCountText), {num}, count)) count.clear();
  engine::Label* countLabel = engine::Label::createWithSystemFont(count, kFont, scaled(34),
                                                                  engine::Size(scaled(381), scaled(150)),
                                                                  engine::TextHAlignment::CENTER,
                                                                  engine::TextVAlignment::CENTER);
  countLabel->setName("count");
  countLabel->setPosition(engine::Vec2(size.width / 2, scaled(255)));
  item->addChild(countLabel);

  if (CNodeButton* use = createBtn("tyan_hs_hb_btn.png", kUseText, engine::Vec2(0.5f, 0),
                                   engine::Vec2(size.width / 2, 20))) {
    use->setName("btn_use");
    // The tag carries the card type to selectEvent, so the request does not depend on the item's
    // place in the row.
    use->setTag(type);
    onButton(use, this);
    item->addChild(use, 1000);
  }
  return item;
}

CNodeButton* UseAccCardLayer::createBtn(const char* picture, int textId, const engine::Vec2& anchor,
                                        const engine::Vec2& position) {
  return CNodeButton::createCaptioned(picture, CMsgTxt::getMsgTxt(textId), scaled(36), anchor, position);
}

void UseAccCardLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
  // Going (its removal waits for the next step): a second tap opens nothing.
  if (widget == nullptr || getParent() == nullptr || PanelFrame::closing(this)) return;
  const std::string& name = widget->getName();
  if (name == "clost_btn") {
    closeSelf();
  } else if (name == "btn_use") {
    auto request = baserequests::WithIdentity<msg::use_acc_card_send>();
    request.set_type(widget->getTag());
    request.set_id(m_nEntityID);
    // Registers the command as awaited; msgRecvCallbacks takes it back and drops a reply nobody
    // here asked for. The row stays as it is until then.
    m_awaited.send(kCmdUse, request);
  } else if (name == "btn_buy") {
    // Set before closing, so that onExit does not show the unused prompt on the way to the shop.
    m_bUsed = true;
    closeSelf();
    VipShopUILayer::create();
  }
}

void UseAccCardLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != kCmdUse) return;
  if (getParent() == nullptr || PanelFrame::closing(this)) {
    engine::log("UseAccCardLayer: reply 205 after the pop-up left, ignored");
    return;
  }
  if (!m_awaited.take(cmd)) return;
  msg::use_acc_card_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  // A refused use changes nothing: the pop-up stays open with the same row, and m_bUsed keeps its
  // value.
  if (reply.reply().err_no() != 0) return;
  m_bUsed = true;
  CPromptMsg::createMsg(kUsedPrompt);
  // The pop-up stays open after a use, so another card can be tapped from the fresh row.
  showChoosableBox();
}

// Every touch is claimed, since onTouchEnded, which closes on a tap outside the panel, follows
// only a claimed touch.
bool UseAccCardLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void UseAccCardLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pPanel, touch);
}

void UseAccCardLayer::closeSelf() { PanelFrame::closeSelf(this); }
