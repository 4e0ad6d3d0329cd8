// The chat panel's frame, tabs, sliding, red marks and sending. The lists
// and their items are in CChatLayerLists.cpp.
#include "social/CChatLayer.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CLevelupExpXml.h"
#include "data/CMsgTxt.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "legion/CLegionSupportLayer.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "session/CCommonHandleMsg.h"
#include "session/CTransitionLayer.h"
#include "social/CChatPopMenuLayer.h"
#include "social/CReadEmailConfig.h"
#include "social/ChatRowParts.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/InputTextEx.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using chatrows::kFont;
using chatrows::kScreen;
using chatrows::monotonicSeconds;
using chatrows::place;

namespace {

// The mark is found again by this child name, and code that adds one looks for it first, so a node
// carries a single mark.
const char* const kMarkName = "red_remind";
const char* const kMarkPicture = "lt_xxx_ts.png";
constexpr int kSendPrompt = 791;

engine::ui::Button* asButton(engine::Node* node) { return dynamic_cast<engine::ui::Button*>(node); }

// Ties a word in a public chat line to what sendPublic does on finding it. Kinds 1 to 5 are passed
// on unchanged to sendGMAddResource, while 6, 7 and 8 have cases of their own; a new kind without
// its own case would fall into that default branch.
struct CommandWord {
  const char* word;
  int kind;  // 1-5 resources, 6 battle, 7 level, 8 VIP level
};
// Tested in this order; the first word the text holds decides.
const CommandWord kCommandWords[] = {
    {"qxrolfetab", 1}, {"wybrecuvo", 2}, {"pelkidwox", 3}, {"zatrevulmec", 4},
    {"hovquadrelip", 5}, {"xolbi", 6}, {"ruvesk", 7}, {"dafnoquer", 8},
};

}  // namespace

// ---- creation and lookup ------------------------------------------------------------

CChatLayer* CChatLayer::create() { return engine::createNode<CChatLayer>(); }

CChatLayer::~CChatLayer() {
  // The touch listener and the app_background listener both call back into this object. They are
  // registered outside the node tree, so both are taken off here; otherwise a later event would
  // reach a destroyed panel.
  m_touch.detach();
  if (m_pBackgroundListener != nullptr)
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pBackgroundListener);
}

CChatLayer* CChatLayer::findChatLayer() {
  // Looks only among the direct children of the running scene and creates nothing, so callers that
  // merely want to update an existing panel can use it and must expect null.
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return scene != nullptr ? dynamic_cast<CChatLayer*>(scene->getChildByTag(kTag)) : nullptr;
}

CChatLayer* CChatLayer::getChatLayer() {
  if (engine::Director::getInstance()->getRunningScene() == nullptr) return nullptr;
  // init puts a new panel on the scene under kTag, so the next call finds that one. The result is
  // still null when init fails.
  if (CChatLayer* panel = findChatLayer()) return panel;
  return create();
}

// The open state lives in the toggle's user int: 0 closed, 1 open. onActionFinish flips it after
// the slide, so during a slide this still reports the state from before it.
bool CChatLayer::isOpen() const { return m_pToggle != nullptr && userInt(m_pToggle) == 1; }

// ---- the frame ------------------------------------------------------------------------

bool CChatLayer::init() {
  engine::log("before CChatLayer::init");
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr || !engine::Layer::init()) return false;
  // The sheets come first because buildFrame creates its sprites and buttons by frame name.
  if (UIConfig* ui = UIConfig::getUIConfig()) m_sheets.take(ui->getPlist(kScreen, RESOLUTION), "CChatLayer");
  // The input boxes' cursor.
  m_sheets.take(ShareFunction::formatInt("ui/ty_button@%d.plist", RESOLUTION), "CChatLayer");
  if (!buildFrame()) return false;
  // The listener claims touches only while the panel is open (onTouchBegan)
  // and swallows only then: a closed panel covers nothing of the screen
  // below it.
  m_touch.attach(this, false);
  // Read flags are otherwise written only when the panel slides shut, so going to the background
  // with the panel open saves them too. The pointer is kept for the destructor.
  m_pBackgroundListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
      "app_background", [this](engine::EventCustom*) { saveReadFlags(); });
  setTag(kTag);
  setName("ChatLayer");
  // The panel attaches itself and the public group is selected last, when the buttons that
  // setLeftBtnStatus changes exist. The panel starts closed, so this only prepares what the first
  // opening shows.
  scene->addChild(this, kZOrder, kTag);
  setLeftBtnStatus(CHAT_PUBLIC, false, false);
  engine::log("after CChatLayer::init");
  return true;
}

