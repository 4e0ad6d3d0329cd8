// The two tabs of the general panel's detail area: the attributes tab
// (points, recruitment, wash price, description, state boxes) and the skills
// tab (one of four slots at a time).
#include <algorithm>

#include "base/BaseRequests.h"
#include "battlesim/CUnitMgr.h"
#include "data/CGeneralSkillData.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "generals/GeneralBagLayer.h"
#include "generals/GeneralInfoLayer.h"
#include "generals/GeneralSearchLayer.h"
#include "generals/GeneralUserData.h"
#include "widgets/UserInt.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;
using engine::ui::Widget;

namespace {
const char* const kFont = "Microsoft YaHei";
// Tags of the level and state labels inside a roster item; setIconStat finds the labels by them.
constexpr int kLevelTag = 213;
constexpr int kStatTag = 214;
constexpr int kSlotTag = 211;

std::string txt(int id) { return CMsgTxt::getMsgTxt(id); }
std::string num(int value) { return ShareFunction::formatInt("%d", value); }

// Builds a text block of fixed size. The width is set both as the box and as the longest line, and
// breaks are allowed inside words so that text written without spaces still wraps. All sizes are
// design units, multiplied here by the screen's scale, so callers must pass them unscaled.
engine::Label* wrapped(const std::string& text, float width, float height, float size) {
  engine::Label* l = engine::Label::createWithSystemFont(text, kFont, size * uiScale());
  l->setDimensions(width * uiScale(), height * uiScale());
  l->setMaxLineWidth(width * uiScale());
  l->setLineBreakWithoutSpace(true);
  return l;
}

// A one-button dialog of text `text`.
void notice(int text) {
  // Without a dialog there is nothing to show and the call ends quietly. The cancel button is
  // switched off because this is a message, not a question.
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setLocalZOrder(LAYER_TAG_PROMPT_Z);
  tips->setDesc(txt(text));
  tips->setBtnName(txt(150));
  tips->setCancelBtnDisable();
}
}  // namespace

// --- the attributes tab ---

void GeneralInfoLayer::drawAttributes(const msg::general_info& g) {
  // The page arrows serve the skills tab only. drawSkills shows them again according to the slot,
  // so both tabs must set them on each draw.
  for (engine::Node* arrow : {m_pPageLeftBtn, m_pPageRightBtn})
    if (arrow != nullptr) arrow->setVisible(false);
  const float s = uiScale();
  const float x0 = 28 * s;
  float y = 495 * s;
  // One number holds two things: below 100 it is the progress of recruitment, from 100 on it is
  // the state of a recruited general. The rows, the boxes and the action button below all depend
  // on this split.
  const bool recruited = g.stat() >= 100;
  const int values[3] = {g.atk(), g.def(), g.speed()};
  // The three values stand side by side, 240 units apart, with texts 633 to 635 and user data 204
  // to 206. Before recruitment text 629 replaces the numbers, and the add buttons appear only
  // while there are points left to spend.
  for (int i = 0; i < 3; ++i) {
    createList(txt(633 + i), recruited ? num(values[i]) : txt(629),
               recruited && g.free_point() != 0, 204 + i, x0 + i * 240 * s, y);
  }
  // Each row lies 50 units under the last: 495, 445, 395, and then the description from 345
  // downwards.
  y -= 50 * s;
  createList(txt(636), num(g.free_point()), g.free_point() != 0, 207, x0, y);
  y -= 50 * s;
  // The state is capped for display. A stat of 60 shows 60 with a button beside it; a stat of 102
  // shows 100 and no button.
  const int recruit = std::min(100, g.stat());
  createList(txt(645), num(recruit), recruit < 100, 208, x0, y);
  // The right half of this row holds either a hint for a general not yet recruited or the wash
  // button, which is made here on first need.
  if (!recruited)
    createList(txt(668), "", false, 0, x0 + 240 * s, y);
  else
    makeWashButton(y);
  y -= 50 * s;
  std::string desc;
  ShareFunction::formatIntsText(txt(647), {}, g.desc(), desc);
  engine::Label* about = wrapped(desc, 630, 200, 30);
  about->setName("desc");
  about->setAnchorPoint(Vec2(0, 1));
  about->setColor(engine::Color3B(255, 125, 80));
  about->setPosition(Vec2(x0, y));
  if (m_pDetailPanel != nullptr) m_pDetailPanel->addChild(about);

  // Must come after makeWashButton: that leaves a new button hidden and without a price, and this
  // call fills in the price and shows it.
  setCheckBox(g.stat());
  // Keeps the roster entry in step with the detail area. Items are tagged with the general's id
  // plus 1000, so id 7 is looked up as 1007; the sum saturates instead of overflowing.
  if (m_pListView != nullptr) {
    for (engine::Node* item : m_pListView->getItems()) {
      if (item->getTag() != saturate::add(g.id(), 1000)) continue;
      setIconStat(item, g.level(), g.stat());
      break;
    }
  }
  engine::ui::Button* action = m_pActionBtn;
  if (action == nullptr) return;
  // The action button has one job at a time, chosen in this order: hidden before recruitment, 203
  // while experience is short of the need, hidden at five stars or more, otherwise 209. With a
  // need of 600, a three-star general with 599 gets 203 and with 600 gets 209.
  if (!recruited) {
    action->setVisible(false);
  } else if (g.exp() < experienceNeed(g.level(), g.type(), g.star())) {
    action->setTitleText(txt(565));
    setUserInt(action, 203);
    action->setVisible(true);
  } else if (g.star() > 4) {
    action->setVisible(false);
  } else {
    action->setTitleText(txt(566));
    setUserInt(action, 209);
    action->setVisible(true);
  }
}

