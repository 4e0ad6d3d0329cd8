/*
 * Shows a strip of usable items for one general (experience books, spirits or skill books) and
 * sends the requests that use them. Creation builds the fixed panel and puts it on the scene; a
 * setItem() call then stores a list and has initBagItem() redraw everything that depends on it.
 * Taps go by node name and bag type to a request sent through m_awaited, and msgRecvCallbacks()
 * accepts only replies m_awaited is waiting for. Reply handlers store the new data, redraw or
 * close the bag, and update the general's panel if one is open. For spirits, a star-up block is
 * drawn too, which updateCD() refreshes in place.
 */
#include "generals/GeneralBagLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/BaseRequests.h"
#include "data/CGeneralSkillData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/LoadingBar.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "generals/GSkillTipLayer.h"
#include "generals/GeneralInfoLayer.h"
#include "generals/GeneralUserData.h"
#include "widgets/PanelFrame.h"
#include "widgets/UserInt.h"
#include "progression/VipShopUILayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;
using engine::ui::Widget;

namespace {
const char* const kName = "GeneralBagLayer";
const char* const kFont = "Microsoft YaHei";
// Lower than the skill tip's z-order, so a tip opened from the bag appears above it.
constexpr int kBagZ = 1010;
// The list the shop opens with when an experience book with a count of zero is tapped.
constexpr int kShopList = 2;

std::string txt(int id) { return CMsgTxt::getMsgTxt(id); }
engine::Label* label(const std::string& text, float size) {
  return engine::Label::createWithSystemFont(text, kFont, size * uiScale());
}
std::string countText(int num) {
  std::string out;
  ShareFunction::formatInts(txt(723), {num}, out);
  return out;
}
// Finds the tip by name rather than by a kept pointer, because the tip can also remove itself when
// a touch ends outside its panel.
void removeTip() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  if (engine::Node* tip = scene->getChildByName("GSkillTipLayer")) tip->removeFromParent();
}
// A dialog titled text 52 with `text` as it stands.
void refusal(const std::string& text) {
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setLocalZOrder(LAYER_TAG_PROMPT_Z);
  tips->setTitle(txt(52));
  tips->setDesc(text);
}
}  // namespace

// Publishes the bag for getGeneralBagLayer(), which createWithUpdateSkill() does not do. The
// pointer changes only when creation succeeds. The strip stays empty until a setItem() call.
GeneralBagLayer* GeneralBagLayer::createWithType(int type, const msg::general_info& general,
                                                 const Vec2& pos) {
  GeneralBagLayer* bag = engine::createWith<GeneralBagLayer>(
      [&](GeneralBagLayer* b) { return b->initWithType(type, general, pos); });
  if (bag != nullptr) m_pGeneralBagLayer = bag;
  return bag;
}

GeneralBagLayer* GeneralBagLayer::createWithUpdateSkill(int type, int id,
                                                        const msg::general_skill& skill,
                                                        const Vec2& pos) {
  return engine::createWith<GeneralBagLayer>(
      [&](GeneralBagLayer* b) { return b->initWithType(type, id, skill, pos); });
}

GeneralBagLayer* GeneralBagLayer::getGeneralBagLayer() { return m_pGeneralBagLayer; }

// Another bag may have been published since; only the bag the pointer names clears it.
GeneralBagLayer::~GeneralBagLayer() {
  if (m_pGeneralBagLayer == this) m_pGeneralBagLayer = nullptr;
}

bool GeneralBagLayer::initWithType(int type, const msg::general_info& general, const Vec2& pos) {
  if (!initWithPos(pos)) return false;
  m_nType = type;
  m_general = general;
  return true;
}

// For an upgrade only the general's id is known, so m_general holds nothing else. The target
// skill's num() is the count needed, not the count held.
bool GeneralBagLayer::initWithType(int type, int id, const msg::general_skill& skill,
                                   const Vec2& pos) {
  if (!initWithPos(pos)) return false;
  m_nType = type;
  m_general.set_id(id);
  m_targetSkill = skill;
  return true;
}