bool CChatLayer::buildFrame() {
  // Background, ornament and toggle all stand at x 0 and half the screen height. The toggle's left
  // edge and the ornament's right edge meet there, so the closed panel shows the toggle at the
  // screen's edge, and sliding the whole layer right by the background's width opens it. A missing
  // placement key ends the build with false, and init then fails.
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float scale = screenScale(visible);
  const engine::Vec2 middle(0, visible.height / 2);
  UIConfig::Placement p;
  if (!place("chat_bg", p)) return false;
  engine::Scale9Sprite* bg = engine::Scale9Sprite::createWithSpriteFrameName("lt_bg.png", p.rect);
  // The empty sprite replaces a missing frame so that the tabs and lines still have a parent; the
  // insets are set once more below so that it gets them too.
  if (bg == nullptr) bg = engine::Scale9Sprite::create();
  bg->setCapInsets(p.rect);
  m_pBg = bg;
  m_pBg->setContentSize(p.size);
  m_pBg->setAnchorPoint(p.anchor);
  m_pBg->setPosition(middle);
  m_pBg->setScale(scale);
  m_pBg->setName("chat_bg");
  addChild(m_pBg);

  engine::Sprite* ornament = frameSprite("lt_zk_tb.png");
  ornament->setAnchorPoint(engine::Vec2(1, 0.5f));
  ornament->setPosition(middle);
  ornament->setScale(scale);
  addChild(ornament);

  m_pToggle = engine::ui::Button::create("lt_zk_out_btn.png", "lt_zk_in_btn.png", "lt_zk_in_btn.png",
                                         engine::ui::Widget::TextureResType::PLIST);
  m_pToggle->setName("chat_btn");
  m_pToggle->setAnchorPoint(engine::Vec2(0, 0.5f));
  m_pToggle->setPosition(middle);
  m_pToggle->setScale(scale);
  setUserInt(m_pToggle, 0);
  m_pToggle->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  addChild(m_pToggle);

  struct Group {
    const char* name;
    int tag;
    const char* key;
    const char* normal;
    const char* selected;
    int z;
    const char* line;
    int lineZ;
  };
  // One row for each tab on the left: widget name, group tag, placement key, the two pictures,
  // z-order, and the separator drawn at its top with its own z-order. The name must match a branch
  // in selectEvent, and the tag is what that branch hands on as the group.
  const Group groups[] = {
      {"public_chat_btn", CHAT_PUBLIC, "chat_public_chat_btn", "lt_sjlt_btn_n.png", "lt_sjlt_btn_s.png", 14,
       "chat_left_line_sp1", 23},
      {"legion_chat_btn", CHAT_LEGION, "chat_legion_chat_btn", "lt_jt_btn_n.png", "lt_jt_btn_s.png", 2,
       "chat_left_line_sp2", 24},
      {"battle_record_btn", CHAT_BATTLE_RECORD, "chat_battle_record_btn", "lt_zb_btn_n.png", "lt_zb_btn_s.png",
       3, "chat_left_line_sp3", 25},
      {"mail_btn", CHAT_MAIL, "chat_mail_btn", "lt_yj_btn_n.png", "lt_yj_btn_s.png", 4, "chat_left_line_sp4", 26},
  };
  static_assert(sizeof(groups) / sizeof(groups[0]) == sizeof(m_groupButtons) / sizeof(m_groupButtons[0]),
                "one kept button per group");
  for (size_t i = 0; i < sizeof(groups) / sizeof(groups[0]); ++i) {
    const Group& g = groups[i];
    engine::ui::Button* b = addGroupButton(g.name, g.tag, g.key, g.normal, g.selected, g.z);
    if (b == nullptr) return false;
    m_groupButtons[i] = GroupButton{g.tag, b};
    // The top right corner, reckoned as position plus content size. This holds for a button
    // anchored at its lower left and not scaled, so a change to the anchor in the placement key
    // moves the separators as well.
    const engine::Vec2 corner(b->getPosition().x + b->getContentSize().width,
                              b->getPosition().y + b->getContentSize().height);
    if (!addSeparator(g.line, true, corner, g.lineZ)) return false;
  }
  // The loop draws a line at the top of each tab; this fifth one closes the column at the bottom
  // of the mail tab. The lookup cannot fail here, since the loop has just stored a button for each
  // row of the table.
  engine::Node* mail = groupButton(CHAT_MAIL);
  if (!addSeparator("chat_left_line_sp5", true,
                    engine::Vec2(mail->getPosition().x + mail->getContentSize().width, mail->getPosition().y), 27))
    return false;

  m_pTopLeft = addTopButton("top_btn_l", "chat_top_left_btn", 5);
  if (m_pTopLeft == nullptr || !addSeparator("chat_top_line_sp1", false, m_pTopLeft->getPosition(), 20))
    return false;
  m_pTopRight = addTopButton("top_btn_r", "chat_top_right_btn", 6);
  if (m_pTopRight == nullptr || !addSeparator("chat_top_line_sp2", false, m_pTopRight->getPosition(), 21))
    return false;
  // Unlike the tabs, the top buttons are scaled, so the right end is taken from the bounding box,
  // which includes the scale, and not from the content size.
  const engine::Vec2 rightEnd(m_pTopRight->getPosition().x + m_pTopRight->getBoundingBox().size.width,
                              m_pTopRight->getPosition().y);
  return addSeparator("chat_top_line_sp3", false, rightEnd, 22);
}

engine::ui::Button* CChatLayer::groupButton(int tag) const {
  // Goes by the kept pointers and not by a search of the tree. The result is null for an unknown
  // tag and for a panel whose frame was not built, so callers test it.
  for (const GroupButton& g : m_groupButtons)
    if (g.button != nullptr && g.tag == tag) return g.button;
  return nullptr;
}

engine::ui::Button* CChatLayer::addGroupButton(const char* name, int tag, const char* key, const char* normal,
                                               const char* selected, int z) {
  UIConfig::Placement p;
  if (!place(key, p)) return nullptr;
  auto* button =
      engine::ui::Button::create(normal, selected, selected, engine::ui::Widget::TextureResType::PLIST);
  button->setName(name);
  button->setAnchorPoint(p.anchor);
  button->setPosition(p.offset);
  button->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  // The group tag becomes the node's tag, which selectEvent reads back to know the group.
  m_pBg->addChild(button, z, tag);
  return button;
}

bool CChatLayer::addSeparator(const char* key, bool left, const engine::Vec2& at, int z) {
  UIConfig::Placement p;
  if (!place(key, p)) return false;
  engine::Sprite* line = frameSprite("jtz_zklb1_bgk.png");
  const engine::Size picture = line->getContentSize();
  // One picture is stretched to the size in the key: a 4 by 2 picture with a key size of 400 by 2
  // gets the scales 100 and 1. A picture without a size is left alone, which avoids a division by
  // zero.
  if (picture.width > 0 && picture.height > 0) {
    line->setScaleX(p.size.width / picture.width);
    line->setScaleY(p.size.height / picture.height);
  }
  line->setAnchorPoint(p.anchor);
  // A line beside the tabs is the same horizontal picture turned by 90 degrees, so the key's width
  // is its length on screen, and only offset.x counts, subtracted. A line at the top bar stays
  // horizontal and uses only offset.y, added.
  if (left) {
    line->setRotation(90);
    line->setPosition(engine::Vec2(at.x - p.offset.x, at.y));
  } else {
    line->setPosition(engine::Vec2(at.x, at.y + p.offset.y));
  }
  m_pBg->addChild(line, z);
  return true;
}

