/*
 * Shows the troops in stock as two rows of slots and sends them, one unit per tap, to support
 * another member's base. init builds the slots and puts the layer into the running scene; initData
 * must follow, as it supplies the target and the space that requests and greying depend on. A tap
 * sends 150, and its reply lowers the slot's count, the shared stock in IPublicData and the
 * player's troop total. The space taken changes separately, through push 155 for the same target.
 */
#include "legionbattle/LBSupportLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "legionbattle/LBUserInfoLayer.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Vec2;
using Touch = engine::ui::Widget::TouchEventType;
using Plist = engine::ui::Widget::TextureResType;

namespace {
const char* const kFont = "Microsoft YaHei";

std::string countText(int count) { return ShareFunction::formatInt(CMsgTxt::getMsgTxt(723), count); }
}  // namespace

LBSupportLayer* LBSupportLayer::create() { return engine::createNode<LBSupportLayer>(); }

// Slots 0 to 4 form the upper row and the following ones the lower row. At a scale of 1, slot 7 is
// column 2 of the lower row: x = 44 + 2 * 157 = 358, y = 66. The step is rounded down to a whole
// number, so the gaps between slots stay equal.
engine::Vec2 LBSupportLayer::getPos(int n) {
  const float step = std::floor(157 * uiScale());
  const float s = uiScale();
  const int column = n < 5 ? n : n - 5;
  return Vec2(44 * s + column * step, (n < 5 ? 260 : 66) * s);
}

bool LBSupportLayer::init() {
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // Tested before anything is built, because init itself adds the layer to this scene at the end.
  if (scene == nullptr) {
    engine::log("LBSupportLayer: no running scene");
    return false;
  }
  const float s = uiScale();
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setName("panel");
  m_pPanel->setContentSize(engine::Size(860 * s, 500 * s));
  m_pPanel->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pPanel->setPosition(Vec2(visible.width / 2, visible.height / 2));
  m_pPanel->setScale(screenScale(visible));
  m_pPanel->setBackGroundImage("tymb_xxmb3_bg.png", Plist::PLIST);
  m_pPanel->setBackGroundImageScale9Enabled(true);
  m_pPanel->setBackGroundImageCapInsets(engine::Rect(85 * s, 85 * s, 60 * s, 60 * s));
  addChild(m_pPanel);

  auto handler = [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); };
  auto* close = engine::ui::Button::create("tyan_gb_btn.png", "tyan_gb_btn.png", "tyan_gb_btn.png",
                                           Plist::PLIST);
  close->setName("close_btn");
  close->setPressedActionEnabled(true);
  close->setPosition(Vec2(820 * s, 460 * s));
  close->addTouchEventListener(handler);
  m_pPanel->addChild(close);
  auto* title = engine::ui::Text::create(CMsgTxt::getMsgTxt(724), kFont, 36 * s);
  title->setAnchorPoint(Vec2(0, 0.5f));
  title->setPosition(Vec2(25 * s, 450 * s));
  m_pPanel->addChild(title);
  m_pSpaceLabel = engine::ui::Text::create("", kFont, 36 * s);
  m_pSpaceLabel->setName("space_lab");
  m_pSpaceLabel->setAnchorPoint(Vec2(1, 0.5f));
  m_pSpaceLabel->setPosition(Vec2(725 * s, 450 * s));
  m_pPanel->addChild(m_pSpaceLabel);

  const auto& stock = IPublicData::m_produce_info.troops();
  if (stock.size() > kSlots) {
    engine::log("LBSupportLayer: %d troop kinds, the first %d shown", stock.size(), kSlots);
  }
  for (int n = 0; n < kSlots; ++n) {
    engine::Sprite* slot = frameSprite(ShareFunction::formatInt("tymb_dwtb_xbgk_%d.png", n));
    slot->setAnchorPoint(Vec2(0, 0));
    slot->setPosition(getPos(n));
    m_pPanel->addChild(slot);
    // Stays 0 for a slot without a troop, which still gets a count label.
    int count = 0;
    if (n < stock.size()) {
      const msg::troop_info& troop = stock.Get(n);
      count = std::max(troop.num(), 0);
      // The slot is named after the troop id so that the reply to 150 can find it again.
      slot->setName(std::to_string(troop.id()));
      // The two user ints differ: the slot holds the number of units left, the button inside it
      // holds the troop id.
      setUserInt(slot, count);
      const std::string picture = ShareFunction::formatInt("dwzs_tb_%d.png", troop.id());
      auto* button = engine::ui::Button::create(picture, picture, picture, Plist::PLIST);
      button->setName("item_btn");
      button->setScale(0.35f);
      button->setBright(false);
      button->setPressedActionEnabled(true);
      setUserInt(button, troop.id());
      const engine::Size box = slot->getContentSize();
      button->setPosition(Vec2(box.width / 2, box.height / 2));
      button->addTouchEventListener(handler);
      slot->addChild(button);
      // These are plain pointers to buttons owned by their slots. The list holds the buttons that
      // updateBtnState may grey or restore.
      m_vecButtons.push_back(button);
    } else {
      slot->setName("empty_slot");
      ShareFunction::addNodeGray(slot);
    }
    auto* num = engine::ui::Text::create(countText(count), kFont, 36 * s);
    num->setName("num");
    num->setAnchorPoint(Vec2(0, 0.5f));
    num->setPosition(Vec2(15 * s, -25 * s));
    slot->addChild(num);
  }

  LayerTouch touches;
  touches.attach(this, true);
  scene->addChild(this, LAYER_TAG_POPUP_Z);
  setName(kName);
  return true;
}

