// The home base's HUD: the player panel, the resource panels, the buttons,
// the task strip's frame and the right-hand button list; its refresh from
// the player model and the list's layout.
//
// The HUD is laid out in design points: its root is the design height tall
// and as wide as the screen's aspect asks, scaled to the screen's height.
// Fixed offsets and font sizes are multiplied by FSCALE from resolution
// class 2 on; offsets read from ui.xml are used as they are.
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "base/CBuildingMenu.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CLevelupExpXml.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "social/CChatLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

namespace {

const char* const kFont = "Microsoft YaHei";
// The section name under which placement looks up each key of this layer.
const char* const kLayer = "CBaseLayer";

// The ui.xml placement of a HUD key; zero anchor and offset when missing.
struct Placement {
  engine::Vec2 anchor;
  engine::Vec2 offset;
  // Read for the task strip's text alone, where its height is the gap between lines.
  engine::Size size;
};
Placement placement(const char* key) {
  Placement p;
  if (UIConfig* ui = UIConfig::getUIConfig()) ui->getUIInfo(kLayer, RESOLUTION, key, p.anchor, p.offset, p.size);
  return p;
}

// Scales the font size itself, so callers pass the plain design size. The ui::Text widgets below
// do not go through here and scale theirs at the call.
engine::Label* label(const std::string& text, float size) {
  return engine::Label::createWithSystemFont(text, kFont, uiScaled(size));
}

// A node button with one sprite-frame picture for every state.
CNodeButton* nodeButton(const char* frame, const char* name) {
  engine::Sprite* look = engine::Sprite::createWithSpriteFrameName(frame);
  CNodeButton* button = CNodeButton::create(look, nullptr, nullptr);
  // The touch handlers tell buttons apart by this name, so renaming one means changing its branch
  // in selectEvent or selectItemEvent too.
  if (button != nullptr) button->setName(name);
  return button;
}

// A label at (70, 16) of a button: its caption.
engine::Label* caption(engine::Node* button, const std::string& text) {
  engine::Label* l = label(text, 30);
  if (l != nullptr && button != nullptr) {
    l->setPosition(engine::Vec2(uiScaled(70), uiScaled(16)));
    button->addChild(l);
  }
  // Returned so that the caller can keep it and rewrite the text later; null when the label could
  // not be made.
  return l;
}

// A fill in percent of `part` over `whole`: an empty bar for a capacity of
// 0 or less, and never outside 0..100.
float percentOf(long long part, long long whole) {
  // For example 1500 of 2000 gives 75, and 2500 of 2000 gives 125, which is cut to 100. The early
  // return also avoids a division by zero.
  if (whole <= 0) return 0.0f;
  const double p = static_cast<double>(part) / static_cast<double>(whole) * 100.0;
  return static_cast<float>(p < 0 ? 0 : (p > 100 ? 100 : p));
}

}  // namespace

// Searches direct children of the HUD root only, so buttons nested in a panel are not found by tag
// here. Gives null as long as there is no root.
engine::Node* CBaseLayer::hudChild(int tag) const {
  return m_pUILayout != nullptr ? m_pUILayout->getChildByTag(tag) : nullptr;
}

// Builds the HUD once and starts what keeps it current. The init methods use the root layout
// without testing it, so they may be called only inside the null check below.
void CBaseLayer::initLayer() {
  CBuildingMenu::removeMenu();
  engine::Director* director = engine::Director::getInstance();
  // The time scale belongs to the director and outlives scenes, so a speed set elsewhere would
  // otherwise go on here.
  director->setTimeScale(1.0f);

  const engine::Size visible = director->getVisibleSize();
  const engine::Size design = DEFAULT_RESOLUTION;
  const float s = design.height > 0 ? visible.height / design.height : 1.0f;
  m_pUILayout = engine::ui::Layout::create();
  if (m_pUILayout != nullptr) {
    // Example: a visible area of 1600 x 900 and a design height of 1200 give a scale of 0.75 and a
    // root of about 2133 x 1200, which scaled down covers 1600 x 900 again. Height is therefore
    // constant for the layout code and only the width varies.
    m_pUILayout->setContentSize(engine::Size(s > 0 ? visible.width / s : visible.width,
                                             design.height > 0 ? design.height : visible.height));
    // Anchored and placed at the centre, the scaled root covers the visible area exactly. Children
    // still measure from its lower left corner.
    m_pUILayout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pUILayout->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
    m_pUILayout->setScale(s);
    addChild(m_pUILayout, 1000);
    initButtonList();
    initPlayerPanel();
    initResourcePanels();
    initHudButtons();
    initTaskStrip();
    taskShow();
  }
  // These steps also run when the root could not be made, which is why the refresh methods test
  // their pointers first.
  sendFirstRequest();
  schedule(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::updateStaminaCd), 1.0f);
  schedule(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::updateBossInfo), 1.0f);
  // Must follow initHudButtons, which creates the arena tip with its default visibility; this sets
  // it from the model.
  updateRedTips();
}