engine::ui::Button* CChatLayer::addTopButton(const char* name, const char* key, int z) {
  UIConfig::Placement p;
  if (!place(key, p)) return nullptr;
  auto* button = engine::ui::Button::create("tyan_top_btn_n.png", "tyan_top_btn_s.png", "tyan_top_btn_s.png",
                                            engine::ui::Widget::TextureResType::PLIST);
  button->setName(name);
  button->setAnchorPoint(p.anchor);
  button->setPosition(p.offset);
  // The key's size carries the scale of these two buttons.
  button->setScale(p.size.width);
  button->setTitleFontName(kFont);
  button->setTitleFontSize(uiScaled(36));
  button->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  m_pBg->addChild(button, z);
  return button;
}

// ---- buttons -------------------------------------------------------------------------------

void CChatLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* widget = dynamic_cast<engine::ui::Widget*>(sender);
  if (widget == nullptr) return;
  const std::string& name = widget->getName();
  if (name == "chat_btn") {
    // The toggle stays disabled until onActionFinish enables it again, so a second tap cannot
    // start another slide while one is running.
    m_pToggle->setEnabled(false);
    if (userInt(m_pToggle) == 1) {
      moveToLeft();
    } else {
      moveToRight();
    }
  } else if (name == "public_chat_btn" || name == "legion_chat_btn" || name == "battle_record_btn" ||
             name == "mail_btn") {
    setLeftBtnStatus(static_cast<CHAT_TYPE_TAG>(widget->getTag()), false, false);
  } else if (name == "top_btn_l") {
    // The top buttons keep the group and only pick its left or right list, hence the current group
    // with top set to true.
    setLeftBtnStatus(static_cast<CHAT_TYPE_TAG>(m_nCurGroup), true, true);
  } else if (name == "top_btn_r") {
    setLeftBtnStatus(static_cast<CHAT_TYPE_TAG>(m_nCurGroup), true, false);
  } else if (name == "public_chat_send_btn") {
    sendPublic(asButton(widget));
  } else if (name == "legion_chat_send_btn") {
    sendLegion(asButton(widget));
  } else if (name == "play_back_btn") {
    // The row buttons carry their ids themselves: the tag holds the first one and the user int the
    // second where two are needed. Code that builds a row must set both before its button can be
    // tapped.
    battlePlayBack(widget->getTag(), userInt(widget));
  } else if (name == "supprot_btn") {
    openSupport(widget);
  } else if (name == "revenge_btn") {
    // Kept in a member because startRevenge may run only after the player has answered the shield
    // question.
    m_nRevengeId = widget->getTag();
    CBaseLayer* base = CBaseLayer::getBaseLayer();
    // Attacking ends the player's own shield: asked first while it runs.
    if (base != nullptr && base->getSheildCD() > 0) {
      if (CTipsLayer* tip = CTipsLayer::create()) {
        tip->setTitle(CMsgTxt::getMsgTxt(59));
        tip->setDesc(CMsgTxt::getMsgTxt(58));
        tip->setTwoBtnType();
        // The held reference keeps the panel alive while the question is open. Being alive is not
        // enough, though: without a parent it has left the scene, and the answer is then dropped.
        auto self = engine::hold(this);
        tip->setCallFunc([this, self] {
          if (getParent() != nullptr) startRevenge();
        });
      }
    } else {
      startRevenge();
    }
  } else if (name == "get_reward_btn") {
    CCommonHandleMsg::getInstance()->sendRecvMailItem(widget->getTag());
  } else if (name == "argee_btn" || name == "refuse_btn") {
    CCommonHandleMsg::getInstance()->sendLegionJoinReply(widget->getTag(), name == "argee_btn" ? 1 : 0);
  } else if (name == "show_legion_info_btn") {
    CCommonHandleMsg::getInstance()->sendGetLegionInfo(userInt(widget));
  } else if (name == "invite_argee_btn" || name == "invite_refuse_btn") {
    CCommonHandleMsg::getInstance()->sendInviteReply(widget->getTag(), userInt(widget),
                                                     name == "invite_argee_btn" ? 1 : 0);
  }
}

void CChatLayer::startRevenge() {
  IPublicData::m_nBattleType = BATTLE_REVENGE;
  // The report is looked up by the id stored when the button was pressed, and its attacker becomes
  // the target. If the base layer shows its troops warning, the request is not sent from here.
  const msg::battle_report_info record = IPublicData::getBattleReportInfo(m_nRevengeId, 0);
  const int attacker = record.info().atk_user().uid();
  // The troops-low warning's go-on button sends the same request later.
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  if (base != nullptr && base->IsShowSoldierNoEnoughTip("ChatLayer", false, attacker, 0, nullptr)) return;
  CCommonHandleMsg::getInstance()->sendPickEnemy(attacker, true);
}

void CChatLayer::openSupport(engine::ui::Widget* button) {
  // A second tap while the pop-up is open opens no second one.
  if (ShareFunction::getLayerByTag(LAYER_TAG_LEGION_SUPPORT) != nullptr) return;
  const msg::msg_info request = IPublicData::getMsgById(false, button->getTag());
  // A message that is not found comes back as a default one, whose id is 0, so there is nothing to
  // open a pop-up for.
  if (request.id() == 0) {
    engine::log("CChatLayer: no support request %d", button->getTag());
    return;
  }
  CLegionSupportLayer* support = CLegionSupportLayer::create();
  if (support == nullptr) return;
  support->initData(request.id(), request.num_cur(), request.num_max());
  const engine::Vec2 at = button->getParent() != nullptr
                              ? button->getParent()->convertToWorldSpace(button->getPosition())
                              : button->getPosition();
  // The pop-up goes to the side with more room. With a visible height of 640 the middle is 320: a
  // button at y 500 places it at 490 with (0, 1), one at y 100 places it at 110 with (0, 0).
  const float middle = engine::Director::getInstance()->getVisibleSize().height / 2;
  if (at.y >= middle) {
    support->setPos(engine::Vec2(at.x, at.y - 10), engine::Vec2(0, 1));
  } else {
    support->setPos(engine::Vec2(at.x, at.y + 10), engine::Vec2(0, 0));
  }
}