void LBSupportLayer::showSpace() {
  std::string text;
  ShareFunction::formatInts("%d/%d", {m_nSpaceTaken, m_nMaximum}, text);
  m_pSpaceLabel->setString(text);
}

void LBSupportLayer::initData(int targetUid, int spaceTaken, int maximum) {
  m_nTargetUid = targetUid;
  m_nSpaceTaken = spaceTaken;
  m_nMaximum = maximum;
  showSpace();
  updateBtnState();
}

// Greys each listed troop whose single unit needs more space than is free, and restores the
// others. With 18 of 20 taken, 2 are free: a unit of population 2 stays lit, one of population 5
// turns grey. The same call therefore works in both directions when the space changes.
void LBSupportLayer::updateBtnState() {
  // Widened before subtracting, so extreme values cannot overflow an int.
  const long long free = static_cast<long long>(m_nMaximum) - m_nSpaceTaken;
  for (engine::ui::Button* button : m_vecButtons) {
    const int population = LBUserInfoLayer::troopPopulation(userInt(button), 1);
    engine::Node* slot = button->getParent();
    if (free < population) {
      ShareFunction::addNodeGray(button);
      if (slot != nullptr) ShareFunction::addNodeGray(slot);
    } else {
      ShareFunction::removeNodeGray(button);
      if (slot != nullptr) ShareFunction::removeNodeGray(slot);
    }
  }
}

void LBSupportLayer::close() { PanelFrame::closeSelf(this); }

void LBSupportLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pPanel, touch);
}

void LBSupportLayer::selectItemEvent(engine::Ref* sender, Touch type) {
  // Ignores taps once the layer has left its parent or is already closing, so no request goes out
  // from a pop-up on its way out.
  if (type != Touch::ENDED || getParent() == nullptr || PanelFrame::closing(this)) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  if (node->getName() == "close_btn") {
    close();
    return;
  }
  if (node->getName() != "item_btn") return;
  const int kind = userInt(node);
  // The level comes from the current stock rather than from when the slots were built; an unknown
  // troop or a level below 1 is sent as level 1.
  const msg::troop_info stocked = IPublicData::getTroopInfo(kind);
  auto request = baserequests::WithIdentity<msg::rb_send_support_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  request.set_target_uid(m_nTargetUid);
  request.set_battle_id(IPublicData::m_rb_info_data.battle_id());
  msg::troop_info* troop = request.add_troops();
  troop->set_id(kind);
  troop->set_num(1);
  troop->set_lv(stocked.has_id() && stocked.lv() > 0 ? stocked.lv() : 1);
  // Sent through m_awaited, so that msgRecvCallbacks can tell this reply from one to a request
  // made elsewhere.
  m_awaited.send(150, request);
}

void LBSupportLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 150 && cmd != 155) return;
  if (getParent() == nullptr) {
    engine::log("LBSupportLayer: message %d after the pop-up left, ignored", cmd);
    return;
  }
  if (cmd == 150) {
    // Only the answer to a unit sent from here: another would take stock
    // the player never sent.
    if (!m_awaited.take(cmd)) return;
    msg::rb_send_support_send_reply reply;
    if (!baserequests::parsed(cmd, reply, data, len)) return;
    // This error shows the server's own text in a pop-up and returns before the general error
    // handling, so it is reported once. Stock and slots stay unchanged.
    if (reply.reply().err_no() == 3007) {
      if (CTipsLayer* tips = CTipsLayer::create()) {
        tips->setDesc(reply.reply().err_msg());
        tips->setColorLayerVisible(false);
      }
      return;
    }
    if (baserequests::failed(reply.reply())) return;
    auto* stock = IPublicData::m_produce_info.mutable_troops();
    int index = -1;
    for (int i = 0; i < stock->size(); ++i) {
      if (stock->Get(i).id() == reply.troop_id()) index = i;
    }
    // A troop that is no longer in stock changes nothing, neither the slot nor the totals.
    if (index < 0) return;
    // A negative amount counts as 0, so a reply can never add units.
    const int sub = std::max(reply.subnum(), 0);
    if (auto* slot = m_pPanel->getChildByName(std::to_string(reply.troop_id()))) {
      const int count = userInt(slot);
      const int left = saturate::add(count, -static_cast<long long>(sub));
      // The last unit is gone: the button stops taking touches and leaves m_vecButtons. If it
      // stayed in the list, the updateBtnState call below could remove the grey again whenever
      // there is enough free space.
      if (left < 1) {
        if (auto* button = dynamic_cast<engine::ui::Button*>(slot->getChildByName("item_btn"))) {
          button->setTouchEnabled(false);
          ShareFunction::addNodeGray(button);
          ShareFunction::addNodeGray(slot);
          m_vecButtons.erase(std::remove(m_vecButtons.begin(), m_vecButtons.end(), button),
                             m_vecButtons.end());
        }
      }
      const int shown = std::max(left, 0);
      setUserInt(slot, shown);
      if (auto* num = dynamic_cast<engine::ui::Text*>(slot->getChildByName("num"))) {
        num->setString(countText(shown));
      }
    }
    msg::troop_info* entry = stock->Mutable(index);
    // Read before the entry may be deleted, since its id and level are needed to work out the
    // population given up. Two units of population 5 lower m_nCurTroops by 10, but not below 0.
    const int population = LBUserInfoLayer::troopPopulation(entry->id(), entry->lv());
    IPublicData::m_nCurTroops = std::max(
        saturate::add(IPublicData::m_nCurTroops, -static_cast<long long>(population) * sub), 0);
    entry->set_num(saturate::add(entry->num(), -static_cast<long long>(sub)));
    // Used-up kinds are removed from the shared stock. The entry pointer is invalid after this, so
    // it must not be used further down.
    if (entry->num() < 1) stock->DeleteSubrange(index, 1);
    updateBtnState();
    return;
  }
  if (cmd == 155) {
    msg::push_rb_army_change_send push;
    // Pushes about other members' bases are dropped, as the space shown belongs to the target
    // only.
    if (!baserequests::parsed(cmd, push, data, len) || push.uid() != m_nTargetUid) return;
    // The total is worked out afresh from the troops in the push, not added to the old value, so a
    // missed or repeated push leaves no lasting error.
    m_nSpaceTaken = LBUserInfoLayer::getTroopsSpace(push.troops());
    showSpace();
  }
}
