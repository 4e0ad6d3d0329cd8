/*
 * Drives a modal screen that starts empty and is built when the package list it asked for arrives.
 * createLayer() sets the header, the track and the switch button on a frame laid out in design
 * coordinates, and adds the view that m_eType selects. A later level push redraws the header from
 * IPublicData through the same helpers, which find the existing nodes by name. In the privilege
 * view, drags and arrow buttons both leave their direction in m_nPageTurn, and adjustPage() turns
 * the page and brings the thumb and arrows into line.
 */
#include "progression/VIPLayer.h"

#include <algorithm>

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

constexpr char kFont[] = "Microsoft YaHei";
using TexType = engine::ui::Widget::TextureResType;

// Fills anchor and offset for one placement key of the "vip" screen. On false the callers stop
// placing, so the two values are not to be used then.
bool vipInfo(const char* key, engine::Vec2& anchor, engine::Vec2& offset) {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr && ui->getUIInfo("vip", RESOLUTION, key, anchor, offset);
}

// The level-up figures: experience shown and needed for the next level, and
// whether the player holds the highest level.
struct Figures {
  int shown = 0;
  int need = 0;
  int next = 0;
  bool top = false;
  // A level without a level-up experience counts as reached: a full bar.
  int percent() const {
    if (need <= 0) return 100;
    // The cast keeps the fraction that integer division would drop: 150 of 600 gives 25.
    // Experience beyond the need, such as 700 of 600, is held at 100, and a negative amount at 0.
    return std::clamp(saturate::truncToInt(static_cast<float>(shown) / need * 100), 0, 100);
  }
};

Figures levelFigures() {
  Figures f;
  CVipInfoData* table = CVipInfoData::getVipInfoData();
  f.next = saturate::add(IPublicData::m_nVipLv, 1);
  f.shown = IPublicData::m_nVipExp;
  // With a highest level of 10, a player at 10 has next = 11 and lands here. Both figures then
  // take the last level's requirement, so the label reads like 600/600 and the bar is full,
  // whatever experience the player holds.
  if (f.next > CVipInfoData::getMaxLv()) {
    f.top = true;
    f.need = f.shown = table ? table->getValueByKey(CVipInfoData::getMaxLv(), "Flevelup_exp") : 0;
  } else {
    f.need = table ? table->getValueByKey(f.next, "Flevelup_exp") : 0;
  }
  return f;
}

engine::Label* label(const std::string& text, const engine::Vec2& anchor, const engine::Vec2& at) {
  engine::Label* l = engine::Label::createWithSystemFont(text, kFont, 36 * uiScale());
  l->setAnchorPoint(anchor);
  l->setPosition(at);
  return l;
}

void threePictures(engine::ui::Button* button, const char* picture) {
  button->loadTextures(picture, picture, picture, TexType::PLIST);
}

}  // namespace

VIPLayer* VIPLayer::createWithType(VIP_TYPE type) {
  return ScreenOpener::addToRunningScene(
      engine::createWith<VIPLayer>([type](VIPLayer* layer) { return layer->initWithType(type); }),
      LAYER_TAG_POPUP_Z, -1, "VIPLayer");
}

bool VIPLayer::initWithType(VIP_TYPE type) {
  if (engine::Director::getInstance()->getRunningScene() == nullptr || !Layer::init()) return false;
  m_eType = type;
  if (CCommonHandleMsg* sender = CCommonHandleMsg::getInstance()) sender->sendGetShopItems();
  return true;
}

VIPLayer::~VIPLayer() {
  m_touch.detach();
  // A screen whose list never arrived has loaded no sheets, so it must not remove frames that
  // others may be using.
  if (m_bSheetsLoaded) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    frames->removeSpriteFramesFromFile(m_sVipPlist);
    frames->removeSpriteFramesFromFile(m_sPvePlist);
  }
  ShareFunction::SoundPlay(110, false);
}

void VIPLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  // Other commands are dropped ahead of the parent test, so they leave no log line.
  if (cmd != 200 && cmd != 201) return;
  // A screen on its way out acts on nothing.
  if (getParent() == nullptr) {
    engine::log("VIPLayer: message %d after the screen left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 200: onPackageList(data, len); break;
    case 201: {
      msg::push_vip_level_send push;
      // The push only has to parse; its fields are not read. updateVipInfo() takes the figures
      // from IPublicData, so the new level must already be stored there when this runs.
      if (baserequests::parsed(201, push, data, len)) updateVipInfo();
      break;
    }
    default: break;
  }
}