namespace {

// Whether a touch that ended at `worldEnd` ended on the child `name` of
// `item` (its bounding box, in the item's space).
bool endsOn(engine::Node* item, const engine::Vec2& worldEnd, const char* name) {
  engine::Node* child = item->getChildByName(name);
  return child != nullptr && child->getBoundingBox().containsPoint(item->convertToNodeSpace(worldEnd));
}

}  // namespace

void CChatLayer::selectItemEvent(engine::Ref* sender, engine::ui::ListView::EventType type) {
  if (type != engine::ui::ListView::EventType::ON_SELECTED_ITEM_END) return;
  auto* list = dynamic_cast<engine::ui::ListView*>(sender);
  // The index only makes sense for the list on screen, so an event from another list, for example
  // one just switched away from, is ignored.
  if (list == nullptr || list != getViewListByTag(static_cast<CHAT_TYPE_TAG>(m_nShowList))) return;
  const auto index = static_cast<int>(list->getCurSelectedIndex());
  engine::ui::Widget* item = list->getItem(index);
  if (item == nullptr) return;
  // The item saw the touch end on its way to the list (the list's own
  // record of it is set after this callback).
  const engine::Vec2 end = item->getTouchEndPosition();
  switch (m_nShowList) {
    case CHAT_PUBLIC_CHAT: {
      auto* record = dynamic_cast<PublicMsgRecord*>(item->getUserObject());
      // Public lines carry their own record as the user object, while legion lines are looked up
      // by the id in the item's tag.
      if (record != nullptr) openPopMenu(item, 1, record->info.uid, record->info.legion_id);
      break;
    }
    case CHAT_LEGION_CHAT: {
      // A row's own buttons act by themselves.
      if (endsOn(item, end, "supprot_btn") || endsOn(item, end, "argee_btn") || endsOn(item, end, "refuse_btn"))
        return;
      const msg::msg_info line = IPublicData::getMsgById(false, item->getTag());
      openPopMenu(item, 2, line.uid(), line.legion_id());
      break;
    }
    case CHAT_MAIL_LIST:
    case CHAT_LEGION_NOTICE: {
      if (endsOn(item, end, "get_reward_btn")) return;
      // Read before anything changes, because the folding of the previous item and of this one
      // rewrites the state. Marking as read comes with the first tap and is not undone by folding.
      const bool unfolded = userInt(item) == 1;
      markMailRead(item->getTag());
      // Each list remembers its last tapped item, also once it folds again.
      int& remembered = m_nShowList == CHAT_MAIL_LIST ? m_nMailOpenIndex : m_nNoticeOpenIndex;
      const int old = remembered;
      remembered = index;
      // With item 2 unfolded, a tap on item 4 folds 2 and unfolds 4. A second tap on 4 finds old
      // equal to index, skips this block and folds 4 below, while 4 stays remembered. The list may
      // have become shorter since, hence the null test.
      if (old != -1 && old != index) {
        // Only an unfolded one folds: items entered since may have moved a
        // never opened mail to that index, whose unread look must stay.
        engine::ui::Widget* previous = list->getItem(old);
        if (previous != nullptr && userInt(previous) == 1) updateEmailLayout(previous, false);
      }
      updateEmailLayout(item, !unfolded);
      // Folding changes item heights, so the list is laid out again before it scrolls. The tapped
      // item's share of the count gives the position: index 3 of 12 items jumps to 25 percent.
      list->refreshView();
      if (index == 0) {
        list->jumpToTop();
      } else {
        list->jumpToPercentVertical(static_cast<float>(index) / static_cast<float>(list->getItems().size()) * 100.f);
      }
      break;
    }
    default:
      break;
  }
}

void CChatLayer::openPopMenu(engine::ui::Widget* item, int mode, int uid, int legionId) {
  // A line without a sender and the player's own line have no menu.
  if (uid == 0 || uid == IPublicData::m_nUID) return;
  // A menu still open (or closing on this very touch) answers it: a tap on
  // one of its entries also ends on the line below.
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr || scene->getChildByName("CChatPopMenuLayer") != nullptr) return;
  const engine::Size size = item->getContentSize();
  const engine::Vec2 at = item->getParent() != nullptr ? item->getParent()->convertToWorldSpace(item->getPosition())
                                                       : item->getPosition();
  // Shifts the menu by 0 to 9 units to the right, so repeated taps on one line do not open it at
  // exactly the same spot.
  const int jitter = std::rand() % 10;
  CChatPopMenuLayer::createWithMsgId(
      mode, uid, legionId, engine::Vec2(at.x + size.width / 2 + static_cast<float>(jitter), at.y - size.height / 2));
}

