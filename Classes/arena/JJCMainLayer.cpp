/*
 * Runs the arena screen: the player's rank and rewards, the attempts with their cooldown, and
 * three panels of opponents to attack. init builds it all and then enters the running scene;
 * updateArenaUsers fills the panels from the current draw, and a one-second tick lowers the
 * cooldown. The numbers live in IPublicData, and the widgets are redrawn from there. Touches meet
 * in selectEvent, which branches on the sender's name, so the one action button changes its job
 * when updateIsChallengeCd renames it. Panels and their buttons carry the opponent's id as a user
 * object.
 */
#include "arena/JJCMainLayer.h"

#include "arena/JJCEnemyMsgLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/ResourceType.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/Saturate.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

namespace {
const char* const kFont = "Microsoft YaHei";
const char* const kTick = "challengeCD";

// Fills a message text with numbers; the text behind the id must have a place for each argument.
std::string formatted(int id, const std::vector<int>& args) {
  std::string out;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(id), args, out);
  return out;
}
}  // namespace

JJCMainLayer* JJCMainLayer::getJJCMainLayer() {
  return ScreenOpener::findInRunningScene<JJCMainLayer>(kName);
}

JJCMainLayer::~JJCMainLayer() = default;

// The font size is scaled by uiScale, while the position is used as given. The text becomes a
// child of this layer, so the returned pointer is good for as long as it stays one.
engine::ui::Text* JJCMainLayer::text(const std::string& s, float size, const Vec2& at,
                                     const Vec2& anchor) {
  auto* t = engine::ui::Text::create(s, kFont, size * uiScale());
  t->setAnchorPoint(anchor);
  t->setPosition(at);
  addChild(t);
  return t;
}

// With type 1 the picture is the shared sheet frame and the name only tells selectEvent what was
// pressed; with another type the name is also the image file. The button is returned without a
// parent, so the caller must add it.
engine::ui::Button* JJCMainLayer::creatButton(const std::string& title, const std::string& name,
                                              int type, const Vec2& position) {
  engine::ui::Button* button =
      type == 1 ? engine::ui::Button::create("universal_button.png", "", "",
                                             engine::ui::Widget::TextureResType::PLIST)
                : engine::ui::Button::create(name);
  button->setPosition(position);
  button->setName(name);
  button->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
  auto* caption = engine::ui::Text::create(title, kFont, 70 * uiScale());
  caption->setName("title");
  caption->setTextHorizontalAlignment(engine::TextHAlignment::CENTER);
  caption->setPosition(
      Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
  button->addChild(caption);
  // The scale applies to the caption too: its size of 70 shows as 14 before uiScale.
  button->setScale(0.2f);
  return button;
}

bool JJCMainLayer::init() {
  if (!engine::Layer::init()) return false;
  // Tested first, because the screen puts itself into that scene at the end of init.
  if (engine::Director::getInstance()->getRunningScene() == nullptr) {
    engine::log("JJCMainLayer: no running scene");
    return false;
  }
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  const float W = m_visibleSize.width, H = m_visibleSize.height;
  m_pBackground = frameSprite("universal_info_bottom.png");
  m_pBackground->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pBackground->setPosition(Vec2(W / 2, H / 2));
  m_pBackground->setContentSize(m_visibleSize);
  addChild(m_pBackground);
  auto* close = engine::ui::Button::create("universal_close.png", "", "",
                                           engine::ui::Widget::TextureResType::PLIST);
  close->setAnchorPoint(Vec2(1, 1));
  close->setPosition(Vec2(m_pBackground->getContentSize().width,
                          m_pBackground->getContentSize().height));
  close->setName("btn_close");
  close->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
  m_pBackground->addChild(close);
  // The box is measured after the background has its size; the title then hangs 25 below its top
  // edge.
  const float Bh = m_pBackground->getBoundingBox().size.height;
  text(CMsgTxt::getMsgTxt(400), 22, Vec2(W / 2, H / 2 + Bh / 2 - 25), Vec2(0.5f, 0.5f));
  text(IPublicData::m_sNickName, 25, Vec2(W / 2 - 220, H / 2 + 100), Vec2(0, 0.5f))
      ->setName("name");
  m_pRank = text(formatted(401, {IPublicData::m_nJJCRank_cur}), 25,
                 Vec2(W / 2 - 220, H / 2 + 40), Vec2(0, 0.5f));
  m_pRank->setName("rank");
  // Both builders measure the background, so it has to exist by now.
  createEncourage();
  createChallenge();
  const float B = m_pBackground->getBoundingBox().size.width;
  // The lower half is four columns, each a quarter of the background wide. With W and B at 800,
  // the panels stand at 300, 500 and 700, and createChallenge takes the first column at 100.
  const float xs[kPanels] = {W / 2 - B / 8, W / 2 + B / 8, W / 2 + 3 * B / 8};
  for (int i = 0; i < kPanels; ++i) {
    PanelParts parts;
    engine::ui::Layout* panel = createArenaUsers(parts);
    panel->setPosition(Vec2(xs[i], H / 2 - 15));
    addChild(panel);
    // The two vectors run in step: entry k of one holds the texts and button of panel k in the
    // other. updateArenaUsers relies on that.
    m_vecPanels.push_back(panel);
    m_vecPanelParts.push_back(parts);
  }
  // Last of the steps that can fail, so a screen that could not be built never appears.
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_LEGION_Z, -1, kName) == nullptr) return false;
  LayerTouch touches;
  touches.attach(this, true);
  return true;
}