void VIPLayer::onPackageList(const void* data, int len) {
  msg::get_buy_diamond_reply reply;
  // A screen without its list would stay empty over the game: it goes.
  if (!baserequests::parsed(200, reply, data, len)) {
    close();
    return;
  }
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    close();
    return;
  }
  // Built once: a repeated list never stacks a second frame.
  if (m_pFrame != nullptr) {
    engine::log("VIPLayer: package list again; the screen is built");
    return;
  }
  m_shopItems.Clear();
  m_shopItems.CopyFrom(reply);
  createLayer();
}

void VIPLayer::close() { runAction(engine::RemoveSelf::create()); }

void VIPLayer::createLayer() {
  UIConfig* ui = UIConfig::getUIConfig();
  // A frame that exists marks the build as begun, here as well as in onPackageList().
  if (m_pFrame != nullptr || ui == nullptr) return;
  m_sVipPlist = ui->getPlist("vip", RESOLUTION);
  m_sPvePlist = ui->getPlist("PVELevelSelectLayer", RESOLUTION);
  // Loaded and removed as a pair: the stage screen below holds the same sheet.
  loadSheet(m_sVipPlist, "VIPLayer");
  loadSheet(m_sPvePlist, "VIPLayer");
  m_bSheetsLoaded = true;

  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 centre(visible.width / 2, visible.height / 2);
  engine::Sprite* background = frameSprite("vip_hs_bg.png");
  background->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  background->setPosition(centre);
  background->setContentSize(visible);
  // The background hangs on the layer and not on the frame, so it fills the visible area whatever
  // scale the frame gets.
  addChild(background);

  const float W = DEFAULT_RESOLUTION.width, H = DEFAULT_RESOLUTION.height;
  m_pFrame = engine::Node::create();
  m_pFrame->setContentSize(DEFAULT_RESOLUTION);
  m_pFrame->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pFrame->setPosition(centre);
  // The frame is scaled by height alone: a design height of 720 on a visible height of 1080 gives
  // 1.5. Everything placed on it below can therefore use design coordinates.
  m_pFrame->setScale(H > 0 ? visible.height / H : 1.f);
  addChild(m_pFrame, 10);

  engine::Vec2 anchor, offset;
  // Every button made here reports to selectEvent(), which tells them apart by name, so a name
  // changed here has to change there too.
  auto button = [this](const char* picture, const char* name) {
    engine::ui::Button* b = engine::ui::Button::create(picture, picture, picture, TexType::PLIST);
    b->setName(name);
    b->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
      selectEvent(sender, type);
    });
    return b;
  };
  if (!vipInfo("vip_close_btn", anchor, offset)) return;
  engine::ui::Button* closeButton = button("tyan_hb_gb_btn.png", "vip_close_btn");
  closeButton->setPressedActionEnabled(true);
  closeButton->setAnchorPoint(anchor);
  // The offset counts from the top right corner of the design area, while node positions count
  // from the bottom left, hence both subtractions.
  closeButton->setPosition(engine::Vec2(W - offset.x, H - offset.y));
  m_pFrame->addChild(closeButton);

  if (!vipInfo("vip_title_sp", anchor, offset)) return;
  engine::Sprite* title = frameSprite("vip_xbt_tb.png");
  title->setAnchorPoint(anchor);
  title->setPosition(engine::Vec2(W / 2, H - offset.y));
  m_pFrame->addChild(title);

  if (!placeDigits()) return;
  // placeLevelLine() returns silently when this placement is missing, so the build tests it first
  // and stops here.
  if (!vipInfo("vip_levelup_tip_lab", anchor, offset)) return;
  placeLevelLine(true);

  engine::Size size;
  engine::Rect rect;
  // The same key is read twice, once for the size the bar is drawn at and once for the rectangle
  // its nine-part sprite is created with.
  if (!ui->getUIInfo("vip", RESOLUTION, "vip_expbar_bg_sp", anchor, offset, size) ||
      !ui->getUIInfo("vip", RESOLUTION, "vip_expbar_bg_sp", anchor, offset, rect))
    return;
  engine::Scale9Sprite* barBg = engine::Scale9Sprite::createWithSpriteFrameName("vip_exp_jdt_bg.png", rect);
  if (barBg == nullptr) barBg = engine::Scale9Sprite::create();
  barBg->setContentSize(size);
  barBg->setName("prog_bg");
  barBg->setAnchorPoint(anchor);
  barBg->setPosition(engine::Vec2(W / 2, H - offset.y));
  m_pFrame->addChild(barBg);
  const Figures f = levelFigures();
  m_pExpBar = engine::ui::LoadingBar::create("vip_exp_jdt.png", TexType::PLIST, f.percent());
  m_pExpBar->setDirection(engine::ui::LoadingBar::Direction::LEFT);
  m_pExpBar->setAnchorPoint(engine::Vec2(0, 0.5f));
  m_pExpBar->setPosition(engine::Vec2(0, size.height / 2));
  barBg->addChild(m_pExpBar, 8);
  std::string figures;
  ShareFunction::formatInts("%d/%d", {f.shown, f.need}, figures);
  engine::Label* exp = label(figures, engine::Vec2(0.5f, 0.5f),
                             engine::Vec2(size.width / 2, size.height / 2));
  exp->setName("vip_exp");
  barBg->addChild(exp, 9);

  engine::Vec2 trackAnchor, trackOffset;
  if (!vipInfo("vip_list_view_prog_sp", trackAnchor, trackOffset)) return;
  if (!ui->getUIInfo("vip", RESOLUTION, "vip_listview", anchor, offset, size)) return;
  engine::Sprite* track = frameSprite("vip_gdt_bgk.png");
  track->setAnchorPoint(trackAnchor);
  track->setName("vip_list_view_prog_bg_sp");
  // The track stands beside the right edge of a list centred on the frame: with W = 960, a list
  // 800 wide and an offset of 20, x is 480 + 400 + 20 = 900. Its y is the list's middle, with this
  // offset counted from the bottom.
  track->setPosition(engine::Vec2(W / 2 + size.width / 2 + trackOffset.x, offset.y + size.height / 2));
  m_pFrame->addChild(track);
  engine::Sprite* thumb = frameSprite("vip_gdt_tb.png");
  thumb->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  thumb->setName("vip_list_view_prog_sp");
  thumb->setPosition(engine::Vec2(track->getContentSize().width / 2,
                                  track->getContentSize().height - thumb->getContentSize().height / 2));
  track->addChild(thumb);

  const bool privilege = m_eType == TYPE_PRIVILEGE;
  engine::ui::Button* change = button(privilege ? "vip_cz_btn.png" : "vip_tq_btn.png", "change_btn");
  // The tag records which view is showing, 1 for privilege and 0 for recharge. selectEvent() reads
  // it to pick the other one, so tag, picture and m_eType have to change together.
  change->setTag(privilege ? 1 : 0);
  if (privilege) {
    createVipInfo();
    updateVipInfoProg();
  } else {
    createShopItem();
  }
  if (!vipInfo("vip_change_btn", anchor, offset)) return;
  change->setAnchorPoint(anchor);
  change->setPosition(engine::Vec2(W - offset.x, H - offset.y));
  m_pFrame->addChild(change);

  // Attached last, so the touch handlers find the frame and the view in place. The destructor
  // detaches it.
  m_touch.attach(this, true);
  ShareFunction::SoundPlay(100, false);
}