void CChatLayer::updateEmailLayout(engine::ui::Widget* item, bool unfold) {
  // A null item or one without both labels is left as it is. The casts double as the test, so
  // nothing has been changed when this returns.
  auto* layout = dynamic_cast<engine::ui::Layout*>(item);
  auto* title = item != nullptr ? dynamic_cast<engine::Label*>(item->getChildByName("title")) : nullptr;
  auto* contents = item != nullptr ? dynamic_cast<engine::Label*>(item->getChildByName("contents")) : nullptr;
  if (layout == nullptr || title == nullptr || contents == nullptr) return;
  layout->setBackGroundImage("lt_yj_yd_bg.png", engine::ui::Widget::TextureResType::PLIST);
  UIConfig::Placement frame, head, body;
  if (!place(unfold ? "chat_mail_item_unfold_layout" : "chat_mail_item_layout", frame)) return;
  layout->setBackGroundImageCapInsets(frame.rect);
  layout->setContentSize(frame.size);
  // This is the fold state that selectItemEvent reads on the next tap, so it has to change
  // together with the frame size.
  setUserInt(item, unfold ? 1 : 0);
  const float height = frame.size.height;
  if (!place(unfold ? "chat_mail_unfold_title_lab" : "chat_mail_title_lab", head)) return;
  if (unfold) {
    // Unfolded offsets count down from the top edge: at a height of 300 an offset of 40 puts the
    // title at 260. Folded offsets are used as they stand, from the bottom.
    title->setPosition(engine::Vec2(head.offset.x, height - head.offset.y));
    title->setLocalZOrder(3);
  } else {
    title->setPosition(head.offset);
  }
  if (!place(unfold ? "chat_mail_unfold_contents_lab" : "chat_mail_contents_lab", body)) return;
  contents->setAnchorPoint(body.anchor);
  contents->setPosition(unfold ? engine::Vec2(body.offset.x, height - body.offset.y) : body.offset);
  contents->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  contents->setDimensions(body.size.width, body.size.height);
}

// ---- tabs -------------------------------------------------------------------------------------

void CChatLayer::setLeftBtnStatus(CHAT_TYPE_TAG tag, bool top, bool left) {
  // With top set, only the list inside the group changes and the tabs on the left stay as they
  // are. Otherwise the chosen tab is lit and disabled, and setTopBtnStatus shows the list that
  // group had last.
  if (top) {
    setTopBtnStatus(tag, true, left);
    return;
  }
  if (engine::ui::Button* chosen = groupButton(tag)) {
    chosen->setBrightStyle(engine::ui::Widget::BrightStyle::HIGHLIGHT);
    chosen->setEnabled(false);
  }
  // m_nCurGroup still names the old group here, since setTopBtnStatus updates it only at its end;
  // calling that first would leave the old tab lit. A value of 0 means no group was chosen yet,
  // and choosing the same group again must not enable its tab.
  if (m_nCurGroup != 0 && m_nCurGroup != tag) {
    if (engine::ui::Button* previous = groupButton(m_nCurGroup)) {
      previous->setBrightStyle(engine::ui::Widget::BrightStyle::NORMAL);
      previous->setEnabled(true);
    }
  }
  setTopBtnStatus(tag, false, false);
}

void CChatLayer::resetBtnStatus(engine::ui::Button* button) {
  if (button == nullptr) return;
  button->setVisible(true);
  button->setBright(true);
  button->setEnabled(true);
  button->setTouchEnabled(true);
}

void CChatLayer::setBtnDisable(engine::ui::Button* button) {
  if (button == nullptr) return;
  // Takes back what resetBtnStatus sets except the visibility, which setTopBtnStatus handles
  // itself when a group has one list only.
  button->setBright(false);
  button->setEnabled(false);
  button->setTouchEnabled(false);
}

void CChatLayer::setTopBtnStatus(CHAT_TYPE_TAG group, bool top, bool left) {
  // Both buttons start from a known state because the group before may have hidden or disabled
  // them. Removing their children also takes away the red marks of that group.
  resetBtnStatus(m_pTopLeft);
  resetBtnStatus(m_pTopRight);
  m_pTopLeft->removeAllChildren();
  m_pTopRight->removeAllChildren();
  const int previous = m_nShowList;
  if (top) {
    // Each group remembers its last list, so coming back to the legion tab after reading its
    // notices shows the notices again. Mail has a single list and nothing to remember.
    if (group == CHAT_PUBLIC) m_nPublicList = left ? CHAT_PUBLIC_CHAT : CHAT_SYSTEM_MSG;
    if (group == CHAT_LEGION) m_nLegionList = left ? CHAT_LEGION_CHAT : CHAT_LEGION_NOTICE;
    if (group == CHAT_BATTLE_RECORD) m_nRecordList = left ? CHAT_DEFENSE_RECORD : CHAT_ATTACK_RECORD;
  }
  int leftTitle = 0, rightTitle = 0, leftList = 0, list = CHAT_MAIL_LIST;
  switch (group) {
    case CHAT_PUBLIC:
      leftTitle = 330, rightTitle = 336, leftList = CHAT_PUBLIC_CHAT, list = m_nPublicList;
      break;
    case CHAT_LEGION:
      leftTitle = 331, rightTitle = 332, leftList = CHAT_LEGION_CHAT, list = m_nLegionList;
      break;
    case CHAT_BATTLE_RECORD:
      leftTitle = 333, rightTitle = 334, leftList = CHAT_DEFENSE_RECORD, list = m_nRecordList;
      break;
    default:
      leftTitle = 335, leftList = CHAT_MAIL_LIST, list = CHAT_MAIL_LIST;
      break;
  }
  m_pTopLeft->setTitleText(CMsgTxt::getMsgTxt(leftTitle));
  m_pTopRight->setTitleText(rightTitle != 0 ? CMsgTxt::getMsgTxt(rightTitle) : std::string());
  // The list decides which button is lit: in the legion group, CHAT_LEGION_NOTICE differs from
  // leftList, so the right button is selected. The selected one is disabled, since a tap on it
  // would only show the same list again.
  engine::ui::Button* selected = list == leftList ? m_pTopLeft : m_pTopRight;
  selected->setBrightStyle(engine::ui::Widget::BrightStyle::HIGHLIGHT);
  selected->setEnabled(false);
  engine::ui::Button* other = selected == m_pTopLeft ? m_pTopRight : m_pTopLeft;
  other->setBrightStyle(engine::ui::Widget::BrightStyle::NORMAL);
  if (rightTitle == 0) {
    m_pTopRight->setVisible(false);
    setBtnDisable(m_pTopRight);
  }
  // Set before showLayer, which gets the old list as its second argument. The mark functions below
  // read m_nShowList and m_nCurGroup, so both have to be current by then.
  m_nShowList = list;
  showLayer(static_cast<CHAT_TYPE_TAG>(list), static_cast<CHAT_TYPE_TAG>(previous));
  m_nCurGroup = group;
  // The list now on screen counts as seen. The legion group is refreshed even without a change,
  // because the mark for its other list went with the children removed above.
  if (changeRedRemind(list, false) || group == CHAT_LEGION) changeRedRemindTip();
}