// Makes the buttons hidden and without a useful position; showUI reveals them and updateButtonList
// gives the visible ones their places.
void CBaseLayer::initButtonList() {
  struct Entry {
    const char* name;
    const char* frame;
    int tag;
    int text;  // caption from the text table; 0: a label the refresh writes
  };
  // The order of the rows is the order of the places on screen. The tag is the number by which
  // showUI and isUIShow address the button, so it must be unique among the root's children.
  static const Entry kList[] = {
      {"activity_btn", "gncd_hd_btn.png", 104, 209}, {"btn_add_worker", "gncd_gr_btn.png", 2, 0},
      {"btn_add_shield", "gncd_bhd_btn.png", 3, 0},  {"vip_btn", "gncd_vip_btn.png", 102, 0},
      {"vip_buffer_btn", "gncd_jb_vip_btn.png", 103, 0},
      {"lotteryt_btn", "gncd_zyzh_btn.png", 101, 210},
      {"lotterys_btn", "gncd_spzh_btn.png", 105, 211},
      {"vipshop_btn", "gncd_vshop_btn.png", 107, 213},
  };
  for (const Entry& e : kList) {
    CNodeButton* button = nodeButton(e.frame, e.name);
    // One missing button does not stop the others: it gets no place in the list, and the later
    // ones close up.
    if (button == nullptr) {
      engine::log("CBaseLayer: HUD button %s could not be made", e.name);
      continue;
    }
    // The anchor is the lower right corner, so the list can be laid out leftwards from the right
    // edge whatever the pictures' widths.
    button->setAnchorPoint(engine::Vec2(1, 0));
    button->setVisible(false);
    // Stays null until a release on activity_btn, where selectEvent sets it to 1.
    button->setUserData(nullptr);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
          selectEvent(sender, type);
        });
    m_pUILayout->addChild(button, 0, e.tag);
    m_vecButtonList.push_back(button);
    if (e.text != 0) {
      caption(button, CMsgTxt::getMsgTxt(e.text));
    } else if (e.tag == 2) {
      // The blank only creates the label; initUserInfo writes the current and maximum worker count
      // into it.
      m_pWorkerLabel = caption(button, " ");
    } else if (e.tag == 3) {
      m_pShieldLabel = caption(button, CMsgTxt::getMsgTxt(17));
      // A second line under the caption, 32 design points lower. Both start with the same text.
      m_pShieldTimeLabel = label(CMsgTxt::getMsgTxt(17), 30);
      if (m_pShieldTimeLabel != nullptr) {
        m_pShieldTimeLabel->setPosition(engine::Vec2(uiScaled(70), uiScaled(-16)));
        button->addChild(m_pShieldTimeLabel);
      }
    } else if (e.tag == 102) {
      m_pVipLabel = caption(button, " ");
    } else if (e.tag == 103) {
      // The button itself is kept besides its label, because initUserInfo and showUI hide it when
      // there is no VIP buff.
      m_pVipBuffBtn = button;
      m_pVipBuffLabel = caption(button, " ");
    }
  }
  updateButtonList();
}