// Made once and then kept: later calls return at the first check, so the position comes from the
// first row it was made for. The button hangs on the background, not on the detail panel, which is
// why it has to be hidden by setCheckBox when the other tab or an unrecruited general is drawn.
void GeneralInfoLayer::makeWashButton(float rowY) {
  if (m_pBg == nullptr || m_pWashBtn != nullptr) return;
  auto* wash = engine::ui::Button::create("tyan_hs_hb_btn.png", "", "",
                                          Widget::TextureResType::PLIST);
  wash->setAnchorPoint(Vec2(1, 0));
  wash->setName("wash_point");
  wash->setPressedActionEnabled(true);
  wash->addTouchEventListener(
      [this](engine::Ref* s, Widget::TouchEventType t) { selectItemEvent(s, t); });
  // Stays hidden until setCheckBox has put a price on it.
  wash->setVisible(false);
  wash->setScale(0.7f);
  if (m_pDetailPanel != nullptr) {
    // The place is known in the detail panel's coordinates but the parent is the background, so
    // the point goes through world space.
    const Vec2 world = m_pDetailPanel->convertToWorldSpace(
        Vec2(m_pDetailPanel->getContentSize().width - 20, rowY - 20));
    wash->setPosition(m_pBg->convertToNodeSpace(world));
  }
  m_pBg->addChild(wash, 100);
  const engine::Size size = wash->getContentSize();
  engine::Label* title = label(txt(912), 44);
  title->setAnchorPoint(Vec2(0, 0.5f));
  title->setPosition(Vec2(30, size.height / 2));
  wash->addChild(title, 100);
  engine::Sprite* icon = frameSprite("zjm_zs_tb.png");
  icon->setAnchorPoint(Vec2(1, 0.5f));
  icon->setPosition(Vec2(size.width - 10, size.height / 2));
  icon->setName("icon");
  wash->addChild(icon);
  engine::Label* cost = label("", 44);
  cost->setAnchorPoint(Vec2(1, 0.5f));
  // The price ends 3 units left of the icon, so the icon must already have its anchor and position
  // when its box is read here.
  cost->setPosition(Vec2(icon->getBoundingBox().getMinX() - 3, size.height / 2));
  cost->setName("cost");
  wash->addChild(cost, 100);
  m_pWashBtn = wash;
  m_pWashCost = cost;
}