// ---- red marks ----------------------------------------------------------------------------

bool CChatLayer::changeRedRemind(int tag, bool on) {
  // The tag has two meanings. When a mark is switched on it is one of 4, 5, 7 and 10; when it is
  // switched off it is a list tag. Both sets map to the same bits 0 to 3, and other tags change
  // nothing and return false.
  int bit = -1;
  if (on) {
    bit = tag == 4 ? 0 : tag == 5 ? 1 : tag == 7 ? 2 : tag == 10 ? 3 : -1;
  } else {
    bit = tag == CHAT_LEGION_CHAT     ? 0
          : tag == CHAT_LEGION_NOTICE ? 1
          : tag == CHAT_DEFENSE_RECORD ? 2
          : tag == CHAT_MAIL_LIST     ? 3
                                      : -1;
  }
  if (bit < 0) return false;
  // The result tells whether the mask really changed, so callers can skip a redraw. From 5 (bits 0
  // and 2), tag 10 switched on gives 13 and true; the same call again gives false.
  const int before = m_nRedRemind;
  if (on) {
    m_nRedRemind |= 1 << bit;
  } else {
    m_nRedRemind &= ~(1 << bit);
  }
  return before != m_nRedRemind;
}

namespace {

engine::Node* addMark(engine::Node* on, const engine::Vec2& anchor, const engine::Vec2& at, int z = 0) {
  engine::Sprite* mark = frameSprite(kMarkPicture);
  mark->setName(kMarkName);
  mark->setAnchorPoint(anchor);
  mark->setPosition(at);
  on->addChild(mark, z);
  return mark;
}

}  // namespace

void CChatLayer::markTopButton(engine::ui::Button* button, bool show) {
  engine::Node* mark = button->getChildByName(kMarkName);
  if (!show) {
    if (mark != nullptr) mark->removeFromParent();
    return;
  }
  // An existing mark is left alone, so repeated refreshes do not pile up sprites.
  if (mark == nullptr) {
    const engine::Size s = button->getContentSize();
    addMark(button, engine::Vec2(1, 1), engine::Vec2(s.width, s.height));
  }
}

void CChatLayer::changeRedRemindTip() {
  // count is the number of marks standing on the tabs, while news says that some bit is set even
  // if its mark is held back because its list is on screen. The mark on the toggle is worked out
  // from both.
  int count = 0;
  bool news = false;
  // One group button, one bit: `hidden` is the list on screen, whose news
  // the player sees. Returns whether the mark stands after the step.
  auto step = [&](engine::Node* button, int bit, int hidden, bool keep) {
    engine::Node* mark = button->getChildByName(kMarkName);
    if (getRedRemid(bit)) {
      news = true;
      if (mark != nullptr) {
        ++count;
        return true;
      }
      if (m_nShowList != hidden) {
        const engine::Size s = button->getContentSize();
        addMark(button, engine::Vec2(0, 1), engine::Vec2(0, s.height));
        ++count;
        return true;
      }
      return false;
    }
    if (mark != nullptr && !keep) {
      mark->removeFromParent();
      // Bit 2 belongs to the battle records. Taking its mark away stores the current wall time as
      // offline_time.
      if (bit == 2)
        engine::UserDefault::getInstance()->setIntegerForKey(
            "offline_time", static_cast<int>(engine::Clock::wallSeconds()));
    }
    return keep && mark != nullptr;
  };
  engine::Node* legion = groupButton(CHAT_LEGION);
  engine::Node* record = groupButton(CHAT_BATTLE_RECORD);
  engine::Node* mail = groupButton(CHAT_MAIL);
  // The frame either stands whole or the panel was never built.
  if (legion == nullptr || record == nullptr || mail == nullptr) return;
  // Both legion bits share one mark, which counts once. With both set and the mark standing, the
  // step counts it and returns true, so the block for bit 1 leaves the count as it is.
  const bool kept = step(legion, 0, CHAT_LEGION_CHAT, false);
  // The second bit of the legion button shares its one mark with the first.
  if (getRedRemid(1)) {
    news = true;
    engine::Node* mark = legion->getChildByName(kMarkName);
    if (mark != nullptr) {
      if (!kept) ++count;
    } else if (m_nShowList != CHAT_LEGION_NOTICE) {
      addMark(legion, engine::Vec2(0, 1), engine::Vec2(0, legion->getContentSize().height));
      ++count;
    }
  } else if (!kept) {
    // Neither bit calls for the mark any more.
    if (engine::Node* mark = legion->getChildByName(kMarkName)) mark->removeFromParent();
  }
  step(record, 2, CHAT_DEFENSE_RECORD, false);
  step(mail, 3, CHAT_MAIL_LIST, false);

  // A closed panel shows no list at all, so news held back for the selected list must still light
  // the toggle.
  if (!isOpen() && news && count == 0) count = 1;
  engine::Node* summary = m_pToggle->getChildByName(kMarkName);
  if (count == 0) {
    if (summary != nullptr) summary->removeFromParent();
  } else if (summary == nullptr) {
    UIConfig::Placement p;
    if (!place("chat_red_remind_sp", p)) return;
    addMark(m_pToggle, p.anchor, p.offset, 3);
  }
  switch (m_nCurGroup) {
    case CHAT_BATTLE_RECORD:
      // Inside the open group the mark goes on the button of the list that is not on screen. The
      // attack records have no bit, so in the record group the right button never gets one.
      markTopButton(m_pTopRight, false);
      markTopButton(m_pTopLeft, m_nShowList == CHAT_ATTACK_RECORD && getRedRemid(2));
      break;
    case CHAT_LEGION:
      if (m_nShowList == CHAT_LEGION_CHAT) {
        markTopButton(m_pTopRight, getRedRemid(1));
      } else {
        markTopButton(m_pTopLeft, getRedRemid(0));
      }
      break;
    case CHAT_MAIL:
      markTopButton(m_pTopLeft, false);
      markTopButton(m_pTopRight, false);
      break;
    default:
      break;
  }
}