// Builds the parts that don't depend on the items: panel, close button, title, auto button and an
// empty strip. Adding the layer to the running scene comes last, and its result decides whether
// creation succeeds.
bool GeneralBagLayer::initWithPos(const Vec2& pos) {
  if (!engine::Layer::init()) return false;
  const float s = uiScale();
  engine::Size size;
  Vec2 anchor, offset;
  UIConfig* ui = UIConfig::getUIConfig();
  // The panel takes its size from the table's "army_info" entry. Without that entry the bag still
  // opens, with a size of zero.
  if (ui != nullptr && ui->getUIInfo("BaseInfoLayer", RESOLUTION, "army_info", anchor, offset, size)) {
    size = size * s;
    // Added after scaling, so it stays 20 at any scale: a height of 600 at scale 0.5 becomes 320.
    size.height += 20;
  } else {
    engine::log("GeneralBagLayer: no BaseInfoLayer/army_info");
    size = engine::Size();
  }
  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setContentSize(size);
  // The anchor is the top left corner, so `pos` is where that corner goes.
  m_pPanel->setAnchorPoint(Vec2(0, 1));
  m_pPanel->setPosition(pos);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  if (DEFAULT_RESOLUTION.height > 0) m_pPanel->setScale(visible.height / DEFAULT_RESOLUTION.height);
  m_pPanel->setBackGroundImageScale9Enabled(true);
  m_pPanel->setBackGroundImage("tymb_xxmb3_bg.png", Widget::TextureResType::PLIST);
  m_pPanel->setBackGroundImageCapInsets(engine::Rect(85 * s, 85 * s, 60 * s, 60 * s));
  addChild(m_pPanel);

  auto* close = engine::ui::Button::create("tyan_gb_btn.png", "tyan_gb_btn.png",
                                           "tyan_gb_btn.png", Widget::TextureResType::PLIST);
  // selectItemEvent() tells the buttons apart by name, so "close_btn", "btn_autoup" and "item_btn"
  // must stay the same in both places.
  close->setName("close_btn");
  close->setAnchorPoint(Vec2(1, 1));
  close->setPosition(Vec2(size.width - 10, size.height - 10));
  close->setPressedActionEnabled(true);
  close->addTouchEventListener(
      [this](engine::Ref* r, Widget::TouchEventType t) { selectItemEvent(r, t); });
  m_pPanel->addChild(close);

  engine::Label* title = label("", 36);
  title->setName("bagname");
  title->setAnchorPoint(Vec2(0, 1));
  title->setPosition(Vec2(10, size.height - 10));
  m_pPanel->addChild(title);

  engine::Sprite* look = frameSprite("tyan_hs_hb_btn.png");
  // Kept in a member because updateBtnState() changes the wording to suit the bag type.
  m_pAutoLabel = label(txt(910), 42);
  m_pAutoLabel->setPosition(
      Vec2(look->getContentSize().width / 2, look->getContentSize().height / 2));
  look->addChild(m_pAutoLabel);
  if (CNodeButton* autoUp = CNodeButton::create(look, nullptr, nullptr)) {
    autoUp->setName("btn_autoup");
    autoUp->setAnchorPoint(Vec2(0.5f, 0));
    autoUp->setPosition(Vec2(size.width / 2, 10));
    autoUp->addTouchEventListener(
        [this](engine::Ref* r, Widget::TouchEventType t) { selectItemEvent(r, t); });
    m_pPanel->addChild(autoUp);
  }

  m_pStrip = engine::ui::ScrollView::create();
  m_pStrip->setName("troop_view");
  m_pStrip->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  m_pStrip->setBounceEnabled(false);
  m_pStrip->setTouchEnabled(true);
  m_pStrip->setAnchorPoint(Vec2(0, 0));
  m_pStrip->setPosition(getPos(0));
  const float itemHeight = frameSprite("tymb_dwtb_xbgk_n.png")->getContentSize().height;
  // Tall enough for one item frame plus room below it for the count. The width is clamped because
  // a panel of size zero would otherwise give -60.
  m_pStrip->setContentSize(engine::Size(std::max(0.f, size.width - 60), itemHeight + 40));
  m_pPanel->addChild(m_pStrip);

  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  return ScreenOpener::addToRunningScene(this, kBagZ, -1, kName) != nullptr;
}

// Claims every touch offered to it, so the screens below don't react while the bag is open and
// onTouchEnded() gets to see where the touch ends.
bool GeneralBagLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void GeneralBagLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pPanel, touch);
}

// True only while the bag is a direct child of the running scene and not already closing. Touch
// and reply handlers ask this first, so a bag on its way out sends nothing and handles no reply.
bool GeneralBagLayer::shown() const {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return !PanelFrame::closing(this) && scene != nullptr && getParent() == scene;
}

void GeneralBagLayer::close() { PanelFrame::closeSelf(this); }

// The step between places is cut to a whole number: at scale 0.5, 157 * 0.5 = 78.5 counts as 78,
// so place 2 is at x = 22 + 156 = 178 and y = 130. The calls here use place 0, the strip's own
// position.
Vec2 GeneralBagLayer::getPos(int i) const {
  const float s = uiScale();
  return Vec2(44 * s + i * static_cast<float>(static_cast<int>(157 * s)), 260 * s);
}

// Replaces the whole list and redraws; the list overloads below do the same for their kinds.
void GeneralBagLayer::setItem(const std::vector<msg::general_book>& books) {
  m_expBooks = books;
  initBagItem();
}

void GeneralBagLayer::setItem(const std::vector<msg::general_spirit>& spirits) {
  m_spirits = spirits;
  initBagItem();
}

// The slot is stored for later: the set and upgrade requests send it with the general's id.
void GeneralBagLayer::setItem(const std::vector<msg::general_skill>& books, int slot) {
  m_nSlot = slot;
  m_skillBooks = books;
  initBagItem();
}