// Adds one title and value row to the detail panel and returns the value's label. With a button
// the value is a single line, since the button is placed against its right edge; without one it is
// a wrapped block and `userData` is not used.
engine::Label* GeneralInfoLayer::createList(const std::string& title, const std::string& value,
                                            bool withButton, int userData, float x, float y) {
  engine::Label* head = label(title, 30);
  head->setAnchorPoint(Vec2(0, 0.5f));
  head->setPosition(Vec2(x, y));
  if (m_pDetailPanel != nullptr) m_pDetailPanel->addChild(head);
  const engine::Size hs = head->getContentSize();
  engine::Label* text = nullptr;
  if (withButton) {
    text = label(value, 30);
    text->setAnchorPoint(Vec2(0, 0.5f));
    text->setPosition(Vec2(x + hs.width + 5, y));
    if (m_pDetailPanel != nullptr) m_pDetailPanel->addChild(text);
    // User data 207 marks the free points row. It gets a half-size button with a caption, the
    // other rows a plain picture button.
    const bool autoAdd = userData == 207;
    const std::string picture = autoAdd ? "tyan_ls_btn.png" : "zjm_zj_ry_btn.png";
    auto* button =
        engine::ui::Button::create(picture, picture, picture, Widget::TextureResType::PLIST);
    if (autoAdd) {
      button->setScale(0.5f);
      button->setTitleText(txt(669));
      button->setTitleFontName(kFont);
      button->setTitleFontSize(44 * uiScale());
    }
    button->setAnchorPoint(Vec2(0, 0.5f));
    button->setPressedActionEnabled(true);
    // The number tells selectAddEvent which row was touched, as every add button shares that
    // handler.
    setUserInt(button, userData);
    button->addTouchEventListener(
        [this](engine::Ref* s, Widget::TouchEventType t) { selectAddEvent(s, t); });
    // The button goes on the background, above the panel, so its place is converted through world
    // space. Since it is no child of the detail panel, m_vecAddBtns keeps track of it separately.
    if (m_pBg != nullptr && m_pDetailPanel != nullptr) {
      const Vec2 world = m_pDetailPanel->convertToWorldSpace(
          Vec2(text->getBoundingBox().getMaxX() + 5, y));
      button->setPosition(m_pBg->convertToNodeSpace(world));
      m_pBg->addChild(button, 100);
      m_vecAddBtns.push_back(button);
    }
  } else {
    text = wrapped(value, 280, 200, 30);
    text->setAnchorPoint(Vec2(0, 1));
    // The title is centred on `y`, so half its height up is its top edge. Hanging the block from
    // there lines its first row up with the title and lets further rows run downwards.
    text->setPosition(Vec2(x + hs.width + 5, y + hs.height / 2));
    if (m_pDetailPanel != nullptr) m_pDetailPanel->addChild(text);
  }
  return text;
}

// Shows or hides the state boxes and the wash button together. A stat under 100 hides them all;
// the skills tab passes 0 for just that purpose.
void GeneralInfoLayer::setCheckBox(int stat) {
  for (engine::ui::CheckBox* box : m_vecStatBoxes) {
    box->setVisible(stat > 99);
    // A box's tag is the state it stands for, so at most the boxes tagged with the current state
    // are ticked. A stat of 100 or more that matches no tag leaves them all unticked.
    if (stat > 99) box->setSelected(box->getTag() == stat);
  }
  engine::ui::Button* wash = m_pWashBtn;
  if (wash == nullptr) return;
  if (stat < 100) {
    wash->setVisible(false);
    return;
  }
  // The price is that of the selected general, not of an argument, so the selection must be up to
  // date before this is called. With no selection it reads 0.
  const msg::general_info* g = selected();
  if (m_pWashCost != nullptr) m_pWashCost->setString(num(g != nullptr ? g->wash_diamond() : 0));
  wash->setVisible(true);
}

