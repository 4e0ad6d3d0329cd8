/*
 * A pop-up that lets the player give troops to a support request, one unit per tap. init reads the
 * placements, builds the panel with its grid of troop cells and puts the layer in the running
 * scene; initData then supplies the request's id and progress. A tap sends command 73 and changes
 * no number itself: stock, labels and progress move when the reply arrives, while push 52
 * overwrites the progress with the server's figures. The cells' tags and user ints carry the state
 * between building, tapping and updating, so these steps must agree on what each number means.
 */
#include "legion/CLegionSupportLayer.h"

#include <string>

#include "base/BaseRequests.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "legion/LegionBaseLayer.h"
#include "messages/msg.pb.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/ScreenOpener.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {

const char* const kFont = "Microsoft YaHei";
// The section of UIConfig in which all placements of this pop-up are looked up.
const char* const kLayer = "chat";

// One unit's population of a troop kind at a level; 0 when unknown.
int populationOf(int troopId, int level) {
  CCorpsData* corps = CCorpsData::getCorpsData();
  if (corps == nullptr) return 0;
  return CCorpsData::getPopulation(corps->getInfo(troopId, level));
}

// Text 786 is a format that takes the number of units sent; the cell is built with 0 and the text
// is made anew after each accepted unit.
std::string sentText(int sent) {
  std::string out;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(786), {sent}, out);
  return out;
}

engine::Label* countLabel(const std::string& text) {
  return engine::Label::createWithSystemFont(text, kFont, uiScaled(30));
}

}  // namespace

CLegionSupportLayer* CLegionSupportLayer::create() { return engine::createNode<CLegionSupportLayer>(); }

CLegionSupportLayer::~CLegionSupportLayer() = default;

// The layer adds itself to the running scene here, so a caller does not add it again. Without a
// running scene, a needed placement or a successful add, init returns false.
bool CLegionSupportLayer::init() {
  engine::log("before CLegionSupportLayer::init");
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  UIConfig::Placement bg, title, close, soldiers;
  const struct {
    const char* key;
    UIConfig::Placement* out;
  } items[] = {{"chat_legion_support_bg_sp", &bg},
               {"chat_legion_support_title_lab", &title},
               {"chat_legion_support_close_btn", &close},
               {"chat_legion_support_soldier_node", &soldiers}};
  // All four placements are checked before any node is built, so a missing key ends init with one
  // log line naming it and leaves no half-built panel.
  for (const auto& item : items) {
    if (!UIConfig::placement(kLayer, item.key, *item.out)) {
      engine::log("CLegionSupportLayer::init missing %s", item.key);
      return false;
    }
  }
  // The sheet is taken before the first picture is asked for, because the background and the
  // sprites below are found by frame name.
  m_sheets.take(LegionBaseLayer::sheet(), "CLegionSupportLayer");

  m_pBg = engine::ui::Layout::create();
  m_pBg->setName("layer_bg");
  m_pBg->setBackGroundImageScale9Enabled(true);
  m_pBg->setBackGroundImage("tymb_xxmb3_bg.png", engine::ui::Widget::TextureResType::PLIST);
  m_pBg->setContentSize(bg.size);
  m_pBg->setBackGroundImageCapInsets(bg.rect);
  m_pBg->setScale(screenScale());
  addChild(m_pBg);

  engine::Label* caption = engine::Label::createWithSystemFont(CMsgTxt::getMsgTxt(785), kFont, uiScaled(36));
  caption->setName("title_lab");
  caption->setAnchorPoint(title.anchor);
  caption->setPosition(title.offset);
  m_pBg->addChild(caption);

  // If the button cannot be made, the pop-up still opens without it. The name, in this spelling,
  // is what selectEvent compares, so both must change together.
  if (CNodeButton* closeBtn = CNodeButton::create(frameSprite("tyan_gb_btn.png"), nullptr, nullptr)) {
    closeBtn->setName("clost_btn");
    closeBtn->setAnchorPoint(close.anchor);
    closeBtn->setPosition(close.offset);
    closeBtn->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
    m_pBg->addChild(closeBtn);
  }

  m_pTroops = engine::Node::create();
  m_pTroops->setName("troops_node");
  m_pTroops->setContentSize(soldiers.size);
  m_pTroops->setPosition(soldiers.offset);
  m_pBg->addChild(m_pTroops);
  // The troops node already has its size here; initTroops divides that size into cells, so
  // setContentSize has to come first.
  initTroops(m_pTroops);

  LayerTouch touches;
  touches.attach(this, true);
  setContentSize(m_pBg->getContentSize());
  // This comes last, when the panel and its cells are complete, so the scene receives a finished
  // pop-up.
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_LEGION_SUPPORT, LAYER_TAG_LEGION_SUPPORT,
                                      "CLegionSupportLayer") == nullptr)
    return false;
  engine::log("after CLegionSupportLayer::init");
  return true;
}