// The panel is itself a button, and everything else is its child or grandchild. Positions are thus
// relative to the panel, and hiding tag 1 hides the whole group. If the panel fails, none of the
// parts are made.
void CBaseLayer::initPlayerPanel() {
  const Placement name = placement("name_bg");
  auto* panel = engine::ui::Button::create("zjm_jdt_bg_jy.png", "", "",
                                           engine::ui::Widget::TextureResType::PLIST);
  if (panel == nullptr) return;
  panel->setName("btn_staminaLayer");
  panel->setAnchorPoint(engine::Vec2::ZERO);
  panel->setPosition(name.offset);
  panel->setVisible(false);
  panel->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) {
    selectEvent(sender, t);
  });
  m_pUILayout->addChild(panel, 0, 1);

  auto* picture = engine::ui::Button::create("zjm_yhdj_tb.png", "", "",
                                             engine::ui::Widget::TextureResType::PLIST);
  if (picture != nullptr) {
    picture->setName("btn_exp");
    picture->setAnchorPoint(engine::Vec2::ZERO);
    // Negative offsets let the picture stick out to the left of and below the panel's corner.
    picture->setPosition(engine::Vec2(uiScaled(-117), uiScaled(-29)));
    picture->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
    panel->addChild(picture, 30);
  }
  m_pNameLabel = label(" ", 30);
  if (m_pNameLabel != nullptr) {
    m_pNameLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_pNameLabel->setPosition(engine::Vec2(uiScaled(48), uiScaled(61)));
    panel->addChild(m_pNameLabel, 20);
  }
  // Level, experience text and stamina icon hang on the picture, so they are made only if it
  // exists.
  if (picture != nullptr) {
    m_pLevelLabel = label(" ", 55);
    if (m_pLevelLabel != nullptr) {
      m_pLevelLabel->setPosition(engine::Vec2(uiScaled(75), uiScaled(70)));
      picture->addChild(m_pLevelLabel);
    }
    m_pExpText = engine::ui::Text::create(" ", kFont, uiScaled(30));
    if (m_pExpText != nullptr) {
      m_pExpText->setAnchorPoint(engine::Vec2(0, 0.5f));
      m_pExpText->setPosition(
          engine::Vec2(uiScaled(115), picture->getContentSize().height / 2 - uiScaled(9)));
      // Starts hidden, yet initUserInfo keeps its text up to date, so it can be shown at any time.
      m_pExpText->setVisible(false);
      picture->addChild(m_pExpText);
    }
    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("zjm_tl_tb.png")) {
      icon->setPosition(engine::Vec2(uiScaled(147), uiScaled(45)));
      picture->addChild(icon, 30);
    }
  }
  m_pExpBar = engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("zjm_jdt_ls.png"));
  if (m_pExpBar != nullptr) {
    m_pExpBar->setType(engine::ProgressTimer::Type::BAR);
    // With the midpoint at the left edge and a change rate in x only, the bar grows from left to
    // right at full height.
    m_pExpBar->setMidpoint(engine::Vec2(0, 0));
    m_pExpBar->setBarChangeRate(engine::Vec2(1, 0));
    m_pExpBar->setAnchorPoint(engine::Vec2::ZERO);
    m_pExpBar->setPosition(engine::Vec2(uiScaled(17), uiScaled(40)));
    panel->addChild(m_pExpBar);
  }
  m_pStaminaLabel = label(" ", 30);
  if (m_pStaminaLabel != nullptr) {
    m_pStaminaLabel->setPosition(engine::Vec2(uiScaled(155), uiScaled(21)));
    panel->addChild(m_pStaminaLabel);
  }
  // Has its own name and listener although it lies on the stamina panel, so its release leads to
  // the purchase dialog and not to the panel's popup.
  if (CNodeButton* buy = nodeButton("zjm_zj_tl_btn.png", "btn_buy_stamina")) {
    buy->setAnchorPoint(engine::Vec2::ZERO);
    buy->setPosition(engine::Vec2(uiScaled(257), uiScaled(3)));
    buy->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
    panel->addChild(buy);
  }
}