// Rewrites the two labels of one roster item in place, without rebuilding the item. A child that
// is absent or is not a label is passed over.
void GeneralInfoLayer::setIconStat(engine::Node* item, int level, int stat) {
  if (item == nullptr) return;
  if (auto* lv = dynamic_cast<engine::Label*>(item->getChildByTag(kLevelTag))) {
    std::string text;
    ShareFunction::formatInts(txt(252), {level}, text);
    lv->setString(text);
  }
  const int state = generaldata::statText(stat);
  // A state without a text leaves the old label standing; the level above has been updated by
  // then.
  if (state == 0) return;
  if (auto* label = dynamic_cast<engine::Label*>(item->getChildByTag(kStatTag)))
    label->setString(txt(state));
}

// Only asks for the new state with request 179. The stored general stays as it is until
// changeState receives a reply without an error.
void GeneralInfoLayer::changeGeneralStat(int stat) {
  const msg::general_info* g = selected();
  if (g == nullptr) return;
  auto send = baserequests::WithIdentity<msg::general_set_stat_send>();
  send.set_id(g->id());
  send.set_stat(stat);
  baserequests::Send(179, send);
}

// The event type is ignored, so ticking and unticking a box both ask for the state in its tag. The
// redraw after the reply sets the ticks from the stored state again.
void GeneralInfoLayer::CheckBoxChangeEvent(engine::Ref* box, engine::ui::CheckBox::EventType) {
  if (auto* node = dynamic_cast<engine::Node*>(box)) changeGeneralStat(node->getTag());
}

void GeneralInfoLayer::changeState(msg::general_set_stat_reply& reply) {
  if (reply.reply().err_no() == 0) {
    // The general is found by the id in the reply, because the selection may have moved on since
    // the request was sent.
    for (msg::general_info& g : m_generals) {
      if (g.id() != reply.id()) continue;
      g.set_stat(reply.stat());
      break;
    }
  }
  // Redraws the selected general even if the reply was about another one or reported an error,
  // which brings the boxes back in line with the stored state.
  if (const msg::general_info* g = selected()) showBasicInfo(*g);
}

void GeneralInfoLayer::openSearch() {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  // The search needs an entity with name id 10019 to exist. Without one, or without the unit
  // manager, the player gets a message and this panel stays open.
  if (units == nullptr || units->getEntityByNameID(10019).empty()) {
    notice(628);
    return;
  }
  // The removal waits for the next action step; a second touch meanwhile
  // opens no second search.
  if (!isShown() || getActionByTag(kSearchActionTag) != nullptr) return;
  engine::Action* remove = engine::RemoveSelf::create();
  // The tag is what the check above looks for; without it a second touch would not notice the
  // pending removal.
  remove->setTag(kSearchActionTag);
  runAction(remove);
  GeneralSearchLayer::create();
}

// --- the skills tab ---

void GeneralInfoLayer::drawSkills(const msg::general_info& g) {
  // Hides the state boxes and the wash button, which sit outside the skills tab's own content and
  // would otherwise stay on screen.
  setCheckBox(0);
  const msg::general_skill_info* record = nullptr;
  for (const msg::general_skill_info& r : g.skills()) {
    if (r.slot() != m_nCurSlot) continue;
    record = &r;
    break;
  }
  if (record != nullptr) {
    // A slot is locked while the general's type is below the slot's open type: with an open type
    // of 2, types 0 and 1 are locked and 2 is not.
    showSkillInfo(*record, g.type() < record->open_type());
  } else if (m_pActionBtn != nullptr) {
    // A slot the server sent no record for has nothing to upgrade.
    m_pActionBtn->setVisible(false);
  }
  // Slots run from 0 to 3, so the first page has no left arrow and the last no right one. This is
  // set even when the slot has no record, so the player can always page on.
  if (m_pPageLeftBtn != nullptr) m_pPageLeftBtn->setVisible(m_nCurSlot > 0);
  if (m_pPageRightBtn != nullptr) m_pPageRightBtn->setVisible(m_nCurSlot < 3);
}