// ---- sliding and touches -----------------------------------------------------------------------

void CChatLayer::moveToRight() {
  // Opening starts on the public group, whichever one was shown at the last closing.
  setLeftBtnStatus(CHAT_PUBLIC, false, false);
  m_bMoving = true;
  // The bounding box includes the scale: a background 800 wide at scale 0.8 moves the layer to x
  // 640, exactly its visible width.
  const float width = m_pBg->getBoundingBox().size.width;
  auto self = engine::hold(this);
  // The callback runs after the move, and the held reference keeps the panel alive until then even
  // if it is removed from the scene meanwhile. Opening and closing share onActionFinish, which
  // tells them apart by the state stored on the toggle.
  runAction(engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2(width, getPosition().y)),
                                     engine::CallFunc::create([this, self] { onActionFinish(m_pToggle); })));
}

void CChatLayer::moveToLeft() {
  m_bMoving = true;
  auto self = engine::hold(this);
  // The target is the fixed position 0 and not a step back by the width, so the panel ends at its
  // closed place wherever it started.
  runAction(engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2(0, getPosition().y)),
                                     engine::CallFunc::create([this, self] { onActionFinish(m_pToggle); })));
}

void CChatLayer::markMailRead(int id) {
  CReadEmailConfig* flags = CReadEmailConfig::getInstance();
  // A mail already recorded changes nothing, so reopening old mails causes no write. A new one is
  // only added in memory here; saveReadFlags writes the whole set later.
  if (flags == nullptr || flags->findMailData(id)) return;
  flags->addMailData(id);
  m_bMailReadChanged = true;
}

void CChatLayer::saveReadFlags() {
  if (!m_bMailReadChanged) return;
  CReadEmailConfig* flags = CReadEmailConfig::getInstance();
  // A failed save keeps the mark, so the next close tries again.
  if (flags != nullptr && flags->saveData()) m_bMailReadChanged = false;
}

void CChatLayer::onActionFinish(engine::Node* toggle) {
  if (toggle == nullptr) return;
  // Still the state from before the slide: 1 means the panel has just closed, 0 that it has just
  // opened.
  const int wasOpen = userInt(toggle);
  if (wasOpen == 1) {
    saveReadFlags();
  } else {
    // A legion list can be on screen here, for instance when its tab was tapped during the slide.
    // The node's user int tells what stands there: 1 the real list, 0 the notice about having no
    // legion. Whichever does not fit m_nLegion is replaced.
    if (m_nShowList == CHAT_LEGION_CHAT || m_nShowList == CHAT_LEGION_NOTICE) {
      const auto list = static_cast<CHAT_TYPE_TAG>(m_nShowList);
      engine::Node* node = listNode(list);
      if (IPublicData::m_nLegion < 1) {
        if (node == nullptr || userInt(node) == 1) showLegionNotExistTip(list);
      } else if (node == nullptr || userInt(node) == 0) {
        replaceTipWithList(list);
      }
    }
    changeRedRemind(m_nShowList, false);
  }
  // The flip comes before the calls below that depend on it: changeRedRemindTip asks isOpen. The
  // listener begins to swallow touches with the panel open and stops with it closed.
  setUserInt(toggle, 1 - wasOpen);
  if (m_touch.single != nullptr) m_touch.single->setSwallowTouches(wasOpen == 0);
  if (auto* button = asButton(toggle)) {
    button->setEnabled(true);
    button->setBrightStyle(engine::ui::Widget::BrightStyle::NORMAL);
  }
  m_bMoving = false;
  changeRedRemindTip();
}