void CBaseLayer::initResourcePanels() {
  const float W = m_pUILayout->getContentSize().width;
  const Placement diamond = placement("diamond");
  m_pDiamondPanel = engine::Sprite::createWithSpriteFrameName("zjm_zy_bg.png");
  if (m_pDiamondPanel != nullptr) {
    m_pDiamondPanel->setAnchorPoint(engine::Vec2::ZERO);
    // The offset counts from the root's right edge, so a negative x moves the panel into the
    // screen.
    m_pDiamondPanel->setPosition(engine::Vec2(W, 0) + diamond.offset);
    m_pUILayout->addChild(m_pDiamondPanel);
    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("zjm_zs_tb.png")) {
      icon->setPosition(engine::Vec2(uiScaled(20), uiScaled(32)));
      m_pDiamondPanel->addChild(icon);
    }
    m_pDiamondLabel = label(" ", 30);
    if (m_pDiamondLabel != nullptr) {
      m_pDiamondLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
      m_pDiamondLabel->setPosition(engine::Vec2(uiScaled(85), uiScaled(35)));
      m_pDiamondPanel->addChild(m_pDiamondLabel);
    }
    if (CNodeButton* add = nodeButton("zjm_zj_ry_btn.png", "btn_add_diamond")) {
      add->setUserData(nullptr);
      add->setPosition(engine::Vec2(uiScaled(319), uiScaled(35)));
      // Uses the press callback and not a touch listener, so it arrives in selectItemEvent and not
      // in selectEvent.
      add->setPressCallback([this](engine::Ref* sender) { selectItemEvent(sender); });
      m_pDiamondPanel->addChild(add);
    }
  }
  // Steel, then gold: each panel is placed from the one before it.
  struct Panel {
    const char* key;
    const char* icon;
    // Addresses of the layer's own members, so that one loop can build both panels and store each
    // widget in its place.
    engine::Sprite** panel;
    engine::ui::Text** store;
    engine::ui::LoadingBar** bar;
    engine::Label** amount;
  };
  const Panel panels[] = {
      {"steel", "zjm_gt_tb.png", &m_pSteelPanel, &m_pSteelStoreText, &m_pSteelBar, &m_pSteelLabel},
      {"gold", "zjm_hj_tb.png", &m_pGoldPanel, &m_pGoldStoreText, &m_pGoldBar, &m_pGoldLabel},
  };
  // Without a diamond panel the chain starts at the right edge itself.
  float previousX = m_pDiamondPanel != nullptr ? m_pDiamondPanel->getPositionX() : W;
  for (const Panel& p : panels) {
    engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName("zjm_jdt_bg.png");
    *p.panel = panel;
    // The member has already been set to null, so later code skips this panel. previousX is
    // unchanged, and the next panel is placed from the last one that was made.
    if (panel == nullptr) continue;
    panel->setAnchorPoint(engine::Vec2::ZERO);
    // Only x is chained; y counts from the bottom each time. With the diamond panel at 1600 and
    // offsets of -450 for both, steel lands at 1150 and gold at 700.
    panel->setPosition(engine::Vec2(previousX, 0) + placement(p.key).offset);
    m_pUILayout->addChild(panel);
    previousX = panel->getPositionX();
    if (engine::Sprite* frame = engine::Sprite::createWithSpriteFrameName("zjm_zy_tb_bg.png")) {
      frame->setAnchorPoint(engine::Vec2::ZERO);
      frame->setPosition(engine::Vec2(uiScaled(-66), uiScaled(-6)));
      panel->addChild(frame, 10);
      if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(p.icon)) {
        icon->setPosition(engine::Vec2(uiScaled(20), uiScaled(32)));
        frame->addChild(icon);
      }
    }
    if (auto* title = engine::ui::Text::create(CMsgTxt::getMsgTxt(16), kFont, uiScaled(20))) {
      title->setAnchorPoint(engine::Vec2(0, 0.5f));
      title->setPosition(engine::Vec2(uiScaled(4), uiScaled(75)));
      panel->addChild(title);
    }
    *p.store = engine::ui::Text::create(" ", kFont, uiScaled(20));
    if (*p.store != nullptr) {
      (*p.store)->setAnchorPoint(engine::Vec2(0, 0.5f));
      (*p.store)->setPosition(engine::Vec2(uiScaled(104), uiScaled(75)));
      panel->addChild(*p.store);
    }
    *p.bar = engine::ui::LoadingBar::create("zjm_jdt_hs.png", engine::ui::Widget::TextureResType::PLIST);
    if (*p.bar != nullptr) {
      (*p.bar)->setDirection(engine::ui::LoadingBar::Direction::LEFT);
      (*p.bar)->setAnchorPoint(engine::Vec2::ZERO);
      (*p.bar)->setPosition(engine::Vec2(0, uiScaled(-1)));
      panel->addChild(*p.bar);
    }
    *p.amount = label(" ", 30);
    if (*p.amount != nullptr) {
      (*p.amount)->setAnchorPoint(engine::Vec2(0, 0.5f));
      (*p.amount)->setPosition(engine::Vec2(uiScaled(20), uiScaled(28)));
      panel->addChild(*p.amount);
    }
  }
}