void JJCMainLayer::createEncourage() {
  const float W = m_visibleSize.width, H = m_visibleSize.height;
  text(CMsgTxt::getMsgTxt(402), 18, Vec2(W / 2, H / 2 + 120), Vec2(0, 0.5f));
  const msg::resource_info& reward = IPublicData::m_rank_reward;
  const char* icons[3] = {"universal_gold.png", "universal_steel.png", "universal_atomic.png"};
  // Paired by position with the icons above; changing the order of one means changing the other.
  const int amounts[3] = {reward.gold(), reward.steel(), reward.oil()};
  for (int i = 0; i < 3; ++i) {
    engine::Sprite* icon = frameSprite(icons[i]);
    icon->setAnchorPoint(Vec2(0, 0.5f));
    icon->setPosition(Vec2(W / 2 - 30 + 90 * i, H / 2 + 90));
    icon->setScale(0.35f);
    addChild(icon);
    // The amount starts where the icon ends. The box already includes the 0.35 scale, so the icon
    // must be scaled before this line.
    text(ShareFunction::formatInt("x%d", amounts[i]), 15,
         Vec2(icon->getPositionX() + icon->getBoundingBox().size.width, icon->getPositionY()),
         Vec2(0, 0.5f))
        ->setName("reward");
  }
  text(CMsgTxt::getMsgTxt(403), 18, Vec2(W / 2 - 25, H / 2 + 65), Vec2(0, 0.5f));
  const float B = m_pBackground->getBoundingBox().size.width;
  // The three buttons stand 80 apart, centred on the point 25 left of W / 2 + B / 4.
  addChild(creatButton(CMsgTxt::getMsgTxt(404), "btn_record", 1,
                       Vec2(W / 2 + B / 4 - 80 - 25, H / 2 + 30)));
  addChild(creatButton(CMsgTxt::getMsgTxt(405), "btn_rank", 1, Vec2(W / 2 + B / 4 - 25, H / 2 + 30)));
  addChild(creatButton(CMsgTxt::getMsgTxt(406), "btn_rule", 1,
                       Vec2(W / 2 + B / 4 + 80 - 25, H / 2 + 30)));
}