bool VIPLayer::placeDigits() {
  const float W = DEFAULT_RESOLUTION.width, H = DEFAULT_RESOLUTION.height;
  const int level = std::max(IPublicData::m_nVipLv, 0);
  // Level 7 gives one picture, 7; level 12 gives 1 and 2. Only the last two digits are kept, so
  // 112 would also show 1 and 2, and a negative level shows 0.
  const int digits[2] = {level < 10 ? level : level / 10 % 10, level % 10};
  const char* names[2] = {"vip_lv_num1", "vip_lv_num2"};
  const char* keys[2] = {"vip_lv_sp1", "vip_lv_sp2"};
  for (int i = 0; i < (level < 10 ? 1 : 2); ++i) {
    engine::Vec2 anchor, offset;
    if (!vipInfo(keys[i], anchor, offset)) return false;
    engine::Sprite* digit = frameSprite(ShareFunction::formatInt("tytb_vip_lv_%d.png", digits[i]));
    digit->setName(names[i]);
    digit->setAnchorPoint(anchor);
    digit->setPosition(engine::Vec2(W / 2 + offset.x, H - offset.y));
    m_pFrame->addChild(digit);
  }
  return true;
}

// Lays out text, diamond and next level from left to right. With build set, absent pieces are
// created; without it, only pieces already on the frame are changed.
void VIPLayer::placeLevelLine(bool build) {
  engine::Vec2 anchor, offset;
  if (!vipInfo("vip_levelup_tip_lab", anchor, offset)) return;
  const float H = DEFAULT_RESOLUTION.height;
  const float y = H - offset.y;
  const Figures f = levelFigures();
  auto* desc = dynamic_cast<engine::Label*>(m_pFrame->getChildByName("desc"));
  if (desc == nullptr) {
    if (!build) return;
    desc = label("", anchor, engine::Vec2(offset.x, y));
    desc->setName("desc");
    m_pFrame->addChild(desc);
  }
  engine::Node* diamond = m_pFrame->getChildByName("diamond_icon");
  auto* next = dynamic_cast<engine::Label*>(m_pFrame->getChildByName("next_vip_lv"));
  // At the highest level there is nothing left to gain, so one text replaces the line and the
  // other two pieces go.
  if (f.top) {
    desc->setString(CMsgTxt::getMsgTxt(845));
    if (diamond != nullptr) diamond->removeFromParent();
    if (next != nullptr) next->removeFromParent();
    return;
  }
  // The experience is widened before it is negated, because the lowest int has no positive
  // counterpart. A need of 600 with 150 held shows 450.
  desc->setString(ShareFunction::formatInt(CMsgTxt::getMsgTxt(840),
                                           saturate::add(f.need, -static_cast<long long>(IPublicData::m_nVipExp))));
  if (diamond == nullptr && build) {
    diamond = frameSprite("zjm_zs_tb.png");
    diamond->setName("diamond_icon");
    diamond->setAnchorPoint(anchor);
    m_pFrame->addChild(diamond);
  }
  // Measured after the new text is set, since its width moves what follows: an offset of 100 and a
  // text 240 wide put the diamond at 350, and a diamond 40 wide puts the next level at 400.
  float x = offset.x + desc->getContentSize().width + 10;
  if (diamond != nullptr) {
    diamond->setPosition(engine::Vec2(x, y));
    x += diamond->getContentSize().width + 10;
  }
  if (next == nullptr && build) {
    next = label("", anchor, engine::Vec2(x, y));
    next->setName("next_vip_lv");
    m_pFrame->addChild(next);
  }
  if (next != nullptr) {
    next->setString(ShareFunction::formatInt(CMsgTxt::getMsgTxt(841), f.next));
    next->setPosition(engine::Vec2(x, y));
  }
}