void CBaseLayer::initHudButtons() {
  const float W = m_pUILayout->getContentSize().width;
  const float H = m_pUILayout->getContentSize().height;
  // The listener captures only the layer pointer, so it stays valid after the local lambdas here
  // are gone.
  auto hook = [this](engine::ui::Widget* button) {
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
  };
  // Makes, hides, hooks and adds one button. It takes the tag before the z order, while addChild
  // wants them the other way round. Gives null after logging when the button cannot be made, and
  // callers then skip what depends on it.
  auto place = [&](const char* frame, const char* name, engine::Vec2 anchor, engine::Vec2 at,
                   int tag, int z) -> CNodeButton* {
    CNodeButton* button = nodeButton(frame, name);
    if (button == nullptr) {
      engine::log("CBaseLayer: HUD button %s could not be made", name);
      return nullptr;
    }
    button->setAnchorPoint(anchor);
    button->setPosition(at);
    button->setVisible(false);
    hook(button);
    m_pUILayout->addChild(button, z, tag);
    return button;
  };
  const Placement medal = placement("medal");
  if (CNodeButton* b = place("gncd_xz_btn.png", "btn_medal", engine::Vec2::ZERO, medal.offset, 5, 5)) {
    caption(b, CMsgTxt::getMsgTxt(207));
    // The rank button is placed 20 to the right of the medal button's measured edge, so it follows
    // a change of that picture's width and is not made without it.
    if (CNodeButton* rank = place(
            "gncd_phb_btn.png", "btn_rank", engine::Vec2::ZERO,
            engine::Vec2(b->getBoundingBox().getMaxX() + uiScaled(20), medal.offset.y), 106, 106))
      caption(rank, CMsgTxt::getMsgTxt(212));
  }
  const Placement attack = placement("attack_btn");
  if (CNodeButton* b = place("gncd_cz_btn.png", "btn_attack", engine::Vec2::ZERO, attack.offset, 6, 0)) {
    // Shown or hidden by updateRedTips. As a child of the attack button it also disappears with
    // it.
    m_pArenaTip = engine::Sprite::createWithSpriteFrameName("zjm_hyq_tb.png");
    if (m_pArenaTip != nullptr) {
      m_pArenaTip->setName("arena_tips");
      m_pArenaTip->setAnchorPoint(engine::Vec2::ZERO);
      m_pArenaTip->setPosition(engine::Vec2(0, uiScaled(162)));
      b->addChild(m_pArenaTip);
    }
    // Attack, elite and all-PvP form a row, each placed from the right edge of the one before:
    // with attack ending at 200, elite starts at 210 in the lower resolution classes. If one
    // cannot be made, those after it are left out.
    if (CNodeButton* elite = place(
            "gncd_elite_btn.png", "btn_elite", engine::Vec2::ZERO,
            engine::Vec2(b->getBoundingBox().getMaxX() + uiScaled(10), b->getPositionY()), 21, 0)) {
      if (CNodeButton* war = place(
              "gncd_allpvp_btn.png", "btn_allpvp", engine::Vec2::ZERO,
              engine::Vec2(elite->getBoundingBox().getMaxX() + uiScaled(10), elite->getPositionY()),
              22, 0)) {
        m_pAllPvpLabel = label(" ", 30);
        if (m_pAllPvpLabel != nullptr) {
          // Anchored at the middle of its lower edge, so the text stays centred above the button
          // whatever its length.
          m_pAllPvpLabel->setAnchorPoint(engine::Vec2(0.5f, 0));
          m_pAllPvpLabel->setPosition(engine::Vec2(war->getContentSize().width / 2,
                                                   war->getContentSize().height + uiScaled(10)));
          war->addChild(m_pAllPvpLabel);
        }
      }
    }
  }
  const Placement shop = placement("shop_btn");
  // Not made through place, because its position depends on its own width: with a root width of
  // 2000, a button width of 200 and an offset of -20, x becomes 1780.
  CNodeButton* shopButton = nodeButton("gncd_jz_btn.png", "btn_shop");
  if (shopButton != nullptr) {
    shopButton->setAnchorPoint(engine::Vec2::ZERO);
    shopButton->setPosition(
        engine::Vec2(W - shopButton->getContentSize().width + shop.offset.x, shop.offset.y));
    shopButton->setVisible(false);
    hook(shopButton);
    m_pUILayout->addChild(shopButton, 0, 7);
    if (engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName("zjm_hyq_tb.png")) {
      badge->setAnchorPoint(engine::Vec2::ZERO);
      badge->setPosition(engine::Vec2(0, uiScaled(162)));
      // The number is a child of the badge, so both stay hidden until the badge is shown.
      badge->setVisible(false);
      shopButton->addChild(badge);
      m_pShopNumLabel = label(" ", 30);
      if (m_pShopNumLabel != nullptr) {
        m_pShopNumLabel->setPosition(
            engine::Vec2(badge->getContentSize().width / 2, badge->getContentSize().height / 2));
        badge->addChild(m_pShopNumLabel);
      }
    }
  }
  // These two sit at the left edge, symmetrical about half the height. The bugle stands on the
  // upper line, and the settings button, anchored at its top, hangs from the lower one: a root
  // height of 1200 gives 709 and 491 unscaled.
  place("gncd_lb_btn.png", "bugle_btn", engine::Vec2::ZERO, engine::Vec2(0, H / 2 + uiScaled(109)),
        9, 8);
  place("gncd_sz_btn.png", "set_btn", engine::Vec2(0, 1), engine::Vec2(0, H / 2 - uiScaled(109)),
        10, 7);
}