void JJCMainLayer::createChallenge() {
  const float W = m_visibleSize.width, H = m_visibleSize.height;
  const float x = W / 2 - 3 * m_pBackground->getBoundingBox().size.width / 8;
  const Vec2 mid(0.5f, 0.5f);
  text(CMsgTxt::getMsgTxt(407), 15, Vec2(x, H / 2 - 25), mid);
  m_pChallenges = text("", 15, Vec2(x, H / 2 - 50), mid);
  // Fills the empty text just made; called any earlier it would find no widget and draw nothing.
  redrawChallenges();
  m_pCdCaption = text(CMsgTxt::getMsgTxt(408), 15, Vec2(x, H / 2 - 75), mid);
  m_pCdTime = text(getformatTime(IPublicData::m_nChallenge_cd), 15, Vec2(x, H / 2 - 100), mid);
  m_pPriceIcon = frameSprite("universal_diamond.png");
  m_pPriceIcon->setAnchorPoint(Vec2(1, 0.5f));
  m_pPriceIcon->setPosition(Vec2(x, H / 2 - 125));
  m_pPriceIcon->setScale(0.2f);
  addChild(m_pPriceIcon);
  // A stand-by text: updateIsChallengeCd writes the real price in each state that shows it.
  m_pPrice = text("50", 15, Vec2(x, H / 2 - 125), Vec2(0, 0.5f));
  // One button for three jobs. Its name and caption here hold only until the call of
  // updateIsChallengeCd below.
  m_pActionBtn = creatButton("", "btn_reset", 1, Vec2(x, H / 2 - 150));
  m_pActionTitle = dynamic_cast<engine::ui::Text*>(m_pActionBtn->getChildByName("title"));
  addChild(m_pActionBtn);
  // Must come after the caption, time, price and icon are made, as it uses those without a null
  // check.
  updateIsChallengeCd(IPublicData::m_nChallenge_cd > 0);
  schedule([this](float dt) { updateChallengeCD(dt); }, 1.0f, kTick);
}

engine::ui::Layout* JJCMainLayer::createArenaUsers(PanelParts& parts) {
  const float B = m_pBackground->getBoundingBox().size.width;
  auto* panel = engine::ui::Layout::create();
  panel->setTouchEnabled(true);
  panel->setContentSize(engine::Size(B / 4 - 20, 150));
  panel->setName("btn_layout");
  // The panel hangs down from its position, with 60 percent of its width to the left of it.
  panel->setAnchorPoint(Vec2(0.6f, 1));
  panel->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
  panel->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
  panel->setBackGroundColor(engine::Color3B(0, 0, 0));
  const engine::Size size = panel->getContentSize();
  struct Line {
    const char* sample;
    const char* name;
    float y;
    engine::ui::Text* PanelParts::*kept;
  };
  // Each entry names the PanelParts member that keeps its text, so updateArenaUsers can write to
  // it without searching by name. The samples stay until then. With a height of 150 the tops lie
  // at 150, 120, 90 and 60, and the button is centred at 15.
  for (const Line& l : {Line{"lv:60", "lvTxt", size.height, &PanelParts::lv},
                        Line{"rank:1258", "rankTxt", size.height * 4 / 5, &PanelParts::rank},
                        Line{"name:Tembrol", "nameTxt", size.height * 3 / 5, &PanelParts::name},
                        Line{"militaryRank:980", "militaryRankTxt", size.height * 2 / 5,
                             &PanelParts::militaryRank}}) {
    auto* t = engine::ui::Text::create(l.sample, kFont, 15 * uiScale());
    t->setAnchorPoint(Vec2(0.5f, 1));
    t->setPosition(Vec2(size.width / 2, l.y));
    t->setName(l.name);
    panel->addChild(t);
    parts.*l.kept = t;
  }
  parts.challenge = creatButton(CMsgTxt::getMsgTxt(411), "btn_challenge", 1,
                                Vec2(size.width / 2, size.height / 5 - 15));
  panel->addChild(parts.challenge);
  return panel;
}

// Minutes are not folded into hours: 125 seconds give "02:05" and 3725 give "62:05".
std::string JJCMainLayer::getformatTime(long seconds) {
  std::string out;
  ShareFunction::formatInts("%02d:%02d",
                            {saturate::toInt(seconds / 60), saturate::toInt(seconds % 60)}, out);
  return out;
}

// Every code gets a message: 49 for zero, 47 for the rest.
void JJCMainLayer::handleErrorCode(int code) { CPromptMsg::createMsg(code != 0 ? 47 : 49); }

void JJCMainLayer::redrawChallenges() {
  std::string out;
  ShareFunction::formatInts("%d/%d", {IPublicData::m_nNum_cur, IPublicData::m_nNum_max}, out);
  if (m_pChallenges != nullptr) m_pChallenges->setString(out);
}

