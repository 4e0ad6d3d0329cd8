/*
 * Shows a popup card with one player's details, fetched from the server by uid. Init builds the
 * empty frame and puts the card into the running scene; the opening animation then leads to the
 * request, the ornaments and the slide of the lower panel, step by step through callbacks. The
 * reply to command 240 is checked and handed to refreshUI, which paints the details and keeps a
 * copy for the buttons. Button touches meet in one handler that tells the buttons apart by node
 * name. The callbacks hold a reference to the card and stop early once it has no parent.
 */
#include "social/UserInfoLayer.h"

#include <algorithm>
#include <vector>

#include "base/BaseRequests.h"
#include "data/CBossData.h"
#include "data/CCorpsData.h"
#include "data/CLevelupExpXml.h"
#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/LegionAuthorityData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "session/CCommonHandleMsg.h"
#include "session/UserNameSetLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

const char* const kFont = "Microsoft YaHei";
const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kGold(255, 215, 0);
constexpr int kBossSlots = 8;
// The largest boss id the card lists; the test in refreshUI is strict, so 999999 itself is still
// shown and 1000000 is not.
constexpr int kLastBossId = 999999;

// A design length of the card.
float d(float design) { return uiScaled(design); }

// Message 252 serves as the format string that takes the level number.
std::string levelText(int level) { return ShareFunction::formatInt(CMsgTxt::getMsgTxt(252), level); }

// Measures text by laying it out in a label that is added to no node. The size is used as given,
// so the caller must pass the same rounded size as the label it wants to measure.
float textWidth(const std::string& text, float size) {
  engine::Label* probe = engine::Label::createWithSystemFont(text, kFont, size);
  return probe->getContentSize().width;
}

}  // namespace

UserInfoLayer* UserInfoLayer::createWithFindUid(int uid) {
  return engine::createWith<UserInfoLayer>([uid](UserInfoLayer* l) { return l->initWithFindUid(uid); });
}

// Finds the card by the name that initWithFindUid passes to addToRunningScene; the two strings
// must stay equal.
UserInfoLayer* UserInfoLayer::getUserInfoLayer() {
  return ScreenOpener::findInRunningScene<UserInfoLayer>("UserInfoLayer");
}