// Builds the frame and its empty labels. No member keeps them; they are told apart by name or by
// tag under the strip's button.
void CBaseLayer::initTaskStrip() {
  const float W = m_pUILayout->getContentSize().width;
  const Placement strip = placement("show_task_btn");
  auto* button = engine::ui::Button::create("zjm_rwts_btn.png", "", "",
                                            engine::ui::Widget::TextureResType::PLIST);
  if (button == nullptr) return;
  button->setName("task_show_btn");
  button->setPressedActionEnabled(true);
  button->setAnchorPoint(strip.anchor);
  const engine::Size size = button->getContentSize();
  // Here the offset counts inwards, so a positive x moves the strip left, unlike the resource
  // panels. With a root width of 2000, a strip width of 300 and an offset of 10, x is 1840; a
  // centre anchor then leaves 10 free at the right.
  button->setPosition(
      engine::Vec2(W - size.width / 2 - strip.offset.x, strip.offset.y + size.height / 2));
  button->setVisible(false);
  // selectEvent reads this as a packed task number; null stands for kind 0 and id 0.
  button->setUserData(nullptr);
  button->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) {
    selectEvent(sender, t);
  });
  m_pUILayout->addChild(button, 10, 11);

  const Placement tip = placement("show_task_tip_sp");
  if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("zjm_rwts_xbyd_tb.png")) {
    sprite->setName("task_show_tip_sp");
    sprite->setAnchorPoint(tip.anchor);
    // Tip and title are measured down from the strip's upper edge, the button at its foot up from
    // the lower one.
    sprite->setPosition(engine::Vec2(size.width / 2, size.height - tip.offset.y));
    button->addChild(sprite, 3);
  }
  const Placement content = placement("show_task_content_lab");
  engine::Label* title = label(" ", 30);
  // The lines below take their height from the title, so building stops here without it, and the
  // small button is not made either.
  if (title == nullptr) return;
  title->setAnchorPoint(content.anchor);
  title->setPosition(engine::Vec2(size.width / 2, size.height - content.offset.y));
  button->addChild(title, 4, 100);
  // Each y is the upper edge of a line, one text height and one gap below the last. A title at 180
  // with height 36 and a gap of 6 puts the first line at 138, and a line of the same height puts
  // the second at 96.
  float y = title->getPositionY() - title->getContentSize().height - content.size.height;
  for (int tag : {101, 102}) {
    engine::Label* line = label(" ", 30);
    // A line that fails leaves y unchanged, so the next one moves up into its place.
    if (line == nullptr) continue;
    line->setAnchorPoint(engine::Vec2(0.5f, 1));
    line->setPosition(engine::Vec2(size.width / 2, y));
    button->addChild(line, tag == 101 ? 5 : 6, tag);
    y = y - line->getContentSize().height - content.size.height;
  }
  const Placement skip = placement("show_task_skip_btn");
  auto* more = engine::ui::Button::create("zjm_rwts_more_btn.png", "", "",
                                          engine::ui::Widget::TextureResType::PLIST);
  if (more != nullptr) {
    more->setName("task_skip_btn");
    more->setPressedActionEnabled(true);
    more->setAnchorPoint(skip.anchor);
    more->setPosition(engine::Vec2(size.width / 2, skip.offset.y));
    more->setVisible(false);
    more->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) {
      selectEvent(sender, t);
    });
    // Tag 1 is counted among the strip's children, so it does not clash with the player panel's
    // tag 1 under the root.
    button->addChild(more, 7, 1);
  }
}