// Puts the action button into one of three states. A cooldown comes first, even with no attempts
// left, and offers the reset; without one, remaining attempts offer new opponents for no shown
// price, and zero attempts offer a purchase. The time and its caption show only during a cooldown.
void JJCMainLayer::updateIsChallengeCd(bool coolingDown) {
  engine::ui::Text* title = m_pActionTitle;
  auto setTitle = [&](int id, const char* name) {
    if (title != nullptr) title->setString(CMsgTxt::getMsgTxt(id));
    // The name is what selectEvent acts on, so caption and name have to change together.
    if (m_pActionBtn != nullptr) m_pActionBtn->setName(name);
  };
  auto priceShown = [&](bool shown) {
    m_pPriceIcon->setVisible(shown);
    m_pPrice->setVisible(shown);
  };
  if (coolingDown) {
    m_pCdCaption->setVisible(true);
    m_pCdTime->setVisible(true);
    priceShown(true);
    m_pPrice->setString(ShareFunction::formatInt("%d", CSysParam::arenaResetCost()));
    setTitle(409, "btn_reset");
    m_pCdTime->setString(getformatTime(IPublicData::m_nChallenge_cd));
    redrawChallenges();
    return;
  }
  m_pCdCaption->setVisible(false);
  m_pCdTime->setVisible(false);
  if (IPublicData::m_nNum_cur != 0) {
    setTitle(410, "btn_change");
    priceShown(false);
    redrawChallenges();
  } else {
    setTitle(164, "btn_buy");
    priceShown(true);
    m_pPrice->setString(ShareFunction::formatInt("%d", IPublicData::m_nBuy_cost));
  }
}

void JJCMainLayer::updateChallengeCD(float) {
  // The cooldown is shared: JJCEnemyMsgLayer reads the same value before it sends an attack.
  IPublicData::m_nChallenge_cd = saturate::add(IPublicData::m_nChallenge_cd, -1);
  if (IPublicData::m_nChallenge_cd > 0) {
    updateIsChallengeCd(true);
  } else {
    // The tick goes on without a cooldown, which also brings a changed attempt count onto the
    // button within a second. The value is then -1, but this state does not draw it, and the next
    // line puts it back to 0.
    updateIsChallengeCd(false);
    IPublicData::m_nChallenge_cd = 0;
  }
}

// Needs the panels init made. Call it when a new draw is in IPublicData; it rewrites the texts and
// ids of the panels in use and hides the others.
void JJCMainLayer::updateArenaUsers() {
  const auto& users = IPublicData::m_arena_random_info.arena_users();
  const int n = users.size();
  for (int k = 0; k < kPanels; ++k) {
    engine::ui::Layout* panel = m_vecPanels[static_cast<size_t>(k)];
    const PanelParts& parts = m_vecPanelParts[static_cast<size_t>(k)];
    if (k >= n) {
      panel->setVisible(false);
      continue;
    }
    // The draw is shown from its end. With five users the panels take entries 4, 3 and 2; with two
    // they take 1 and 0, and the third is hidden.
    const msg::arena_info& o = users.Get(n - 1 - k);
    panel->setVisible(true);
    parts.lv->setString(formatted(252, {o.enemy_lv()}));
    parts.rank->setString(ShareFunction::formatInt("rank:%d", o.enemy_pos()));
    parts.name->setString(o.enemy_name());
    parts.militaryRank->setString(ShareFunction::formatInt("junxian:%d", o.enemy_rank()));
    const std::string id = ShareFunction::formatInt("%d", o.enemy_id());
    // Panel and button are separate senders in selectEvent, so each needs the id.
    panel->setUserObject(engine::String::create(id));
    parts.challenge->setUserObject(engine::String::create(id));
  }
}

// Reads back the id stored by updateArenaUsers. It returns false, leaving id as it was, for a null
// node or one without such a string.
bool JJCMainLayer::enemyOf(const engine::Node* node, int& id) {
  auto* text = node != nullptr ? dynamic_cast<engine::String*>(node->getUserObject()) : nullptr;
  if (text == nullptr) return false;
  id = text->intValue();
  return true;
}

void JJCMainLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // A press is dropped once the screen has left its parent, as it could still arrive while the
  // screen is going.
  if (type != engine::ui::Widget::TouchEventType::ENDED || getParent() == nullptr) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string name = node->getName();
  if (name == "btn_close") {
    runAction(engine::RemoveSelf::create());
  } else if (name == "btn_record") {
    auto request = baserequests::WithIdentity<msg::get_arena_report_send>();
    request.set_noreplay(1);
    baserequests::Send(85, request);
    engine::log("btn_record");
  } else if (name == "btn_rank") {
    baserequests::Send(86, baserequests::WithIdentity<msg::get_arena_rank_send>());
    engine::log("btn_rank");
  } else if (name == "btn_rule") {
    engine::log("btn_rule");
  } else if (name == "btn_reset" || name == "btn_buy") {
    const bool reset = name == "btn_reset";
    // The price is read at the press, from the same source the label was drawn from, and decides
    // both the dialog and the cost it shows.
    const int price = reset ? CSysParam::arenaResetCost() : IPublicData::m_nBuy_cost;
    CTipsLayer* tips = CTipsLayer::create();
    if (tips != nullptr) {
      // Exactly enough diamonds is enough. With fewer, the dialog only informs, and its callback
      // does nothing.
      if (IPublicData::m_nDiamond < price) {
        tips->setTitle(CMsgTxt::getMsgTxt(27));
        tips->setDesc(CMsgTxt::getMsgTxt(28));
        tips->setCallFunc([] {});
      } else {
        tips->setTitle(CMsgTxt::getMsgTxt(52));
        tips->setDesc(CMsgTxt::getMsgTxt(412));
        tips->setCost(price, RES_DIAMOND);
        // The dialog can outlast this screen, so its callback holds a reference that keeps the
        // layer alive.
        auto self = engine::hold(this);
        tips->setCallFunc([this, self, reset] {
          // Held does not mean open: if the screen was closed in the meantime, nothing is bought
          // or reset.
          if (getParent() == nullptr) return;
          if (reset) {
            baserequests::Send(84, baserequests::WithIdentity<msg::reset_arena_cd_send>());
          } else {
            baserequests::Send(88, baserequests::WithIdentity<msg::buy_arena_num_send>());
          }
        });
      }
    }
    if (reset) engine::log("btn_reset");
  } else if (name == "btn_change") {
    baserequests::Send(81, baserequests::WithIdentity<msg::pick_arena_random_send>());
    engine::log("btn_change");
  } else if (name == "btn_challenge") {
    engine::log("btn_challenge");
    // A panel not drawn yet has no opponent: its button does nothing.
    int id = 0;
    if (!enemyOf(node, id)) return;
    // Same order as in the opponent pop-up: cooldown, then attempts. Here an empty m_produce_info
    // stops the attack as well and leads to the armory.
    if (IPublicData::m_nChallenge_cd >= 1) {
      CPromptMsg::createMsg(45);
    } else if (IPublicData::m_nNum_cur > 0) {
      if (IPublicData::m_produce_info.troops_size() == 0) {
        if (CTipsLayer* tips = CTipsLayer::create()) {
          tips->setDesc(CMsgTxt::getMsgTxt(990));
          tips->setBtnName(CMsgTxt::getMsgTxt(991));
          tips->setCallFunc([] {
            // The base is looked up when the dialog is answered, not captured, since it may be
            // gone by then.
            if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->callFuncOpenArmory(kName);
          });
        }
      } else {
        // Noted before the attack is sent, so the opponent is already known when an answer comes.
        m_nChallengedEnemy = id;
        CCommonHandleMsg::getInstance()->sendStartArenaAttack(id);
      }
    } else {
      CPromptMsg::createMsg(46);
    }
  } else if (name == "btn_layout") {
    int id = 0;
    // A tap on the panel opens the opponent's details, while its button attacks at once. A pop-up
    // already in the scene blocks a second one.
    if (!enemyOf(node, id) || JJCEnemyMsgLayer::getJJCEnemyMsgLayer() != nullptr) return;
    for (const msg::arena_info& user : IPublicData::m_arena_random_info.arena_users()) {
      // Searched by id rather than by panel position, because the draw may have been replaced
      // since the panels were filled. An id no longer in it opens nothing.
      if (user.enemy_id() != id) continue;
      JJCEnemyMsgLayer::createWithArenaInfo(user);
      return;
    }
  }
}

// Claiming each touch is what brings its end to onTouchEnded.
bool JJCMainLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void JJCMainLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch == nullptr || m_pBackground == nullptr || getParent() == nullptr) return;
  // The background is a direct child of this layer, so its box and the converted point share one
  // space.
  if (!m_pBackground->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation())))
    runAction(engine::RemoveSelf::create());
}