UserInfoLayer::~UserInfoLayer() {
  // The sheet name is empty when init found no UIConfig or stopped before reading it, and then
  // there are no frames to drop.
  if (!m_sheet.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(m_sheet);
  // Played from the destructor, so the sound comes with the end of the card by whichever way it
  // goes, not with the tap on the close button.
  ShareFunction::SoundPlay(110, false);
}

bool UserInfoLayer::initWithFindUid(int uid) {
  if (!engine::Layer::init()) return false;
  // The uid asked for, kept for the request, for the check of the reply and for the visit button.
  m_nFindUid = uid;
  m_fScale = screenScale();
  if (UIConfig* ui = UIConfig::getUIConfig()) {
    m_sheet = ui->getPlist("UserInfoLayer", RESOLUTION);
    // The sheet has to be loaded before the panels are built, because the code below takes its
    // pictures by frame name.
    loadSheet(m_sheet, "UserInfoLayer");
  }
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);

  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
  // The card reaches from the lower panel's bottom, 86 below the root, to
  // the root's top with the close button, and stands 35 above the middle:
  // where the screen's scale would push either end off the visible height,
  // the card is made smaller to fit.
  const float above = (visible.height / 2 - d(35)) / (d(1178) / 2);
  const float below = (visible.height / 2 + d(35)) / (d(1178) / 2 + d(86));
  // With one pixel per design unit and a visible height of 1178, above is 554 / 589 = 0.94 and
  // below is 624 / 675 = 0.92; a screen scale of 1 is therefore lowered to 0.92, and the lower end
  // decides.
  m_fScale = std::min({m_fScale, above, below});
  m_pRoot = engine::ui::Layout::create();
  m_pRoot->setName("root");
  m_pRoot->setContentSize(engine::Size(d(1494), d(1178)));
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pRoot->setPosition(engine::Vec2(origin.x + visible.width / 2, origin.y + visible.height / 2 + d(35)));
  m_pRoot->setScale(m_fScale);
  addChild(m_pRoot);

  const engine::Size topSize(d(1494), d(816));
  if (engine::Scale9Sprite* frame = ShareFunction::getSprite9Pic("tymb_xxmb1_bg", topSize, 1)) {
    frame->setAnchorPoint(engine::Vec2(0, 0));
    frame->setPosition(engine::Vec2(0, d(362)));
    m_pRoot->addChild(frame);
  }
  m_pTop = engine::ui::Layout::create();
  m_pTop->setName("top_panel");
  m_pTop->setContentSize(topSize);
  m_pTop->setAnchorPoint(engine::Vec2(0, 0));
  m_pTop->setPosition(engine::Vec2(0, d(362)));
  // The z-order of 100 keeps the top panel's contents over the frame picture, which is a sibling
  // at the default order.
  m_pRoot->addChild(m_pTop, 100);
  auto* close = engine::ui::Button::create("tyan_hb_gb_btn.png", "tyan_hb_gb_btn.png", "tyan_hb_gb_btn.png",
                                           engine::ui::Widget::TextureResType::PLIST);
  close->setName("close_btn");
  close->setPressedActionEnabled(true);
  close->setAnchorPoint(engine::Vec2(1, 1));
  close->setPosition(engine::Vec2(topSize.width, topSize.height));
  // The same handler serves the buttons from makeButton; the name given above is what selectEvent
  // compares.
  close->addTouchEventListener([this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  m_pTop->addChild(close);
  engine::Sprite* titleFrame = frameSprite("tymb_bt_bgk.png");
  titleFrame->setAnchorPoint(engine::Vec2(0.5f, 1));
  titleFrame->setPosition(engine::Vec2(topSize.width / 2, topSize.height));
  m_pTop->addChild(titleFrame);

  const engine::Size lowerSize(d(1378), d(376));
  m_pLower = engine::ui::Layout::create();
  m_pLower->setName("lower_panel");
  m_pLower->setContentSize(lowerSize);
  m_pLower->setAnchorPoint(engine::Vec2(0, 0));
  m_pLower->setPosition(engine::Vec2(d(58), d(-86)));
  // Stays hidden until sendMsg slides it out, so the empty lists are not seen during the opening
  // animation.
  m_pLower->setVisible(false);
  // The negative z-order puts the panel behind the upper frame, from where it later slides down.
  m_pRoot->addChild(m_pLower, -10);
  if (engine::Scale9Sprite* frame = ShareFunction::getSprite9Pic("wjxx_zzdwjsqk_bgk", lowerSize, 1)) {
    frame->setAnchorPoint(engine::Vec2(0, 0));
    m_pLower->addChild(frame);
  }
  engine::Sprite* caption = frameSprite("tymb_xlbf2_bgk.png");
  caption->setName("caption_sp");
  caption->setAnchorPoint(engine::Vec2(0.5f, 1));
  caption->setPosition(engine::Vec2(lowerSize.width / 2, lowerSize.height));
  m_pLower->addChild(caption);
  // Both lists share everything but name and height. Each is centred, (1378 - 1270) / 2 = 54 from
  // the left, and 157 high: the boss list covers 16 to 173 and the army list 186 to 343, which
  // leaves 13 between them in a panel 376 high.
  auto makeList = [&](const char* name, float y) {
    engine::ui::ListView* list = engine::ui::ListView::create();
    list->setName(name);
    list->setContentSize(engine::Size(d(1270), d(157)));
    list->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
    list->setBounceEnabled(true);
    list->setClippingEnabled(true);
    list->setItemsMargin(d(23));
    list->setGravity(engine::ui::ListView::Gravity::CENTER_VERTICAL);
    list->setPosition(engine::Vec2((lowerSize.width - d(1270)) / 2, y));
    m_pLower->addChild(list);
    return list;
  };
  m_pArmy = makeList("army_list", d(186));
  m_pBoss = makeList("boss_list", d(16));

  LayerTouch touches;
  touches.attach(this, true);
  // The card adds itself to the scene, so the caller of createWithFindUid must not add it again.
  // If this yields nothing, init fails before an animation starts or a request goes out.
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_POPUP_Z, -1, "UserInfoLayer") == nullptr) return false;
  runOpenAction();
  return true;
}

void UserInfoLayer::runOpenAction() {
  // The callback carries this reference, so the card outlives the animation even when it is
  // removed from the scene meanwhile; runPartAction then finds no parent and stops. The animation
  // is given m_fScale, the scale already fitted to the screen.
  auto self = engine::hold(this);
  PanelFrame::runOpenAction(m_pRoot, m_fScale, [this, self] { runPartAction(); }, 1.0f / 30);
}