void VIPLayer::updateVipInfo() {
  // A push can arrive before the package list. Nothing is lost then, as the later build reads the
  // same player figures.
  if (m_pFrame == nullptr) return;
  // The number of digits can change, as from 9 to 10, so the old pictures are removed and placed
  // afresh instead of being swapped.
  for (const char* name : {"vip_lv_num1", "vip_lv_num2"})
    if (engine::Node* old = m_pFrame->getChildByName(name)) old->removeFromParent();
  if (!placeDigits()) return;
  placeLevelLine(false);
  const Figures f = levelFigures();
  if (m_pExpBar != nullptr) m_pExpBar->setPercent(f.percent());
  if (engine::Node* bar = m_pFrame->getChildByName("prog_bg")) {
    if (auto* exp = dynamic_cast<engine::Label*>(bar->getChildByName("vip_exp"))) {
      std::string figures;
      ShareFunction::formatInts("%d/%d", {f.shown, f.need}, figures);
      exp->setString(figures);
    }
  }
}

void VIPLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  using T = engine::ui::Widget::TouchEventType;
  if (type == T::BEGAN) {
    // Closing acts on the press; the other buttons wait for the release.
    if (name == "vip_close_btn") close();
    return;
  }
  if (type != T::ENDED) return;
  if (name == "change_btn") {
    auto* change = dynamic_cast<engine::ui::Button*>(node);
    if (node->getTag() != 0) {
      createShopItem();
      m_eType = TYPE_RECHARGE;
      node->setTag(0);
      if (change != nullptr) threePictures(change, "vip_tq_btn.png");
      // This reads m_eType, so it has to come after the type is switched above.
      updateVipInfoDirectionTip();
    } else {
      createVipInfo();
      m_eType = TYPE_PRIVILEGE;
      node->setTag(1);
      if (change != nullptr) threePictures(change, "vip_cz_btn.png");
      updateVipInfoProg();
      updateVipInfoDirectionTip();
    }
  } else if (name == "left_btn") {
    // 1 turns towards the first page and 2 towards the last, the same codes onTouchEnded() derives
    // from a drag.
    m_nPageTurn = 1;
    adjustPage();
  } else if (name == "right_btn") {
    m_nPageTurn = 2;
    adjustPage();
  } else if (name == "shop_item") {
    // A package button carries its package id as its tag.
    buy(node->getTag());
  }
}

bool VIPLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (m_eType == TYPE_PRIVILEGE) {
    m_nPageTurn = 0;
    // The start point decides at the end whether the page turns; the last point yields the step of
    // each move.
    m_touchStart = m_lastTouch = touch->getLocation();
  }
  return true;
}

void VIPLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
  if (m_eType != TYPE_PRIVILEGE) return;
  const engine::Vec2 at = touch->getLocation();
  // Passes only the distance since the previous move. Using the distance from the start would add
  // the earlier steps again.
  handMoves(engine::Vec2(at.x - m_lastTouch.x, 0));
  m_lastTouch = at;
}

void VIPLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (m_eType != TYPE_PRIVILEGE) return;
  // Compared in double: a drag of exactly 8 % of the page stays.
  const double d = static_cast<double>(touch->getLocation().x) - m_touchStart.x;
  const double limit = 0.08 * m_pageSize.width;
  // On a page 1000 wide the limit is 80: a drag of 81 to the right goes back one page, 81 to the
  // left goes on one, and anything between leaves the page as it is.
  m_nPageTurn = d > limit ? 1 : -d > limit ? 2 : 0;
  adjustPage();
}

void VIPLayer::handMoves(const engine::Vec2& delta) {
  engine::ui::ScrollView* view = pageView();
  if (view == nullptr || view->getDirection() != engine::ui::ScrollView::Direction::HORIZONTAL) return;
  engine::Node* inner = view->getInnerContainer();
  // The container follows the finger with no range check here; adjustPage() brings it back onto a
  // page when the touch ends.
  inner->setPosition(engine::Vec2(inner->getPosition().x + delta.x, inner->getPosition().y));
}

// With fewer than two pages every page stands at 0 %.
double VIPLayer::pagePercent(int page) const {
  if (m_nPageCount < 2) return 0;
  // Pages count from 1 and spread evenly over the scroll range: of 5 pages, page 1 is at 0, page 3
  // at 50 and page 5 at 100.
  return static_cast<double>(page - 1) / (m_nPageCount - 1) * 100;
}

void VIPLayer::adjustPage() {
  if (m_pFrame == nullptr) return;
  if (engine::ui::ScrollView* view = pageView()) {
    if (m_nPageTurn == 1 && m_nCurPage > 1) {
      --m_nCurPage;
      view->scrollToPercentHorizontal(static_cast<float>(pagePercent(m_nCurPage)), 0.2f, true);
    } else if (m_nPageTurn == 2 && m_nCurPage + 1 <= m_nPageCount) {
      ++m_nCurPage;
      view->scrollToPercentHorizontal(static_cast<float>(pagePercent(m_nCurPage)), 0.2f, true);
    } else {
      // Reached after a short drag, and also on a turn past the first or last page. Jumping to the
      // current page undoes whatever handMoves() shifted.
      view->jumpToPercentHorizontal(static_cast<float>(pagePercent(m_nCurPage)));
    }
  }
  updateVipInfoProg();
  updateVipInfoDirectionTip();
}

void VIPLayer::updateVipInfoProg() {
  engine::Node* track = m_pFrame != nullptr ? m_pFrame->getChildByName("vip_list_view_prog_bg_sp") : nullptr;
  engine::Node* thumb = track != nullptr ? track->getChildByName("vip_list_view_prog_sp") : nullptr;
  if (thumb == nullptr) return;
  const engine::Size t = track->getContentSize(), b = thumb->getContentSize();
  // The thumb's free travel is split by the gaps between pages. A track of 400 and a thumb of 40
  // with 5 pages give steps of 90, so its centre runs from 380 on page 1 down to 20 on page 5.
  const float step = m_nPageCount < 2 ? 0.f : (t.height - b.height) / (m_nPageCount - 1);
  thumb->setPosition(engine::Vec2(t.width / 2, t.height - (b.height / 2 + step * (m_nCurPage - 1))));
}

void VIPLayer::updateVipInfoDirectionTip() {
  if (m_pFrame == nullptr) return;
  engine::Node* track = m_pFrame->getChildByName("vip_list_view_prog_bg_sp");
  engine::Node* left = m_pFrame->getChildByName("left_btn");
  engine::Node* right = m_pFrame->getChildByName("right_btn");
  // The three nodes change together or not at all.
  if (track == nullptr || left == nullptr || right == nullptr) return;
  const bool privilege = m_eType == TYPE_PRIVILEGE;
  track->setVisible(!privilege);
  // Both arrows are shown again first, so one hidden on an end page returns when the player moves
  // away from it.
  left->setVisible(privilege);
  right->setVisible(privilege);
  if (!privilege) return;
  // Of 5 pages, page 1 hides the left arrow, page 5 the right one, and pages 2 to 4 keep both.
  if (m_nCurPage <= 1)
    left->setVisible(false);
  else if (m_nCurPage >= m_nPageCount)
    right->setVisible(false);
}