// Copies the player model into the HUD and can be repeated at any time. Each widget is tested on
// its own, so one that could not be made does not keep the others from being refreshed.
void CBaseLayer::initUserInfo() {
  if (m_pExpText != nullptr)
    m_pExpText->setString(ShareFunction::formatInt("%d", IPublicData::m_nExp));
  if (m_pExpBar != nullptr) {
    // The need is read for the next level, so level 10 reads entry 11. The saturating add keeps
    // the highest int from overflowing. 300 of 1200 points fill 25 percent, and a need of 0 leaves
    // the bar empty.
    const int needed = CLevelupExpXml::getLeveupNendExp(saturate::add(IPublicData::m_nLv, 1));
    m_pExpBar->setPercentage(needed == 0 ? 0.0f : percentOf(IPublicData::m_nExp, needed));
  }
  if (m_pLevelLabel != nullptr)
    m_pLevelLabel->setString(ShareFunction::formatInt("%d", IPublicData::m_nLv));
  if (m_pVipLabel != nullptr)
    m_pVipLabel->setString(ShareFunction::formatInt(CMsgTxt::getMsgTxt(252), IPublicData::m_nVipLv));
  std::string text;
  // If the formatting fails, the label keeps its former text; the same goes for stamina below.
  if (m_pWorkerLabel != nullptr &&
      ShareFunction::formatInts("%d/%d", {IPublicData::m_nCurWorker, IPublicData::m_nMaxWorker},
                                text))
    m_pWorkerLabel->setString(text);
  if (m_pNameLabel != nullptr) m_pNameLabel->setString(IPublicData::m_sNickName);
  if (m_pStaminaLabel != nullptr &&
      ShareFunction::formatInts("%d/%d ", {IPublicData::m_nStamina, staminaCap()}, text))
    m_pStaminaLabel->setString(text);
  if (m_pGoldLabel != nullptr)
    m_pGoldLabel->setString(ShareFunction::formatInt("%d ", IPublicData::m_nGold));
  if (m_pGoldBar != nullptr)
    m_pGoldBar->setPercent(percentOf(IPublicData::m_nGold, IPublicData::m_nGoldStore));
  if (m_pGoldStoreText != nullptr)
    m_pGoldStoreText->setString(ShareFunction::formatInt("%d ", IPublicData::m_nGoldStore));
  if (m_pSteelLabel != nullptr)
    m_pSteelLabel->setString(ShareFunction::formatInt("%d ", IPublicData::m_nSteel));
  if (m_pSteelBar != nullptr)
    m_pSteelBar->setPercent(percentOf(IPublicData::m_nSteel, IPublicData::m_nSteelStore));
  if (m_pSteelStoreText != nullptr)
    m_pSteelStoreText->setString(ShareFunction::formatInt("%d ", IPublicData::m_nSteelStore));
  if (m_pDiamondLabel != nullptr)
    m_pDiamondLabel->setString(ShareFunction::formatInt("%d ", IPublicData::m_nDiamond));
  // A buff only updates the text here; making the button visible is left to showUI. Without a buff
  // the button is hidden.
  if (IPublicData::m_nVip_lv_buff != 0) {
    if (m_pVipBuffLabel != nullptr)
      m_pVipBuffLabel->setString(
          ShareFunction::formatInt(CMsgTxt::getMsgTxt(252), IPublicData::m_nVip_lv_buff));
  } else if (m_pVipBuffBtn != nullptr) {
    m_pVipBuffBtn->setVisible(false);
  }
  // Hiding the buff button above may have left a hole in the list, so the places are dealt out
  // again afterwards.
  updateButtonList();
  // If a stage selection layer exists, it is refreshed along with the HUD.
  if (PVELevelSelectLayer* stages = PVELevelSelectLayer::getPVELevelSelectLayer())
    stages->updateRes(false);
}