// Updates one kind in place, as a spirit reply does, and leaves the other kinds held as they are.
void GeneralBagLayer::setItem(const msg::general_spirit& spirit) {
  auto it = std::find_if(m_spirits.begin(), m_spirits.end(),
                         [&](const msg::general_spirit& e) { return e.type() == spirit.type(); });
  // The first spirit of a kind not held before is held from now on.
  if (it == m_spirits.end())
    m_spirits.push_back(spirit);
  else
    it->set_num(spirit.num());
  initBagItem();
}

// For nodes placed on the panel outside the strip. Clearing the strip doesn't reach them, so they
// are listed here for the next initBagItem() to remove. Without a panel the node is neither added
// nor listed.
void GeneralBagLayer::addExtra(engine::Node* node) {
  if (m_pPanel == nullptr) return;
  m_pPanel->addChild(node);
  m_vecExtraNodes.push_back(node);
}

// The upper limit for drawn items: one for each skill type at each level, but at least kMinItems.
// The product is taken in long long so that it can't overflow int: 40 types with 5 levels give
// 200.
int GeneralBagLayer::maxItems() {
  const CGeneralSkillData* skills = CGeneralSkillData::getGeneralSkilData();
  const long long every =
      skills != nullptr ? static_cast<long long>(skills->getSkillTypeCount()) * skills->getMaxLv(0) : 0;
  return static_cast<int>(std::max<long long>(kMinItems, every));
}