bool CChatLayer::onTouchBegan(engine::Touch*, engine::Event*) {
  if (!isOpen() || !isVisible()) return false;
  // The listener is called even when a parent is hidden, so the whole chain is checked; an open
  // panel below a hidden node must not take touches from what is visible.
  for (engine::Node* n = getParent(); n != nullptr; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

void CChatLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  // A touch that ends during a slide is ignored, as the panel is already on its way.
  if (m_bMoving || touch == nullptr) return;
  // The background and the toggle are direct children, so their boxes are in this layer's space
  // and the touch is converted to match. A touch outside both closes the panel, with the toggle
  // locked as on a tap.
  const engine::Vec2 at = convertToNodeSpace(touch->getLocation());
  if (m_pBg->getBoundingBox().containsPoint(at) || m_pToggle->getBoundingBox().containsPoint(at)) return;
  m_pToggle->setEnabled(false);
  moveToLeft();
}

// ---- sending --------------------------------------------------------------------------------

std::string CChatLayer::getInputTextString(CHAT_TYPE_TAG tag) const {
  // The box is reached by names, list node to input_bg to input_text. A list not built yet or
  // showing a notice in its place may lack it, and the text then reads as empty, which the send
  // methods do not send.
  engine::Node* node = listNode(tag);
  engine::Node* box = node != nullptr ? node->getChildByName("input_bg") : nullptr;
  auto* input = box != nullptr ? dynamic_cast<CInputText*>(box->getChildByName("input_text")) : nullptr;
  return input != nullptr ? input->getString() : std::string();
}

void CChatLayer::clearInputText(CHAT_TYPE_TAG tag) {
  engine::Node* node = listNode(tag);
  engine::Node* box = node != nullptr ? node->getChildByName("input_bg") : nullptr;
  if (auto* input = box != nullptr ? dynamic_cast<CInputText*>(box->getChildByName("input_text")) : nullptr)
    input->setString("");
}

void CChatLayer::setInputTextVisable(CHAT_TYPE_TAG tag, bool visible) {
  engine::Node* node = listNode(tag);
  engine::Node* box = node != nullptr ? node->getChildByName("input_bg") : nullptr;
  if (engine::Node* input = box != nullptr ? box->getChildByName("input_text") : nullptr)
    input->setVisible(visible);
}

int CChatLayer::commandNumber(const std::string& text, size_t wordLength) {
  // Skips the word and one separator, then reads like atoi. With a word of 4 characters, "word
  // -15" is read from position 5 and gives -15, "word 12x" gives 12, and "word" alone gives 0.
  const size_t start = wordLength + 1;
  if (text.size() <= start) return 0;
  size_t i = start;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // The index moves past the sign whichever it is, while the flag is set only for a minus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Past the int range the number only saturates; stop before the wide
    // value itself could overflow.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  // The loop keeps one value beyond INT_MAX, 2147483648, because its negative is still a valid
  // int.
  return saturate::toInt(negative ? -value : value);
}

bool CChatLayer::passGuard(engine::ui::Button* button) {
  const int64_t now = monotonicSeconds();
  // The time of the last accepted tap is stored in the button's user data as a number, not as a
  // pointer to anything. Each send button therefore has its own waiting time, and null means it
  // was never used.
  const auto last = static_cast<int64_t>(reinterpret_cast<std::intptr_t>(button->getUserData()));
  // A tap accepted at second 100 blocks those up to 102, and 103 passes. A refused tap does not
  // move the stored time, so tapping on does not prolong the wait.
  if (last != 0 && now - last <= 2) {
    CPromptMsg::createMsg(kSendPrompt);
    return false;
  }
  button->setUserData(reinterpret_cast<void*>(static_cast<std::intptr_t>(now)));
  return true;
}

void CChatLayer::sendPublic(engine::ui::Button* button) {
  if (button == nullptr) return;
  // Level 26 is the first that may write here. Lower levels get a dialog whose button opens the
  // level selection, and the waiting time is not touched.
  if (IPublicData::m_nLv <= 25) {
    if (CTipsLayer* tip = CTipsLayer::create()) {
      tip->setTitle(CMsgTxt::getMsgTxt(773));
      tip->setDesc(CMsgTxt::getMsgTxt(199));
      tip->setTwoBtnType();
      tip->setCallFunc([] { PVELevelSelectLayer::create(); });
    }
    return;
  }
  if (!passGuard(button)) return;
  const std::string text = getInputTextString(CHAT_PUBLIC_CHAT);
  if (text.empty()) return;
  CCommonHandleMsg* sender = CCommonHandleMsg::getInstance();
  for (const CommandWord& c : kCommandWords) {
    const std::string word = c.word;
    if (text.find(word) == std::string::npos) continue;
    // From here on the line is not sent as chat: each case either sends its own request and clears
    // the box, or returns on a level out of range with the text still in the box.
    const int n = commandNumber(text, word.size());
    switch (c.kind) {
      case 6:
        IPublicData::m_nBattleType = 2;
        sender->sendGmPVPByPuid(n);
        break;
      case 7:
        // Only a level above the current one and up to the highest in the table goes through; the
        // VIP case follows the same rule.
        if (n <= IPublicData::m_nLv || n > CLevelupExpXml::getMaxLv()) return;
        sender->sendGMChangeLv(1, n);
        break;
      case 8:
        if (n <= IPublicData::m_nVipLv || n > CVipInfoData::getMaxLv()) return;
        sender->sendGMChangeLv(2, n);
        break;
      default:
        sender->sendGMAddResource(c.kind, n);
        break;
    }
    clearInputText(CHAT_PUBLIC_CHAT);
    return;
  }
  sender->sendMsg(1, text);
  clearInputText(CHAT_PUBLIC_CHAT);
}

void CChatLayer::sendLegion(engine::ui::Button* button) {
  if (button == nullptr || !passGuard(button)) return;
  const std::string text = getInputTextString(CHAT_LEGION_CHAT);
  if (text.empty()) return;
  // The limit counts bytes of the UTF-8 text, not characters.
  if (text.size() >= 51) {
    // Sixteen three-byte characters are 48 bytes and pass, seventeen are 51 and are refused. The
    // text stays in the box so that it can be shortened.
    CPromptMsg::createMsg(790);
    return;
  }
  CCommonHandleMsg::getInstance()->sendMsg(2, text);
  clearInputText(CHAT_LEGION_CHAT);
}

// ---- replays ------------------------------------------------------------------------------------

void CChatLayer::battlePlayBack(int reportId, int list) {
  msg::battle_report_info report = IPublicData::getBattleReportInfo(reportId, list);
  // A report that is not found has no player on either side. One known side is enough to go on.
  if (report.info().atk_user().uid() <= 0 && report.info().def_user().uid() <= 0) return;
  // A copy, since the playback starts only when the transition calls back and the stored reports
  // may have changed by then.
  m_playback_info = report;
  // Hidden only once the replay is under way: a record without a player
  // leaves the panel as it was.
  setVisible(false);
  // The panel outlives the transition unless the session restarts; then the
  // playback is dropped with it.
  auto self = engine::hold(this);
  CTransitionLayer::createWithCallback([this, self] {
    if (getParent() != nullptr) startPlayback();
  });
}

void CChatLayer::startPlayback() {
  // Fetched again because time has passed since the tap. The base layer leaves the scene before
  // the replay is created and added in its place.
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  if (CBattleReplayLayer* replay = CBattleReplayLayer::createLayer(m_playback_info)) {
    scene->addChild(replay, CBattleReplayLayer::kZOrder, CBattleReplayLayer::kTag);
  }
}