// Draws one slot from top to bottom: picture, skill name, level and effect rows, description, and
// last the action button. An id of 0 means an empty slot; without the skill table the texts that
// come from it stay blank.
void GeneralInfoLayer::showSkillInfo(const msg::general_skill_info& record, bool locked) {
  CGeneralSkillData* skills = CGeneralSkillData::getGeneralSkilData();
  const float s = uiScale();
  const int id = record.id();
  engine::Sprite* frame = frameSprite("skillslot.png");
  const engine::Size fs = frame->getContentSize();
  const Vec2 centre(fs.width / 2, fs.height / 2);
  engine::Sprite* icon = nullptr;
  if (id != 0) {
    icon = frameSpriteOrEmpty(ShareFunction::formatInt("gskill_%d.png", id), "GeneralInfoLayer");
    icon->setName("skill_icon");
    icon->setPosition(centre);
    frame->addChild(icon);
    const engine::Size is = icon->getContentSize();
    // On a filled slot the corner mark belongs to slots 1 and up, and the lock is drawn only on
    // slot 0.
    if (record.slot() >= 1) {
      engine::Sprite* mark = frameSprite("tytb_js_dtb.png");
      mark->setName("mark");
      mark->setAnchorPoint(Vec2(1, 1));
      mark->setPosition(Vec2(is.width, is.height));
      icon->addChild(mark);
    } else if (locked) {
      engine::Sprite* lock = frameSprite("iron_lock.png");
      lock->setName("lock");
      lock->setPosition(Vec2(is.width / 2, is.height / 2));
      icon->addChild(lock);
    }
  } else {
    // An empty slot shows either a lock or a plus sign, so the player sees whether it can be
    // filled.
    icon = frameSprite(locked ? "iron_lock.png" : "general_add.png");
    icon->setName(locked ? "lock" : "add");
    icon->setPosition(centre);
    frame->addChild(icon);
  }
  CNodeButton* slot = CNodeButton::create(frame, nullptr, nullptr);
  if (slot != nullptr) {
    slot->setName("skill_slot");
    if (locked) {
      // A locked slot takes no touches and gets neither tag nor listener.
      slot->setTouchEnabled(false);
    } else {
      slot->setTag(kSlotTag);
      slot->addTouchEventListener(
          [this](engine::Ref* sender, Widget::TouchEventType t) { selectSkillEvent(sender, t); });
    }
    // Carries the skill id to selectSkillEvent, which tells a filled slot from an empty one by it.
    setUserInt(slot, id);
    slot->setPosition(Vec2(110, 423) * s);
    if (m_pDetailPanel != nullptr) m_pDetailPanel->addChild(slot);
  }
  engine::Label* name =
      label(id < 1 ? txt(629) : (skills != nullptr ? skills->getSkillName(id) : ""), 36);
  name->setName("skill_name");
  name->setPosition(Vec2(110, 306) * s);
  if (m_pDetailPanel != nullptr) m_pDetailPanel->addChild(name);
  createList(txt(748), record.level() != 0 ? num(record.level()) : txt(746), false, 0, 230 * s,
             472 * s);
  createList(txt(627),
             id != 0 ? (skills != nullptr ? skills->getSkillEffect(id, record.level()) : "")
                     : txt(746),
             false, 0, 230 * s, 422 * s);
  std::string desc;
  // Some slots may have no text of their own; a result of 0 leaves the description without a
  // lead-in.
  if (const int slotText = generaldata::slotText(record.slot())) desc = txt(slotText);
  if (locked) {
    std::string open;
    // Types count from 0 but are shown from 1, so an open type of 2 is written as 3.
    ShareFunction::formatInts(txt(644), {saturate::add(record.open_type(), 1)}, open);
    desc += open;
  } else if (id > 0) {
    desc += skills != nullptr ? skills->getDesc(id) : "";
  } else {
    desc += txt(649);
  }
  engine::Label* about = wrapped(desc, 630, 200, 30);
  about->setName("desc");
  about->setAnchorPoint(Vec2(0, 0.5f));
  about->setPosition(Vec2(28, 169) * s);
  about->setColor(engine::Color3B(255, 125, 80));
  if (m_pDetailPanel != nullptr) m_pDetailPanel->addChild(about);
  engine::ui::Button* action = m_pActionBtn;
  if (action == nullptr) return;
  // Without the skill table the highest level is taken to be 5.
  const int maxLv = skills != nullptr ? skills->getMaxLv(id) : 5;
  // Upgrading needs an open, filled slot with a level above 0 that has not reached the top. With a
  // top of 5, level 4 shows the button and level 5 hides it.
  if (!locked && id != 0 && record.level() != 0 && record.level() != maxLv) {
    action->setTitleText(txt(601));
    setUserInt(action, 210);
    action->setVisible(true);
  } else {
    action->setVisible(false);
  }
}