// Redraws everything that depends on the items. Old nodes go first, then the strip is filled from
// the list for the bag type, then the extras for spirits or upgrades are placed, and last the auto
// button's text is set. Being a full rebuild, it can be called after any change to the lists or to
// m_general.
void GeneralBagLayer::initBagItem() {
  // Cleared before the nodes are removed, since these three point into the star-up block that goes
  // with them; updateCD() would otherwise write to dead labels.
  m_pStarUpCd = nullptr;
  m_pStarUpBar = nullptr;
  m_pStarUpText = nullptr;
  for (engine::Node* node : m_vecExtraNodes) node->removeFromParent();
  m_vecExtraNodes.clear();
  if (m_pPanel == nullptr || m_pStrip == nullptr) return;
  // Texts 900 to 903 are the titles of the four bag types. The type is clamped, so -1 reads 900
  // and 7 reads 903.
  if (auto* title = dynamic_cast<engine::Label*>(m_pPanel->getChildByName("bagname")))
    title->setString(txt(900 + std::min(std::max(m_nType, 0), 3)));
  // Makes room for the target skill above the strip. It is worked out from getPos(0) and not from
  // the present position, so repeated redraws don't push the strip further down.
  if (m_nType == BAG_SKILL_UPGRADE) m_pStrip->setPosition(getPos(0) - Vec2(0, 60));
  m_pStrip->removeAllChildren();
  const float s = uiScale();
  const float top = m_pStrip->getContentSize().height;
  // The left edge of the next item. The lambdas below capture it by reference, so each branch
  // moves it on only after placing its item.
  float x = 0;
  float itemHeight = frameSprite("tymb_dwtb_xbgk_n.png")->getContentSize().height;
  // A general of type 2 uses spirits of type 3; only this kind is drawn in the spirit bag.
  const int nextSpirit = saturate::add(m_general.type(), 1);
  const float stripTop = m_pStrip->getBoundingBox().getMaxY();
  bool blockBuilt = false;
  int targetCount = 0;

  // The kinds come from the server: the strip draws maxItems() at most.
  const int bound = maxItems();
  // Counts items actually placed, so entries that are skipped don't use up the limit.
  int drawn = 0;
  // Asked only while entries remain, so a list of exactly `bound` items logs nothing. With a bound
  // of 200 and 250 entries it logs once and ends the loop, provided 200 have been drawn.
  auto room = [&](size_t listed) {
    if (drawn < bound) return true;
    engine::log("GeneralBagLayer: %zu items, the first %d drawn", listed, bound);
    return false;
  };
  // Makes one framed item button at the current x, without adding it to a parent. `index` is the
  // entry's place in its list, or -1 for an item that stands for no entry.
  auto item = [&](const std::string& icon, float scale, int index) {
    engine::Sprite* bg = frameSprite("tymb_dwtb_xbgk_n.png");
    // Every icon here is named from a server number: a missing one is left out.
    if (engine::Sprite* picture = frameSpriteIfAny(icon, kName)) {
      picture->setName("icon");
      picture->setScale(scale);
      picture->setPosition(Vec2(bg->getContentSize().width / 2, bg->getContentSize().height / 2));
      bg->addChild(picture);
    }
    CNodeButton* button = CNodeButton::create(bg, nullptr, nullptr);
    // The cast gives both returns the same type, which the lambda needs. Callers skip a null
    // without moving x, so no gap is left.
    if (button == nullptr) return static_cast<CNodeButton*>(nullptr);
    button->setName("item_btn");
    // A list index, not a drawing position: if entry 1 is skipped, the buttons carry 0 and 2 and
    // still lead to the right entries.
    setUserInt(button, index);
    button->setAnchorPoint(Vec2(0, 1));
    button->setPosition(Vec2(x, top));
    itemHeight = button->getContentSize().height;
    return button;
  };
  // Hangs the count below the button, in the extra height the strip was given. The label is
  // returned so that the empty spirit can colour it red.
  auto count = [&](CNodeButton* button, int num) {
    engine::Label* n = label(countText(num), 36);
    n->setName("num");
    n->setAnchorPoint(Vec2(0, 0.5f));
    n->setPosition(Vec2(15, -25) * s);
    button->addChild(n);
    return n;
  };
  // Puts the level in the icon's lower right corner, where it shrinks with the icon's scale. The
  // icon sits inside the button's normal node because item() built it there; without an icon the
  // label goes on the button itself.
  auto level = [&](CNodeButton* button, int lv) {
    engine::Node* icon = button->getNodeNormal() != nullptr
                             ? button->getNodeNormal()->getChildByName("icon")
                             : nullptr;
    std::string text;
    ShareFunction::formatInts(txt(252), {lv}, text);
    engine::Label* l = label(text, 36);
    l->setName("lv");
    l->setAnchorPoint(Vec2(1, 0));
    if (icon != nullptr) {
      l->setPosition(Vec2(icon->getContentSize().width, 0));
      icon->addChild(l);
    } else {
      button->addChild(l);
    }
  };
  // Called once x has moved past the spirit, so the block starts to the right of it, level with
  // the strip's top edge.
  auto block = [&] {
    // Two entries of the next kind still get one block.
    if (blockBuilt) return;
    blockBuilt = true;
    createStarUpPart(Vec2(x, stripTop));
  };
  auto onItem = [this](engine::Ref* r, Widget::TouchEventType t) { selectItemEvent(r, t); };

  switch (m_nType) {
    case BAG_EXPBOOK:
      for (size_t i = 0; i < m_expBooks.size() && room(m_expBooks.size()); ++i) {
        CNodeButton* b = item(ShareFunction::formatInt("expbook_%d.png", m_expBooks[i].type()),
                              0.8f, static_cast<int>(i));
        if (b == nullptr) continue;
        b->addTouchEventListener(onItem);
        count(b, m_expBooks[i].num());
        m_pStrip->addChild(b);
        ++drawn;
        x += b->getContentSize().width + 10;
      }
      break;
    case BAG_SPIRIT:
      for (size_t i = 0; i < m_spirits.size() && room(m_spirits.size()); ++i) {
        if (m_spirits[i].type() != nextSpirit) continue;
        CNodeButton* b = item(ShareFunction::formatInt("spirit_%d.png", m_spirits[i].type()), 1,
                              static_cast<int>(i));
        if (b == nullptr) continue;
        b->addTouchEventListener(onItem);
        count(b, m_spirits[i].num());
        m_pStrip->addChild(b);
        ++drawn;
        x += b->getContentSize().width + 50;
        block();
      }
      break;
    case BAG_SKILL_SET:
    case BAG_SKILL_UPGRADE:
      for (size_t i = 0; i < m_skillBooks.size() && room(m_skillBooks.size()); ++i) {
        const msg::general_skill& book = m_skillBooks[i];
        // The target's own book isn't drawn in the strip; its count is kept for the target item at
        // the top of the panel. It stays in m_skillBooks all the same.
        if (m_nType == BAG_SKILL_UPGRADE && book.id() == m_targetSkill.id() &&
            book.level() == m_targetSkill.level()) {
          targetCount = book.num();
          continue;
        }
        CNodeButton* b = item(ShareFunction::formatInt("gskill_%d.png", book.id()), 0.8f,
                              static_cast<int>(i));
        if (b == nullptr) continue;
        // The same books do different things: in the set bag a tap puts the book in the slot, in
        // the upgrade bag it asks to combine that book.
        if (m_nType == BAG_SKILL_SET)
          b->addTouchEventListener(onItem);
        else
          b->addTouchEventListener(
              [this](engine::Ref* r, Widget::TouchEventType t) { selectSkillEvent(r, t); });
        level(b, book.level());
        count(b, book.num());
        m_pStrip->addChild(b);
        ++drawn;
        x += b->getContentSize().width + 10;
      }
      break;
    default:
      break;
  }
  // x now includes the gap after the last item: two books 100 wide give 100 + 10 + 100 + 10 = 220
  // to scroll.
  m_pStrip->setInnerContainerSize(engine::Size(x, itemHeight));
  if (m_nType == BAG_SPIRIT && !blockBuilt) {
    CNodeButton* b = item(ShareFunction::formatInt("spirit_%d.png", nextSpirit), 1, -1);
    if (b != nullptr) {
      b->setTouchEnabled(false);
      count(b, 0)->setColor(engine::Color3B(255, 0, 0));
      m_pStrip->addChild(b);
      x += b->getContentSize().width + 50;
    }
    block();
  }
  if (m_nType == BAG_SKILL_UPGRADE) {
    // The skill being upgraded, on the panel above the strip. The place item() gives it is
    // overwritten below. Its index of -1 does no harm, since the upgrade branch of
    // selectItemEvent() reads no index.
    CNodeButton* target =
        item(ShareFunction::formatInt("gskill_%d.png", m_targetSkill.id()), 0.8f, -1);
    if (target != nullptr) {
      target->setName("item_btn");
      target->setAnchorPoint(Vec2(0.5f, 1));
      target->setPosition(Vec2(m_pPanel->getContentSize().width / 2,
                               m_pPanel->getContentSize().height - 15));
      target->addTouchEventListener(onItem);
      const engine::Size ts = target->getContentSize();
      engine::Sprite* frame = frameSprite("tymb_dwtb_xbgk_s.png");
      frame->setName("select");
      frame->setPosition(Vec2(ts.width / 2, ts.height / 2));
      target->addChild(frame);
      level(target, m_targetSkill.level());
      // Held and needed counts are two labels that meet near the centre, so that only the held one
      // turns red: 3 held of 5 reads a red 3 followed by "/5". If the list had no book of the
      // target's id and level, the held count is 0.
      engine::Label* cur = label(ShareFunction::formatInt("%d", targetCount), 36);
      cur->setName("cur_num");
      cur->setAnchorPoint(Vec2(1, 0.5f));
      cur->setPosition(Vec2(ts.width / 2 - 5, ts.height / 2));
      if (targetCount < m_targetSkill.num()) cur->setColor(engine::Color3B(255, 0, 0));
      target->addChild(cur);
      engine::Label* need = label(ShareFunction::formatInt("/%d", m_targetSkill.num()), 36);
      need->setName("need_num");
      need->setAnchorPoint(Vec2(0, 0.5f));
      need->setPosition(Vec2(ts.width / 2, ts.height / 2));
      target->addChild(need);
      // Registered as an extra, so the next redraw replaces it instead of stacking another on top.
      addExtra(target);
    }
  }
  updateBtnState();
}