// Just stores the numbers and redraws nothing. The id decides which 52 pushes are accepted and
// goes out with each unit; the two counts decide whether a tap may still send.
void CLegionSupportLayer::initData(int messageId, int current, int maximum) {
  m_nMsgId = messageId;
  m_nCurNum = current;
  m_nMaxNum = maximum;
}

// Moves the panel, not the layer, and does nothing when the panel was not built.
void CLegionSupportLayer::setPos(const engine::Vec2& position, const engine::Vec2& anchor) {
  if (m_pBg == nullptr) return;
  m_pBg->setAnchorPoint(anchor);
  m_pBg->setPosition(position);
}

// Two rows of five, filled from the left: cells 0 to 4 sit at half the height, the others at 0.
// The column width is cut to a whole number: with a width of 503 it is 100, so cell 7 lands at
// (200, 0).
engine::Vec2 CLegionSupportLayer::getNodePos(int cell, const engine::Size& size) {
  const float w = static_cast<float>(saturate::truncToInt(size.width / 5));
  if (cell < 5) return engine::Vec2(w * static_cast<float>(cell), size.height / 2);
  return engine::Vec2(w * static_cast<float>(cell - 5), 0);
}

void CLegionSupportLayer::initTroops(engine::Node* node) {
  if (node == nullptr) return;
  const engine::Size size = node->getContentSize();
  const auto& troops = IPublicData::m_produce_info.troops();
  UIConfig::Placement button, label;
  // A missing cell placement does not fail init. The loop logs it and stops at the first cell that
  // needs it, leaving the cells built so far.
  const bool haveButton = UIConfig::placement(kLayer, "chat_legion_support_item_btn", button);
  const bool haveLabel = UIConfig::placement(kLayer, "chat_legion_support_item_lab", label);
  int cell = 0;
  // j walks the troop list, cell the places on screen; they part when a troop has no units. With
  // counts 5, 0, 7 the third troop has j 2 but takes cell 1. Past the end of the list the
  // remaining places get empty frames, which also ends the loop.
  for (int j = 0; cell < kCells; ++j) {
    engine::Node* slot = engine::Node::create();
    slot->setContentSize(engine::Size(size.width / 5, size.height / 2));
    slot->setPosition(getNodePos(cell, size));
    // Tags run on without gaps, one per child, skipped troops included. The update methods rely on
    // this when they visit tags from 0 to the child count.
    slot->setTag(j);
    node->addChild(slot);
    if (j < troops.size()) {
      const msg::troop_info& troop = troops.Get(j);
      // A troop without units keeps its (empty) cell node; the next one
      // takes the same place.
      if (troop.num() < 1) continue;
      if (!haveButton || !haveLabel) {
        engine::log("CLegionSupportLayer::initTroops missing %s",
                    haveButton ? "chat_legion_support_item_lab" : "chat_legion_support_item_btn");
        return;
      }
      // The slot's user int is the troop id, by which updataSupportNum finds the cell. The button
      // has the id as its tag and the units left as its user int; each label keeps its own count
      // as a number, so its text never has to be parsed.
      setUserInt(slot, troop.id());
      CNodeButton* item = CNodeButton::create(frameSprite("zjm_cd_s.png"), nullptr, nullptr);
      if (item == nullptr) return;
      item->setName("item_btn");
      item->setTag(troop.id());
      item->setAnchorPoint(button.anchor);
      item->setPosition(button.offset);
      setUserInt(item, troop.num());
      item->addTouchEventListener(
          [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
      const engine::Size box = item->getContentSize();
      engine::Sprite* icon = frameSprite(ShareFunction::formatInt("dwzs_tb_%d.png", troop.id()));
      icon->setScale(0.5f);
      icon->setPosition(engine::Vec2(box.width / 2, box.height / 2));
      // A child's position is relative to its parent, so the centre is taken from whichever node
      // receives the icon.
      if (engine::Node* picture = item->getNodeNormal()) {
        icon->setPosition(engine::Vec2(picture->getContentSize().width / 2, picture->getContentSize().height / 2));
        picture->addChild(icon);
      } else {
        item->addChild(icon);
      }
      engine::Label* left = countLabel(ShareFunction::formatInt("%d", troop.num()));
      left->setName("num_lab");
      // Pinned by its top left corner, 5 in from the button's left and top edges: in a box 80 high
      // it sits at (5, 75).
      left->setAnchorPoint(engine::Vec2(0, 1));
      left->setPosition(engine::Vec2(5, box.height - 5));
      setUserInt(left, troop.num());
      item->addChild(left);
      slot->addChild(item);
      engine::Label* sent = countLabel(sentText(0));
      sent->setName("out_num_lab");
      sent->setAnchorPoint(label.anchor);
      sent->setPosition(label.offset);
      setUserInt(sent, 0);
      slot->addChild(sent);
    } else {
      if (!haveButton) {
        engine::log("CLegionSupportLayer::initTroops missing chat_legion_support_item_btn");
        return;
      }
      engine::Sprite* empty = frameSprite("zjm_cd_s.png");
      empty->setAnchorPoint(button.anchor);
      empty->setPosition(button.offset);
      slot->addChild(empty);
    }
    ++cell;
  }
}

void CLegionSupportLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED || getParent() == nullptr) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  if (node->getName() == "clost_btn") {
    closeSelf();
    return;
  }
  if (node->getName() != "item_btn") return;
  // A request that is already full takes no more units, whatever the button looks like.
  if (m_nCurNum >= m_nMaxNum) return;
  // Stock and level are read afresh from the player's data, not from the numbers on the button, so
  // the level sent is the current one.
  const msg::troop_info troop = IPublicData::getTroopInfo(node->getTag());
  if (troop.id() < 1 || troop.num() < 1) return;
  auto request = baserequests::WithIdentity<msg::send_support_send>();
  request.set_id(m_nMsgId);
  msg::troop_info* unit = request.add_troops();
  unit->set_id(troop.id());
  unit->set_lv(troop.lv());
  unit->set_num(1);
  m_awaited.send(73, request);
}

void CLegionSupportLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 52 && cmd != 73) return;
  // Something may still hold the pop-up after it left the scene.
  if (getParent() == nullptr) {
    engine::log("CLegionSupportLayer: message %d after the pop-up left, ignored", cmd);
    return;
  }
  if (cmd == 52) {
    msg::push_msg_send push;
    if (!baserequests::parsedOrLog(cmd, push, data, len, "parseError")) return;
    // Pushes about other support requests are dropped; only the one this pop-up was opened for may
    // change its counts.
    if (push.msg().id() != m_nMsgId) return;
    m_nCurNum = push.msg().num_cur();
    m_nMaxNum = push.msg().num_max();
    updataAllSupportBtnStatus();
    return;
  }
  // Only the answer to a unit sent from here: another would take troops
  // the player never sent.
  if (!m_awaited.take(cmd)) return;
  msg::send_support_send_reply reply;
  if (!baserequests::parsedOrLog(cmd, reply, data, len, "parseError")) return;
  // A refusal is shown to the player and leaves stock, labels and progress as they were.
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  const int troop = reply.troop_id();
  // A negative count from the server sends nothing back.
  const int units = reply.subnum() > 0 ? reply.subnum() : 0;
  // Runs before subTroopInfo, because it looks up the troop's level in the same stock that call
  // lowers.
  const int population = subPopulation(troop, units);
  IPublicData::subTroopInfo(troop, units);
  updataSupportNum(troop, units);
  // The request's progress is counted in population, as its pushes count it.
  m_nCurNum = saturate::add(m_nCurNum, static_cast<long long>(population) * units);
  updataAllSupportBtnStatus();
}