// Runs when the opening animation is over. Sending the request here and not in init means that no
// details are painted while the card is still opening.
void UserInfoLayer::runPartAction() {
  if (getParent() == nullptr) return;
  auto request = baserequests::WithIdentity<msg::get_detail_user_info_send>();
  request.set_find_uid(m_nFindUid);
  // Sending through m_awaited marks reply 240 as expected; msgRecvCallbacks drops a reply that
  // take() does not recognise.
  m_awaited.send(240, request);
  const engine::Size top = m_pTop->getContentSize();
  engine::Sprite* left = frameSprite("tymb_zzx_tb.png");
  left->setName("left_ornament");
  left->setAnchorPoint(engine::Vec2(1, 0.5f));
  left->setPosition(engine::Vec2(top.width / 2, d(21)));
  m_pTop->addChild(left);
  engine::Sprite* right = frameSprite("tymb_yzx_tb.png");
  right->setName("right_ornament");
  right->setAnchorPoint(engine::Vec2(0, 0.5f));
  right->setPosition(engine::Vec2(top.width / 2, d(21)));
  m_pTop->addChild(right);
  // Both ornaments start at the middle and part. The left one is anchored at its right edge, so
  // half its width is added to bring its centre to 455: a picture 100 wide ends with its edge at
  // 505. The right one mirrors this around 1037.
  left->runAction(engine::MoveTo::create(0.25f, engine::Vec2(d(455) + left->getContentSize().width / 2, d(21))));
  auto self = engine::hold(this);
  // Only this ornament carries the next step; the left one takes the same quarter second, so both
  // have arrived when sendMsg runs.
  right->runAction(engine::Sequence::create(
      engine::MoveTo::create(0.25f, engine::Vec2(d(1037) - right->getContentSize().width / 2, d(21))),
      engine::CallFunc::create([this, self] { sendMsg(); })));
}

// Sends nothing, since the request has already left in runPartAction. It slides the lower panel
// into view, whether or not the reply has come.
void UserInfoLayer::sendMsg() {
  if (getParent() == nullptr) return;
  // From 400 the panel reaches up to 776, inside the upper frame's span of 362 to 1178, so it
  // starts out covered by that frame.
  m_pLower->setPosition(engine::Vec2(d(58), d(400)));
  m_pLower->setVisible(true);
  // Drops to the resting place at -86, springs back 16 to -70 and settles at -86 again, the
  // position init gave it.
  m_pLower->runAction(engine::Sequence::create(engine::MoveTo::create(0.25f, engine::Vec2(d(58), d(-86))),
                                               engine::MoveTo::create(0.1f, engine::Vec2(d(58), d(-70))),
                                               engine::MoveTo::create(0.1f, engine::Vec2(d(58), d(-86)))));
}

// The order of the checks matters: a reply must parse before its uid can be compared, and the uid
// is compared before take(), so that another player's details leave this card's own request still
// awaited.
void UserInfoLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 240) return;
  if (getParent() == nullptr) {
    engine::log("UserInfoLayer: reply 240 after the card left, ignored");
    return;
  }
  msg::get_detail_user_info_reply reply;
  if (!baserequests::parsedOrLog(cmd, reply, data, len, "UserInfoLayer")) return;
  // Another card's late answer must not paint this player's card, nor
  // count as the answer this card waits for.
  if (reply.reply().err_no() == 0 && reply.uid() != m_nFindUid) {
    engine::log("UserInfoLayer: details of uid %d ignored, the card shows %d", reply.uid(), m_nFindUid);
    return;
  }
  // Only the answer to the card's own request: a repeated or stray one
  // would paint the card again (or raise a refusal nobody asked for).
  if (!m_awaited.take(cmd)) return;
  // A refusal passes the uid check above, which compares successful replies only. It is reported
  // and the card stays open without details.
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  refreshUI(reply);
}

// Position is expected in scaled units, but fontSize as a plain design size, which is scaled here
// and cut to a whole number: a scaled size of 27.9 becomes 27.
engine::Label* UserInfoLayer::createLab(const std::string& text, engine::Vec2 position, engine::Vec2 anchor,
                                        int fontSize, engine::Color3B colour) {
  engine::Label* label =
      engine::Label::createWithSystemFont(text, kFont, static_cast<float>(saturate::truncToInt(d(fontSize))));
  label->setPosition(position);
  label->setAnchorPoint(anchor);
  label->setColor(colour);
  return label;
}