// Both skill bags read text 911, the other types 910.
void GeneralBagLayer::updateBtnState() {
  if (m_pAutoLabel == nullptr) return;
  m_pAutoLabel->setString(txt(m_nType == BAG_SKILL_SET || m_nType == BAG_SKILL_UPGRADE ? 911 : 910));
}

// Handles every button except the upgrade bag's strip books. Pressing may open the tip, cancelling
// only removes it, and releasing removes it and then acts by the node's name and the bag type.
void GeneralBagLayer::selectItemEvent(engine::Ref* sender, Widget::TouchEventType type) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || !shown()) return;
  const std::string& name = node->getName();
  const int index = userInt(node);
  if (type == Widget::TouchEventType::BEGAN) {
    // Only the set bag shows a tip while an item is held down. The index is tested because it
    // comes from the button, not from the list.
    if (m_nType == BAG_SKILL_SET && name == "item_btn" && index >= 0 &&
        index < static_cast<int>(m_skillBooks.size()))
      GSkillTipLayer::createWithData(m_skillBooks[static_cast<size_t>(index)].id(),
                                     m_skillBooks[static_cast<size_t>(index)].level());
    return;
  }
  if (type == Widget::TouchEventType::CANCELED) {
    removeTip();
    return;
  }
  if (type != Widget::TouchEventType::ENDED) return;
  // The tip belongs to the press, so it goes before any action that might close the bag or open
  // another screen.
  removeTip();
  if (name == "close_btn") {
    close();
    return;
  }
  // Uses the whole stock in one request instead of a single item. With nothing suitable in the
  // list nothing is sent.
  if (name == "btn_autoup") {
    switch (m_nType) {
      case BAG_EXPBOOK: {
        if (m_expBooks.empty()) return;
        auto eat = baserequests::WithIdentity<msg::general_eat_book_send>();
        eat.set_id(m_general.id());
        for (const msg::general_book& b : m_expBooks) *eat.add_books() = b;
        m_awaited.send(176, eat);
        return;
      }
      case BAG_SPIRIT: {
        // Sends the first entry of the next kind with its full count and stops; other kinds are
        // passed over, just as they are in the strip.
        for (const msg::general_spirit& sp : m_spirits) {
          if (sp.type() != saturate::add(m_general.type(), 1)) continue;
          auto eat = baserequests::WithIdentity<msg::general_eat_spirit_send>();
          eat.set_id(m_general.id());
          *eat.mutable_spirits() = sp;
          m_awaited.send(178, eat);
          return;
        }
        return;
      }
      // Both skill bags end up here and offer all listed books for combining, including the
      // target's own book that the upgrade strip leaves out.
      default: {
        if (m_skillBooks.empty()) return;
        auto compose = baserequests::WithIdentity<msg::general_skill_compose_send>();
        for (const msg::general_skill& b : m_skillBooks) *compose.add_skills() = b;
        m_awaited.send(182, compose);
        return;
      }
    }
  }
  if (name != "item_btn") return;
  switch (m_nType) {
    case BAG_EXPBOOK: {
      if (index < 0 || index >= static_cast<int>(m_expBooks.size())) return;
      const msg::general_book& book = m_expBooks[static_cast<size_t>(index)];
      // With none left, the tap leads to the shop instead: the bag closes, the general's panel
      // removes itself through an action, and the shop opens on kShopList.
      if (book.num() < 1) {
        close();
        if (GeneralInfoLayer* panel = GeneralInfoLayer::getGeneralInfoLayer())
          panel->runAction(engine::RemoveSelf::create());
        if (VipShopUILayer* shop = VipShopUILayer::create()) shop->showType(kShopList);
        return;
      }
      auto eat = baserequests::WithIdentity<msg::general_eat_book_send>();
      eat.set_id(m_general.id());
      // A tap uses one book, so the entry is rebuilt with a count of 1 instead of copied with the
      // whole stock.
      msg::general_book* one = eat.add_books();
      one->set_type(book.type());
      one->set_num(1);
      m_awaited.send(176, eat);
      return;
    }
    case BAG_SPIRIT: {
      if (index < 0 || index >= static_cast<int>(m_spirits.size())) return;
      const msg::general_spirit& spirit = m_spirits[static_cast<size_t>(index)];
      if (spirit.num() <= 0) return;
      auto eat = baserequests::WithIdentity<msg::general_eat_spirit_send>();
      eat.set_id(m_general.id());
      eat.mutable_spirits()->set_type(spirit.type());
      eat.mutable_spirits()->set_num(1);
      m_awaited.send(178, eat);
      return;
    }
    case BAG_SKILL_SET: {
      // The book goes out as listed, count included, together with the slot stored by setItem(). A
      // book with none left sends nothing.
      if (index < 0 || index >= static_cast<int>(m_skillBooks.size())) return;
      const msg::general_skill& book = m_skillBooks[static_cast<size_t>(index)];
      if (book.num() <= 0) return;
      auto set = baserequests::WithIdentity<msg::general_skill_set_send>();
      set.set_id(m_general.id());
      *set.mutable_skill() = book;
      set.set_slot(m_nSlot);
      set.set_type(1);
      m_awaited.send(181, set);
      return;
    }
    // Reached by tapping the target skill. General and slot are enough to name the skill, so
    // neither an index nor the books are sent.
    case BAG_SKILL_UPGRADE: {
      auto up = baserequests::WithIdentity<msg::general_skill_upgrade_send>();
      up.set_id(m_general.id());
      up.set_slot(m_nSlot);
      m_awaited.send(180, up);
      return;
    }
    default:
      return;
  }
}