// Takes the departing units' population off the player's total and returns the population of one
// unit, at least 1, so that an accepted unit still counts when its data is unknown. An id of 0
// means the troop was not found: level 1 is used and the total stays untouched.
int CLegionSupportLayer::subPopulation(int troopId, int units) {
  const msg::troop_info troop = IPublicData::getTroopInfo(troopId);
  int one = populationOf(troopId, troop.id() != 0 ? troop.lv() : 1);
  if (one < 1) one = 1;
  if (troop.id() != 0 && CCorpsData::getCorpsData() != nullptr) {
    const long long leaving = static_cast<long long>(one) * units;
    // The total stops at 0: with 12 leaving, 20 becomes 8 and 10 becomes 0.
    IPublicData::m_nCurTroops =
        leaving >= IPublicData::m_nCurTroops ? 0 : saturate::toInt(IPublicData::m_nCurTroops - leaving);
  }
  return one;
}

void CLegionSupportLayer::updataSupportNum(int troopId, int units) {
  if (m_pTroops == nullptr) return;
  for (int tag = 0; tag < static_cast<int>(m_pTroops->getChildrenCount()); ++tag) {
    engine::Node* slot = m_pTroops->getChildByTag(tag);
    if (slot == nullptr || userInt(slot) != troopId) continue;
    engine::Node* item = slot->getChildByName("item_btn");
    engine::Node* left = item != nullptr ? item->getChildByName("num_lab") : nullptr;
    engine::Node* sent = slot->getChildByName("out_num_lab");
    if (left != nullptr) {
      const int was = userInt(left);
      // Sending more than the cell shows leaves 0: from 5, two units leave 3 and nine leave 0. The
      // button's number is set along with the label's, since updataAllSupportBtnStatus reads the
      // button.
      const int now = units >= was ? 0 : was - units;
      setUserInt(left, now);
      setUserInt(item, now);
      if (auto* l = dynamic_cast<engine::Label*>(left)) l->setString(ShareFunction::formatInt("%d", now));
    }
    if (sent != nullptr) {
      const int total = saturate::add(userInt(sent), units);
      setUserInt(sent, total);
      if (auto* l = dynamic_cast<engine::Label*>(sent)) l->setString(sentText(total));
    }
    return;
  }
}

void CLegionSupportLayer::updataAllSupportBtnStatus() {
  if (m_pTroops == nullptr) return;
  // The population the request can still take, widened first so that the subtraction cannot
  // overflow. With 98 of 100 reached the room is 2: a troop of population 3 is greyed, one of 2
  // stays usable while it has units.
  const long long room = static_cast<long long>(m_nMaxNum) - m_nCurNum;
  for (int tag = 0; tag < static_cast<int>(m_pTroops->getChildrenCount()); ++tag) {
    engine::Node* slot = m_pTroops->getChildByTag(tag);
    auto* item = slot != nullptr ? dynamic_cast<CNodeButton*>(slot->getChildByName("item_btn")) : nullptr;
    if (item == nullptr) continue;
    const int one = populationOf(item->getTag(), 1);
    if (one > room || userInt(item) < 1) {
      ShareFunction::addNodeGray(item);
      item->setEnabled(false);
    }
  }
}

// Claims each touch, so that its end reaches onTouchEnded, where a touch outside the panel closes
// the pop-up.
bool CLegionSupportLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void CLegionSupportLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pBg, touch);
}

void CLegionSupportLayer::closeSelf() { PanelFrame::closeSelf(this); }