// Has to run after each change of visibility in the list, as it moves only what is visible at that
// moment.
void CBaseLayer::updateButtonList() {
  if (m_pUILayout == nullptr) return;
  const float W = m_pUILayout->getContentSize().width;
  const engine::Vec2 first = placement("first_btn").offset;
  int n = 0;
  for (engine::Node* button : m_vecButtonList) {
    // A hidden button takes no place, so the visible ones stay packed without gaps.
    if (!button->isVisible()) continue;
    // Four to a row, filled leftwards, with further rows below. The sixth visible button has n =
    // 5, thus column 1 and row 1, and lies 150 left of and 200 below the first, before scaling.
    button->setPosition(engine::Vec2(W, 0) + first +
                        engine::Vec2(static_cast<float>(n % 4) * uiScaled(-150),
                                     static_cast<float>(n / 4) * uiScaled(-200)));
    ++n;
  }
}

void CBaseLayer::updateRedTips() {
  if (m_pArenaTip != nullptr) m_pArenaTip->setVisible(IPublicData::m_haveNewArenaReport);
}

// Group 0 switches everything handled here, a child's tag switches that child, 13 the chat and 14
// the resource panels. Other positive numbers, such as 12, change nothing.
void CBaseLayer::showUI(int group, bool visible) {
  if (m_pUILayout == nullptr) return;
  // Every kind below 12 but 0 names one HUD child by tag, as 101 to 107 do.
  auto isGroup = [](int g) { return (g != 0 && g < 12) || (g >= 101 && g <= 107); };
  if (group == 0) {
    // Not every number in the range has a child: the HUD built above gives none the tag 4 or 8,
    // hence the null test.
    for (int tag = 1; tag <= 11; ++tag)
      if (engine::Node* n = hudChild(tag)) n->setVisible(visible);
    for (int tag = 101; tag <= 107; ++tag)
      if (engine::Node* n = hudChild(tag)) n->setVisible(visible);
    if (CChatLayer* chat = CChatLayer::findChatLayer()) chat->setVisible(visible);
    setUserResVisible(visible);
    // The loop above has just switched tag 103 along with the rest, so without a buff the button
    // is hidden again, and this must happen before the places are dealt out.
    if (IPublicData::m_nVip_lv_buff == 0 && m_pVipBuffBtn != nullptr) {
      m_pVipBuffBtn->setVisible(false);
    }
    updateButtonList();
  } else if (isGroup(group)) {
    if (engine::Node* n = hudChild(group)) n->setVisible(visible);
    updateButtonList();
  } else if (group == 13) {
    if (CChatLayer* chat = CChatLayer::findChatLayer()) chat->setVisible(visible);
  } else if (group == 14) {
    setUserResVisible(visible);
  }
}

// Answers for HUD children only: 13 and 14, which showUI accepts, give false here. The result is
// the child's own flag and does not tell whether a parent is hidden.
bool CBaseLayer::isUIShow(int group) {
  if (group > 11 && !(group >= 101 && group <= 107)) return false;
  engine::Node* n = hudChild(group);
  return n != nullptr && n->isVisible();
}

// The three panels have no tag of their own and cannot be reached through hudChild, so they are
// switched through their members. A panel that could not be made is skipped.
void CBaseLayer::setUserResVisible(bool visible) {
  for (engine::Node* panel : {static_cast<engine::Node*>(m_pGoldPanel),
                              static_cast<engine::Node*>(m_pSteelPanel),
                              static_cast<engine::Node*>(m_pDiamondPanel)})
    if (panel != nullptr) panel->setVisible(visible);
}