// A tap on a strip book in the upgrade bag asks to combine it into the next level. Too few books
// or a book already at the top level brings a dialog instead of a request.
void GeneralBagLayer::selectSkillEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED || !shown()) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  const int index = userInt(node);
  if (node == nullptr || index < 0 || index >= static_cast<int>(m_skillBooks.size())) return;
  const msg::general_skill& book = m_skillBooks[static_cast<size_t>(index)];
  CGeneralSkillData* skills = CGeneralSkillData::getGeneralSkilData();
  const int next = saturate::add(book.level(), 1);
  // The price of the level after the book's own: a level 2 book is checked against the cost of
  // level 3. Without the skill table the cost is 0, so a count of zero or more passes this test.
  const int cost = skills != nullptr ? skills->getUpgradeCost(book.id(), next) : 0;
  const std::string name = skills != nullptr ? skills->getSkillName(book.id()) : "";
  std::string text;
  // The text gets the needed count, the present level and the next one: a cost of 3 at level 2
  // fills in 3, 2 and 3.
  if (book.num() < cost) {
    ShareFunction::formatIntsText(txt(899), {cost, book.level(), next}, name, text);
    refusal(text);
    return;
  }
  // The highest level comes from the skill table, or is taken as 5 when there is no table.
  if (book.level() == (skills != nullptr ? skills->getMaxLv(book.id()) : 5)) {
    ShareFunction::formatIntsText(txt(898), {}, name, text);
    refusal(text);
    return;
  }
  auto compose = baserequests::WithIdentity<msg::general_skill_compose_send>();
  *compose.add_skills() = book;
  m_awaited.send(182, compose);
}

// Entry point for server replies. Three tests come before any handler: the command is one of 176,
// 178 and 180 to 182, the bag is still shown, and a request with that command is awaited.
void GeneralBagLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 176 && cmd != 178 && (cmd < 180 || cmd > 182)) return;
  // A bag that has gone (or is going) acts on no reply.
  if (!shown()) {
    engine::log("GeneralBagLayer: reply %d after the bag left, ignored", cmd);
    return;
  }
  // Only the answer to a use sent: another would spend books, spirits or
  // skills again on the general shown.
  if (!m_awaited.take(cmd)) return;
  switch (cmd) {
    case 176: onEatBook(data, len); break;
    case 178: onEatSpirit(data, len); break;
    case 180: onSkillUpgrade(data, len); break;
    case 181: onSkillSet(data, len); break;
    case 182: onSkillCompose(data, len); break;
    default: break;
  }
}