// The text is a message id and the position is already scaled. The name decides what a press does,
// so a new button also needs its branch in selectEvent.
engine::ui::Widget* UserInfoLayer::makeButton(const char* name, int text, engine::Vec2 position) {
  auto* button = engine::ui::Button::create("tyan_hs_hb_btn.png", "tyan_hs_hb_btn.png", "tyan_hs_hb_btn.png",
                                            engine::ui::Widget::TextureResType::PLIST);
  button->setName(name);
  button->setPressedActionEnabled(true);
  button->setTitleText(CMsgTxt::getMsgTxt(text));
  button->setTitleFontName(kFont);
  button->setTitleFontSize(d(36));
  button->setAnchorPoint(engine::Vec2(0, 0));
  button->setPosition(position);
  button->addTouchEventListener([this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  return button;
}

void UserInfoLayer::refreshUI(const msg::get_detail_user_info_reply& reply) {
  // Kept because the legion button needs the uid of the reply after this call has returned.
  m_details = reply;
  // What is painted on the top panel hangs on this one node, so removing it clears an earlier
  // painting in one step while the close button and title frame stay. The lower panel's caption
  // and lists are outside it and are cleared in their own sections.
  if (m_pFilled != nullptr) m_pFilled->removeFromParent();
  m_pFilled = engine::Node::create();
  m_pFilled->setName("details_node");
  m_pTop->addChild(m_pFilled, 100);
  engine::Node* top = m_pFilled;
  const float right = d(760);

  // 1. Buttons.
  if (reply.uid() == IPublicData::m_nUID) {
    // The player's own card offers the name change; another player's card offers a visit and, if
    // there is a legion, its details.
    top->addChild(makeButton("changename_btn", 833, engine::Vec2(d(1180), d(40))));
  } else {
    top->addChild(makeButton("visit_btn", 802, engine::Vec2(d(1180), d(40))));
    if (reply.has_legion()) top->addChild(makeButton("legion_btn", 803, engine::Vec2(d(900), d(40))));
  }

  // 2. Title and the right column.
  top->addChild(createLab(CMsgTxt::getMsgTxt(823), engine::Vec2(d(747), d(790)), engine::Vec2(0.5f, 1), 36, kWhite),
                100);
  float y = d(680);
  auto separator = [&](float at) {
    engine::Sprite* line = frameSprite("tymb_fgx.png");
    line->setScaleX(0.4f);
    line->setAnchorPoint(engine::Vec2(0, 0.5f));
    line->setPosition(engine::Vec2(right, at));
    top->addChild(line);
  };
  engine::Label* name = createLab(reply.nickname(), engine::Vec2(right, y), engine::Vec2(0, 0.5f), 55, kWhite);
  name->setName("name_lab");
  top->addChild(name);
  separator(y - d(45));
  y -= d(90);
  const std::string level = levelText(reply.lv());
  engine::Label* levelLab = createLab(level, engine::Vec2(right, y), engine::Vec2(0, 0.5f), 36, kWhite);
  levelLab->setName("lv_lab");
  top->addChild(levelLab);
  separator(y - d(45));
  // The value starts where the measured caption ends, so captions of differing length need no
  // fixed column.
  auto row = [&](int caption, const std::string& value, const char* valueName, float at) {
    engine::Label* c = createLab(CMsgTxt::getMsgTxt(caption), engine::Vec2(right, at), engine::Vec2(0, 0.5f), 36, kWhite);
    top->addChild(c);
    engine::Label* v = createLab(value, engine::Vec2(right + c->getContentSize().width, at), engine::Vec2(0, 0.5f), 36,
                                 kWhite);
    v->setName(valueName);
    top->addChild(v);
    separator(at - d(45));
  };
  // Message 147 fills both rows for a player without a legion.
  std::string legionName = CMsgTxt::getMsgTxt(147);
  std::string post = CMsgTxt::getMsgTxt(147);
  if (reply.has_legion()) {
    legionName = reply.legion().name();
    LegionAuthorityData* authority = LegionAuthorityData::getLegionAuthorityData();
    // Without the authority table the post row keeps its caption and shows an empty value.
    post = authority != nullptr ? authority->getFname(reply.legion().rank()) : std::string();
  }
  row(824, legionName, "legion_lab", y - d(90));
  row(825, post, "post_lab", y - d(180));

  // 3. The experience bar, own card only.
  if (reply.uid() == IPublicData::m_nUID) {
    engine::Sprite* barBg = frameSprite("wjxx_jy_jdt_bg.png");
    barBg->setName("exp_bg");
    barBg->setAnchorPoint(engine::Vec2(0, 0));
    // The bar begins 15 after the level text. The size passed to textWidth is rounded just as
    // createLab rounds it; another rounding would measure a different width from the one drawn.
    barBg->setPosition(engine::Vec2(right + textWidth(level, static_cast<float>(saturate::truncToInt(d(36)))) + d(15),
                                    y - d(15)));
    top->addChild(barBg);
    auto* bar = engine::ui::LoadingBar::create("wjxx_jy_jdt.png", engine::ui::Widget::TextureResType::PLIST);
    bar->setName("exp_bar");
    bar->setDirection(engine::ui::LoadingBar::Direction::LEFT);
    bar->setAnchorPoint(engine::Vec2(0, 0));
    bar->setPosition(engine::Vec2(2, 0));
    barBg->addChild(bar);
    // The requirement is looked up for the level after the current one; the saturating add keeps
    // the server's number from overflowing at the largest int.
    const int need = CLevelupExpXml::getLeveupNendExp(saturate::add(reply.lv(), 1));
    std::string expText;
    ShareFunction::formatInts("%d/%d", {reply.exp(), need}, expText);
    engine::Label* exp = createLab(expText,
                                   engine::Vec2(barBg->getContentSize().width / 2, barBg->getContentSize().height / 2),
                                   engine::Vec2(0.5f, 0.5f), 30, kWhite);
    exp->setName("exp_lab");
    barBg->addChild(exp, 10);
    if (reply.lv() < CLevelupExpXml::getMaxLv()) {
      // Dividing as double keeps the fraction that whole numbers would lose: 50 of 200 gives 25
      // percent, not 0. A requirement of 0 or less gives an empty bar in place of a division by
      // zero.
      bar->setPercent(need > 0 ? static_cast<float>(static_cast<double>(reply.exp()) / need * 100.0) : 0.f);
    } else {
      // At the highest level there is no next requirement to show, so the text is cleared and the
      // bar is full.
      exp->setString("");
      bar->setPercent(100);
    }
  }

  // 4. VIP.
  engine::Sprite* vip = frameSprite("vip_bt_tb.png");
  vip->setScale(0.5f);
  vip->setAnchorPoint(engine::Vec2(0, 0));
  vip->setPosition(engine::Vec2(d(60), d(700)));
  top->addChild(vip);
  engine::Node* vipNum = getPicNum(reply.vip());
  vipNum->setName("vip_num");
  // The content size ignores the scale, so the icon's width is halved by hand before the gap of 10
  // is added.
  vipNum->setPosition(engine::Vec2(d(60) + vip->getContentSize().width * 0.5f + d(10), d(700)));
  top->addChild(vipNum);

  // 5. Statistics.
  engine::Sprite* stats = frameSprite("wjxx_hyxx_bgk.png");
  stats->setName("stats_sp");
  stats->setAnchorPoint(engine::Vec2(0, 0));
  stats->setPosition(engine::Vec2(d(60), d(260)));
  top->addChild(stats);
  // To add a statistic, add an entry here: the loop takes caption, value and label name from it,
  // and the order of entries is the order on the card.
  const struct {
    int caption;
    int value;
    const char* name;
  } rows[] = {{826, reply.attack_win_num(), "attack_win_lab"},
              {827, reply.defense_win_num(), "defense_win_lab"},
              {828, reply.contribute_soldier(), "contribute_lab"},
              {829, reply.receive_soldier(), "receive_lab"}};
  float sy = d(360);
  for (const auto& r : rows) {
    engine::Label* c = createLab(CMsgTxt::getMsgTxt(r.caption), engine::Vec2(d(90), sy), engine::Vec2(0, 0.5f), 36,
                                 kWhite);
    top->addChild(c);
    engine::Label* v = createLab(ShareFunction::formatInt("%d", r.value),
                                 engine::Vec2(d(90) + c->getContentSize().width, sy), engine::Vec2(0, 0.5f), 36, kWhite);
    v->setName(r.name);
    top->addChild(v);
    sy -= d(90);
  }

  // 6. Arena row, gold, at fixed sizes.
  engine::Node* arena = engine::Node::create();
  arena->setName("jjc_node");
  arena->setPosition(engine::Vec2(d(90), d(220)));
  top->addChild(arena);
  // Returns the x where the text ends, so that the pieces can be chained: a caption 100 wide and a
  // number 60 wide give 160, and the last piece starts at 165.
  auto piece = [&](const std::string& text, float size, float x) {
    engine::Label* l = engine::Label::createWithSystemFont(text, kFont, size);
    l->setColor(kGold);
    l->setAnchorPoint(engine::Vec2(0, 0.5f));
    l->setPosition(engine::Vec2(x, 0));
    arena->addChild(l);
    return x + l->getContentSize().width;
  };
  if (reply.jjc_rank() != 0) {
    float x = piece(CMsgTxt::getMsgTxt(830), 36, 0);
    x = piece(ShareFunction::formatInt("%d", reply.jjc_rank()), 55, x);
    piece(CMsgTxt::getMsgTxt(831), 36, x + 5);
  } else {
    // A rank of 0 counts as unranked and shows a single message.
    piece(CMsgTxt::getMsgTxt(835), 36, 0);
  }

  // 7. Military rank.
  // The rank is the server's; a rank without its badge keeps its name below.
  engine::Sprite* badge =
      frameSpriteOrEmpty(ShareFunction::formatInt("jx_dj_tb_%d.png", reply.rank_lv()), "UserInfoLayer");
  badge->setName("rank_sp");
  badge->setPosition(engine::Vec2(m_pTop->getContentSize().width / 2, m_pTop->getContentSize().height / 2));
  top->addChild(badge);
  engine::Label* rankName = engine::Label::createWithSystemFont(CMilitaryRankXml::getMilitaryRankName(reply.rank_lv()),
                                                                kFont, d(36));
  // The name is a child of the badge, so its place is relative to it: centred across, 40 below its
  // lower edge.
  rankName->setPosition(engine::Vec2(badge->getContentSize().width / 2, -40));
  badge->addChild(rankName);

  // 8. The lower panel's caption.
  if (engine::Node* caption = m_pLower->getChildByName("caption_sp")) {
    // The caption picture belongs to the lower panel and survives a repaint, so the old label must
    // go first or the new text would be drawn over it.
    caption->removeChildByName("caption_lab");
    engine::Label* text = createLab(CMsgTxt::getMsgTxt(834),
                                    engine::Vec2(caption->getContentSize().width / 2, caption->getContentSize().height / 2),
                                    engine::Vec2(0.5f, 0.5f), 36, kWhite);
    text->setName("caption_lab");
    caption->addChild(text);
  }

  // 9. Troop kinds, ascending id.
  m_pArmy->removeAllItems();
  if (CCorpsData* corps = CCorpsData::getCorpsData()) {
    for (const auto& kind : corps->getArray()) {
      // Starts at 0, so a kind that the reply doesn't mention is still listed, greyed out by
      // createItem. If the reply names an id twice, the later entry wins.
      int lv = 0;
      for (const auto& army : reply.army_list())
        if (army.id() == kind.first) lv = army.lv();
      engine::ui::Widget* item = createItem(ShareFunction::formatInt("dwzs_tb_%d.png", kind.first), lv);
      item->setTag(kind.first);
      m_pArmy->pushBackCustomItem(item);
    }
  }

  // 10. Bosses, padded to eight.
  m_pBoss->removeAllItems();
  int count = 0;
  if (CBossData* bosses = CBossData::getBossData()) {
    std::vector<int> ids;
    bosses->getAllBossID(ids);
    // The list follows the boss table, not the reply: bosses missing from the reply appear at
    // level 0, and ids the table lacks are not shown.
    for (int id : ids) {
      if (id > kLastBossId) continue;
      int lv = 0;
      for (const auto& boss : reply.bosses())
        if (boss.id() == id) lv = boss.lv();
      engine::ui::Widget* item = createItem(ShareFunction::formatInt("dwzs_tb_%d.png", id), lv);
      item->setTag(id);
      m_pBoss->pushBackCustomItem(item);
      ++count;
    }
  }
  // Five listed bosses leave three empty slots, and eight or more leave none. Without boss data
  // the count is still 0 and the row consists of eight empty slots.
  for (int i = count; i < kBossSlots; ++i) {
    auto* slot = engine::ui::ImageView::create("wjxx_wz_tb.png", engine::ui::Widget::TextureResType::PLIST);
    slot->setName("empty_slot");
    m_pBoss->pushBackCustomItem(slot);
  }
}

engine::ui::Widget* UserInfoLayer::createItem(const std::string& picture, int level) {
  engine::Sprite* frame = frameSprite("tymb_dwtb_xbgk_n.png");
  // The frame picture sets the size of the list item, so the list's spacing follows the artwork.
  const engine::Size size = frame->getContentSize();
  engine::ui::Layout* item = engine::ui::Layout::create();
  item->setContentSize(size);
  frame->setName("frame_sp");
  frame->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  item->addChild(frame);
  engine::Sprite* icon = frameSprite(picture);
  icon->setName("icon_sp");
  icon->setScale(0.35f);
  icon->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  frame->addChild(icon);
  // Anchored at its right end, so a longer level text grows to the left and keeps its right edge
  // at 135.
  engine::Label* lv = createLab(levelText(level), engine::Vec2(135, 22), engine::Vec2(1, 0.5f), 30, kWhite);
  lv->setName("lv");
  frame->addChild(lv);
  // Level 0 means the player doesn't have this troop or boss: the number is hidden and the frame,
  // which carries icon and label, is passed on to be greyed.
  if (level == 0) {
    lv->setString("");
    ShareFunction::addNodeGray(frame);
  }
  return item;
}

// Builds a number from digit pictures, for values up to 99: 12 gives 1 and 2, 7 gives 7 without a
// leading zero, and 0 gives a single 0. A negative value yields an empty node, so the caller gets
// a node to place in either case.
engine::Node* UserInfoLayer::getPicNum(int value) {
  engine::Node* node = engine::Node::create();
  std::vector<int> digits;
  if (value / 10 > 0) digits.push_back(value / 10);
  if (value >= 0) digits.push_back(value % 10);
  float x = 0;
  for (int digit : digits) {
    engine::Sprite* pic = frameSpriteIfAny(ShareFunction::formatInt("tytb_vip_lv_%d.png", digit), "UserInfoLayer");
    // A digit without a picture is left out and takes no space; the next one moves up.
    if (pic == nullptr) continue;
    pic->setName(ShareFunction::formatInt("digit_%d", digit));
    pic->setScale(0.7f);
    pic->setAnchorPoint(engine::Vec2(0, 0));
    pic->setPosition(engine::Vec2(x, 0));
    // Advances by the drawn width: a picture 80 wide at scale 0.7 moves the next digit by 56.
    x += pic->getContentSize().width * 0.7f;
    node->addChild(pic);
  }
  return node;
}

// Puts the player's current name from IPublicData on the painted card without a new request.
// Before the details are painted there is no label to change, but the call is still counted.
void UserInfoLayer::refershName() {
  ++m_nNameRefreshes;
  if (m_pFilled == nullptr) return;
  if (auto* name = dynamic_cast<engine::Label*>(m_pFilled->getChildByName("name_lab")))
    name->setString(IPublicData::m_sNickName);
}

void UserInfoLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // Acts when a press ends on the button, and ignores presses that arrive once the card has left
  // its parent.
  if (type != engine::ui::Widget::TouchEventType::ENDED || getParent() == nullptr) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string name = node->getName();
  if (name == "close_btn") {
    closeSelf();
  } else if (name == "changename_btn") {
    // The card stays open under the name dialog, so refershName can still update the name on it.
    UserNameSetLayer::create(true, 100);
  } else if (name == "visit_btn") {
    // Uses the uid the card was opened with, while the legion button below takes the uid from the
    // stored reply; refreshUI stores that reply before it creates the button.
    CCommonHandleMsg::getInstance()->visitUserBase(m_nFindUid);
    closeSelf();
  } else if (name == "legion_btn") {
    CCommonHandleMsg::getInstance()->sendGetLegionInfo(m_details.uid());
    closeSelf();
  }
}

// Claims each touch, so that its end is reported to onTouchEnded.
bool UserInfoLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void UserInfoLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  // The touch is judged against m_pRoot, the card itself, so a tap on the dimmed surroundings
  // closes it.
  PanelFrame::closeOnTouchOutside(this, m_pRoot, touch);
}

void UserInfoLayer::closeSelf() { PanelFrame::closeSelf(this); }