void GeneralInfoLayer::selectSkillEvent(engine::Ref* sender, Widget::TouchEventType type) {
  // Slot 0 never reacts to a touch; its skill can be neither swapped nor removed from here.
  if (type != Widget::TouchEventType::ENDED || m_nCurSlot == 0) return;
  const msg::general_info* g = selected();
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (g == nullptr || node == nullptr) return;
  const Vec2 bagPos = bagPosition();
  // A filled slot sends request 181 with type 0 and opens no bag. Only an empty slot goes on to
  // the bag, which is given the skill books and the slot to fill.
  if (userInt(node) > 0) {
    auto off = baserequests::WithIdentity<msg::general_skill_set_send>();
    off.set_id(g->id());
    off.set_slot(m_nCurSlot);
    off.set_type(0);
    baserequests::Send(181, off);
    return;
  }
  if (GeneralBagLayer* bag = GeneralBagLayer::createWithType(2, *g, bagPos))
    bag->setItem(m_skillBooks, m_nCurSlot);
}

// Opens the bag for raising the skill in the current slot. It passes on the skill as it is now, a
// book count derived from the next level's cost, and only those books that match the skill.
void GeneralInfoLayer::upgradeSkill(const Vec2& bagPos) {
  const msg::general_info* g = selected();
  if (g == nullptr) return;
  CGeneralSkillData* skills = CGeneralSkillData::getGeneralSkilData();
  msg::general_skill target;
  bool found = false;
  for (const msg::general_skill_info& r : g->skills()) {
    if (r.slot() != m_nCurSlot) continue;
    target.set_id(r.id());
    target.set_level(r.level());
    // The cost is looked up for the level after the current one and lowered by one. At level 3
    // with a cost of 10 for level 4, the target's count is 9.
    const int cost = skills != nullptr ? skills->getUpgradeCost(r.id(), saturate::add(r.level(), 1)) : 0;
    target.set_num(saturate::add(cost, -1));
    found = true;
    break;
  }
  std::vector<msg::general_skill> books;
  if (found) {
    for (const msg::general_skill& b : m_skillBooks)
      if (b.id() == target.id()) books.push_back(b);
  }
  // An empty list covers two cases, a slot without a record and a player without a matching book
  // entry; both get the same message.
  if (books.empty()) {
    notice(913);
    return;
  }
  if (GeneralBagLayer* bag = GeneralBagLayer::createWithUpdateSkill(3, g->id(), target, bagPos))
    bag->setItem(books, m_nCurSlot);
}