// A reply that can't be parsed or reports failure leaves the bag as it was. Otherwise the new
// stock replaces the old in the bag and also goes to the general's panel, if open.
void GeneralBagLayer::onEatBook(const void* data, int len) {
  msg::general_eat_book_reply reply;
  if (!baserequests::parsed(176, reply, data, len) || baserequests::failed(reply.reply())) return;
  const std::vector<msg::general_book> books(reply.books().begin(), reply.books().end());
  setItem(books);
  if (GeneralInfoLayer* panel = GeneralInfoLayer::getGeneralInfoLayer()) {
    panel->resfreshGeneral(reply.ginfo());
    panel->updateExpbookNum(books);
  }
  // The server's note is shown as it stands, never used as a format.
  if (!reply.reply().err_msg().empty()) refusal(reply.reply().err_msg());
}

void GeneralBagLayer::onEatSpirit(const void* data, int len) {
  msg::general_eat_spirit_reply reply;
  if (!baserequests::parsed(178, reply, data, len) || baserequests::failed(reply.reply())) return;
  // Stored before setItem(), because the redraw takes the next spirit kind and the star-up figures
  // from m_general.
  m_general = reply.ginfo();
  // Beyond type 3 there is no further step here: a general rising from 3 to 4 closes the bag, one
  // rising from 2 to 3 goes on with spirits of type 4.
  if (m_general.type() > 3)
    close();
  else
    setItem(reply.spirits());
  if (GeneralInfoLayer* panel = GeneralInfoLayer::getGeneralInfoLayer()) {
    panel->resfreshGeneral(reply.ginfo());
    panel->updateSpiritNum(reply.spirits());
  }
  // Set whether or not the general's panel is open.
  IPublicData::m_nMaxTroops = reply.max_troops();
}

// A successful upgrade finishes this bag's work: troop limit and panel are brought up to date,
// then the bag closes without redrawing its strip.
void GeneralBagLayer::onSkillUpgrade(const void* data, int len) {
  msg::general_skill_upgrade_reply reply;
  if (!baserequests::parsed(180, reply, data, len) || baserequests::failed(reply.reply())) return;
  IPublicData::m_nMaxTroops = reply.max_troops();
  if (GeneralInfoLayer* panel = GeneralInfoLayer::getGeneralInfoLayer()) {
    panel->resfreshGeneral(reply.ginfo());
    panel->updateSkillbooks({reply.skill_book().begin(), reply.skill_book().end()});
  }
  close();
}

void GeneralBagLayer::onSkillSet(const void* data, int len) {
  msg::general_skill_set_reply reply;
  if (!baserequests::parsed(181, reply, data, len)) return;
  // A refusal is the home base's to report; the bag stays for another try.
  if (reply.reply().err_no() == 0) close();
}

void GeneralBagLayer::onSkillCompose(const void* data, int len) {
  msg::general_skill_compose_reply reply;
  if (!baserequests::parsed(182, reply, data, len) || baserequests::failed(reply.reply())) return;
  const std::vector<msg::general_skill> all(reply.skills().begin(), reply.skills().end());
  // The upgrade bag lists only books of the target's skill, at any level, so the reply's full list
  // is filtered for it. The general's panel still gets all of them.
  if (m_nType == BAG_SKILL_UPGRADE) {
    std::vector<msg::general_skill> mine;
    for (const msg::general_skill& b : all)
      if (b.id() == m_targetSkill.id()) mine.push_back(b);
    // The slot is passed back unchanged, because this overload overwrites m_nSlot.
    setItem(mine, m_nSlot);
  } else {
    setItem(all, m_nSlot);
  }
  if (GeneralInfoLayer* panel = GeneralInfoLayer::getGeneralInfoLayer()) panel->updateSkillbooks(all);
}

// --- the star-up blessing block ---

engine::Label* GeneralBagLayer::createList(const Vec2& pos, const std::string& title, int value,
                                           int gain) {
  // One line of the star-up block: heading, value and, if above zero, the gain. Each part starts
  // after the measured width of the one before: at x = 10 with a heading 80 wide the value starts
  // at 105, and if that is 30 wide the gain starts at 165.
  engine::Label* head = label(title, 30);
  head->setAnchorPoint(Vec2(0, 1));
  head->setPosition(pos);
  addExtra(head);
  engine::Label* amount = label(ShareFunction::formatInt("%d", value), 30);
  amount->setAnchorPoint(Vec2(0, 1));
  amount->setPosition(Vec2(pos.x + head->getContentSize().width + 15, pos.y));
  addExtra(amount);
  if (gain > 0) {
    engine::Label* plus = label(ShareFunction::formatInt("+%d", gain), 30);
    plus->setAnchorPoint(Vec2(0, 1));
    plus->setColor(engine::Color3B(0, 255, 246));
    plus->setPosition(Vec2(amount->getPositionX() + amount->getContentSize().width + 30, pos.y));
    addExtra(plus);
  }
  return head;
}

namespace {
// Expects a percentage, not a fraction: 12.5 gives "12.50%". Even the largest float fits the
// buffer in this format.
std::string percentText(float percent) {
  // The fraction is the server's: a value that is not finite reads 0.
  const double shown = std::isfinite(percent) ? static_cast<double>(percent) : 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f%%", shown);
  return buffer;
}
std::string timeText(int cd) {
  std::string out;
  ShareFunction::formatIntsText(txt(638), {}, ShareFunction::formatTime4(cd), out);
  return out;
}
}  // namespace

// Draws downwards from `pos`, with y as the current top edge: from 300 the three lines are at 300,
// 265 and 230 and the heading at 180. All of it is registered through addExtra(), directly or as
// children of the bar's background, so the next redraw removes it.
void GeneralBagLayer::createStarUpPart(const Vec2& pos) {
  if (m_pPanel == nullptr) return;
  const float s = uiScale();
  const float width = m_pPanel->getContentSize().width;
  float y = pos.y;
  createList(Vec2(pos.x, y), txt(633), m_general.atk(), 10);
  y -= 35;
  createList(Vec2(pos.x, y), txt(634), m_general.def(), 5);
  y -= 35;
  createList(Vec2(pos.x, y), txt(635), m_general.speed(), 3);
  y -= 50;
  engine::Label* title = label(txt(637), 36);
  title->setAnchorPoint(Vec2(0.5f, 1));
  title->setPosition(Vec2(width / 2, y));
  addExtra(title);
  y -= title->getContentSize().height;

  engine::Scale9Sprite* bg = engine::Scale9Sprite::create(
      engine::Rect(42 * s, 42 * s, 1, 1), ShareFunction::formatInt("ui/dl_jdt_bg@%d.png", RESOLUTION));
  // Without the background picture the lines above stay, but there is no bar. The three star-up
  // pointers are still null then, and updateCD() only stores its values.
  if (bg == nullptr) return;
  bg->setContentSize(engine::Size(std::max(0.f, width - 20), 34));
  bg->setAnchorPoint(Vec2(0.5f, 1));
  bg->setPosition(Vec2(width / 2, y));
  bg->setName("starup_progress");
  addExtra(bg);
  const engine::Size bs = bg->getContentSize();
  // The message holds a fraction, while the bar and its text want a percentage: 0.25 becomes 25.
  const float percent = m_general.bless_percent() * 100;
  auto* bar = engine::ui::LoadingBar::create(
      ShareFunction::formatInt("ui/dl_jdt@%d.png", RESOLUTION));
  bar->setScale9Enabled(true);
  bar->setCapInsets(engine::Rect(6 * s, 6 * s, 1, 1));
  bar->setContentSize(engine::Size(std::max(0.f, bs.width - 60), 34));
  bar->setDirection(engine::ui::LoadingBar::Direction::LEFT);
  Vec2 anchor, offset;
  // If the table or its entry is missing, anchor and offset keep their default values.
  if (UIConfig* ui = UIConfig::getUIConfig())
    ui->getUIInfo("loading", RESOLUTION, "dl_jdt", anchor, offset);
  bar->setAnchorPoint(anchor);
  bar->setPosition(offset + Vec2(bs.width / 2, bs.height / 2));
  bar->setName("starup_percent");
  bar->setPercent(std::isfinite(percent) ? percent : 0);
  // The bar gets a lower order than the text, so the figure stays readable on top of it.
  bg->addChild(bar, 5);
  engine::Label* text = label(percentText(percent), 30);
  text->setPosition(Vec2(bs.width / 2, bs.height / 2));
  text->setName("starup_percent_text");
  bg->addChild(text, 10);
  engine::Label* cd = label(timeText(m_general.bless_cd()), 36);
  cd->setAnchorPoint(Vec2(0.5f, 1));
  cd->setPosition(Vec2(bs.width / 2, 0));
  cd->setName("starup_cd");
  bg->addChild(cd);
  // Set together once all three parts exist, so updateCD() needs to test only one of them.
  m_pStarUpCd = cd;
  m_pStarUpBar = bar;
  m_pStarUpText = text;
}

// Refreshes the countdown and the bar without rebuilding the bag. News about another general is
// ignored.
void GeneralBagLayer::updateCD(int gid, int cd, float percent) {
  if (gid != m_general.gid()) return;
  // Stored even when no block is drawn, so the next redraw starts from the current values.
  m_general.set_bless_cd(cd);
  m_general.set_bless_percent(percent);
  if (m_pStarUpCd == nullptr) return;  // no star-up block shown
  m_pStarUpCd->setString(timeText(cd));
  // When the countdown is over the blessing counts as zero whatever fraction came with it: cd 60
  // with 0.25 shows 25.00%, cd 0 with 0.25 shows 0.00%.
  const float shown = cd != 0 && std::isfinite(percent) ? percent * 100 : 0;
  m_pStarUpBar->setPercent(shown);
  m_pStarUpText->setString(percentText(shown));
}
