/*
 * Keeps the player's standing in the war, made up of a status, a countdown and the last
 * information reply, and draws it. initUIInfo sends request 296 and builds the widgets;
 * msgRecvCallbacks stores the answer in m_nStatus and m_info and calls updateState, which redraws
 * the texts and the join button. updateState also starts the one-second tick, and updateTime asks
 * 296 again when the countdown reaches 0, so that the new status gets drawn. A reply may come
 * before the widgets exist, so a null m_pJoinBtn serves as the sign that the content is not built
 * yet.
 */
#include "war/AllPVPIntroLayer.h"

#include <cstdio>

#include "arena/JJCRuleLayer.h"
#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "war/AllPVPRankLayer.h"
#include "war/AllPvpCampLayer.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;
using Touch = engine::ui::Widget::TouchEventType;

namespace {
const char* const kFont = "Microsoft YaHei";
constexpr int kStatusJoined = 1;
// Lies just above the range 2 to 9 in which the join button opens the camp; at this status the
// button is disabled.
constexpr int kStatusOver = 10;

engine::ui::Text* makeLabel(const std::string& text, const char* name) {
  auto* label = engine::ui::Text::create(text, kFont, 36 * uiScale());
  if (name != nullptr) label->setName(name);
  return label;
}

// One picture serves all three button states, so the pressed action is what makes a press visible.
// The corner anchor makes the position set later the button's lower left corner.
engine::ui::Button* makeButton(const char* picture, const char* name, int title) {
  auto* button = engine::ui::Button::create(picture, picture, picture,
                                            engine::ui::Widget::TextureResType::PLIST);
  button->setPressedActionEnabled(true);
  button->setName(name);
  button->setTitleFontName(kFont);
  button->setTitleFontSize(36 * uiScale());
  button->setTitleText(CMsgTxt::getMsgTxt(title));
  button->setAnchorPoint(Vec2(0, 0));
  return button;
}
}  // namespace

AllPVPIntroLayer* AllPVPIntroLayer::m_pThis = nullptr;

AllPVPIntroLayer* AllPVPIntroLayer::create() { return engine::createNode<AllPVPIntroLayer>(); }

AllPVPIntroLayer::~AllPVPIntroLayer() {
  // Only the registered instance clears the pointer: if a newer screen has taken it over in init,
  // destroying the older one leaves the newer one reachable.
  if (m_pThis == this) m_pThis = nullptr;
}

bool AllPVPIntroLayer::init() {
  if (!initWithType(TYPE_FIRST)) return false;
  // The frame names the layer after its kind; the war's entry is not the
  // legion battle's, which the legion camp closes with itself.
  setName(kName);
  m_pThis = this;
  return true;
}

void AllPVPIntroLayer::sendInfoRequest() {
  baserequests::Send(296, baserequests::WithIdentity<msg::get_allpvp_info_send>());
}

// Splits seconds into hours, minutes and seconds: 3725 gives 1, 125 / 60 = 2 and 5, so "01:02:05".
// The buffer is large enough for the greatest 64-bit value, whose 16 hour digits make 22
// characters and a closing zero.
std::string AllPVPIntroLayer::formatTime(long seconds) {
  if (seconds < 0) return "00:00:00";
  char text[30];
  std::snprintf(text, sizeof text, "%.2ld:%.2ld:%.2ld", seconds / 3600, seconds % 3600 / 60,
                seconds % 60);
  return text;
}

void AllPVPIntroLayer::initUIInfo() {
  // The request goes out on each call, while the content below is built only once: the first build
  // sets m_pJoinBtn, and a later call stops at the test.
  sendInfoRequest();
  if (m_pPanel == nullptr || m_pJoinBtn != nullptr) return;
  const float s = uiScale();
  const engine::Size size = m_pPanel->getContentSize();

  char banner[40];
  std::snprintf(banner, sizeof banner, "ui/kfz_zs_bg@%d.png", RESOLUTION);
  // If no view comes back, the rest of the screen is built without the banner.
  auto* picture = engine::ui::ImageView::create(banner);
  if (picture != nullptr) {
    picture->setName("banner");
    picture->setPosition(Vec2(size.width / 2, size.height * 0.72f));
    m_pPanel->addChild(picture);
  }

  const float line = size.height * 0.45f;
  engine::ui::Text* rewards = makeLabel(CMsgTxt::getMsgTxt(1520), "reward_lab");
  rewards->setAnchorPoint(Vec2(1, 0));
  rewards->setPosition(Vec2(size.width / 2 - 100 * s, line));
  m_pPanel->addChild(rewards);
  const char* const icons[] = {"zjm_ynyj_tb.png", "zjm_hnyj_tb.png",  "zjm_anyj_tb.png",
                               "zjm_zs_tb.png",   "zjm_jhsp_tb.png", "zjm_mhsp_tb.png"};
  // The icons run to the right from just beside the label. With a scale of 1 and a width of 1000
  // the label ends at 400 and the icons' left edges stand at 420, 530 and so on up to 970.
  for (int i = 0; i < 6; ++i) {
    engine::Sprite* icon = frameSprite(icons[i]);
    icon->setAnchorPoint(Vec2(0, 0));
    icon->setPosition(Vec2(size.width / 2 - 80 * s + i * 110 * s, line));
    m_pPanel->addChild(icon);
  }
  m_pScoreLab = makeLabel(CMsgTxt::getMsgTxt(1516), "my_score");
  m_pScoreLab->setAnchorPoint(Vec2(0, 0));
  m_pScoreLab->setPosition(Vec2(140 * s, line));
  // Hidden at first because its text is still the unfilled pattern; updateState puts the score in
  // and shows it once the status is above 0.
  m_pScoreLab->setVisible(false);
  m_pPanel->addChild(m_pScoreLab);

  m_pStatusBoard = frameSprite("jtz_czxx_bg.png");
  m_pStatusBoard->setName("jtz_czxx_bg");
  m_pStatusBoard->setAnchorPoint(Vec2(0.5f, 0));
  m_pStatusBoard->setPosition(Vec2(size.width / 2, 170 * s));
  m_pPanel->addChild(m_pStatusBoard);
  const engine::Size board = m_pStatusBoard->getContentSize();
  m_pWordsLab = makeLabel("", "words_lab");
  m_pWordsLab->setPosition(Vec2(board.width / 2, board.height * 0.7f));
  m_pStatusBoard->addChild(m_pWordsLab);
  m_pTimeLab = makeLabel("", "time_lab");
  m_pTimeLab->setPosition(Vec2(board.width / 2, board.height * 0.3f));
  m_pStatusBoard->addChild(m_pTimeLab);

  auto handler = [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); };
  struct Bottom {
    const char* picture;
    const char* name;
    int title;
  };
  const Bottom bottoms[] = {{"tyan_ls_hb_btn.png", "bresoult_btn", 212},
                            {"tyan_ls_hb_btn.png", "rule_btn", 672},
                            {"tyan_hs_hb_btn.png", "gobattle_btn", 670}};
  // The left edges stand at 0.12, 0.42 and 0.72 of the width. The join button has to stay third in
  // the table, as index 2 is what picks it for m_pJoinBtn.
  for (int i = 0; i < 3; ++i) {
    engine::ui::Button* button = makeButton(bottoms[i].picture, bottoms[i].name, bottoms[i].title);
    button->setPosition(Vec2(size.width * (0.12f + 0.3f * i), 40 * s));
    button->addTouchEventListener(handler);
    m_pPanel->addChild(button);
    if (i == 2) m_pJoinBtn = button;
  }
  // Disabled until a reply is drawn: m_nStatus starts at 0, so an earlier press would offer the
  // join before the real status is known.
  m_pJoinBtn->setEnabled(false);
  m_pJoinBtn->setUserData(nullptr);
  engine::ui::Text* tip = makeLabel("", "tip_lab");
  tip->setPosition(Vec2(m_pJoinBtn->getContentSize().width / 2, -30 * s));
  m_pJoinBtn->addChild(tip);
  // A reply that came during the unfold (an earlier screen's) has its state
  // kept: this screen's own reply draws it.
}

void AllPVPIntroLayer::updateState() {
  // Before the content exists (a reply during the unfold) only the status
  // and the kept reply change.
  if (m_pJoinBtn == nullptr) return;
  // The text number is 1500 plus the status, so status 3 shows text 1503. The status is whatever
  // the server sent, and a plain int sum that overflowed would be undefined.
  m_pWordsLab->setString(CMsgTxt::getMsgTxt(saturate::add(1500, m_nStatus)));
  m_pTimeLab->setString(CMsgTxt::getMsgTxt(685) + formatTime(m_nTimeCD));
  if (m_nStatus > 0) {
    std::string score;
    ShareFunction::formatInts(CMsgTxt::getMsgTxt(1516), {m_info.score()}, score);
    m_pScoreLab->setString(score);
    m_pScoreLab->setVisible(true);
  }
  // Title 64 with a live button is for the statuses without a branch below, 2 to 9 among them.
  // Status 0 offers the join; 1 and 10 leave nothing to press.
  int title = 64;
  bool enabled = true;
  if (m_nStatus == 0) {
    title = 1511;
  } else if (m_nStatus == kStatusJoined) {
    title = 1512;
    enabled = false;
  } else if (m_nStatus == kStatusOver) {
    title = 1510;
    enabled = false;
  }
  m_pJoinBtn->setTitleText(CMsgTxt::getMsgTxt(title));
  m_pJoinBtn->setEnabled(enabled);
  // With no time left the label is hidden and no tick is started. The isScheduled test keeps a
  // further reply from scheduling the tick anew while it runs.
  if (m_nTimeCD < 1) {
    m_pTimeLab->setVisible(false);
  } else if (!isScheduled(kTick)) {
    schedule([this](float dt) { updateTime(dt); }, 1.0f, kTick);
  }
}

void AllPVPIntroLayer::updateTime(float) {
  if (m_nTimeCD < 1) {
    if (m_pTimeLab != nullptr) m_pTimeLab->setVisible(false);
  } else {
    --m_nTimeCD;
    // From 2, the first tick shows "00:00:01" and the second "00:00:00"; that second one also
    // stops the tick and sends a single request, whose reply makes updateState hide the label.
    if (m_nTimeCD == 0) {
      unschedule(kTick);
      sendInfoRequest();
    }
    if (m_pTimeLab != nullptr) {
      m_pTimeLab->setString(CMsgTxt::getMsgTxt(685) + formatTime(m_nTimeCD));
    }
  }
  // Stands outside both branches, so the camp is also given the last "00:00:00".
  if (AllPvpCampLayer* camp = AllPvpCampLayer::getAllPvpCampLayer()) {
    camp->updateRemainTime(formatTime(m_nTimeCD));
  }
}

void AllPVPIntroLayer::selectItemEvent(engine::Ref* sender, Touch type) {
  if (type != Touch::ENDED || !isShown()) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  // The names given in initUIInfo are the keys here: a button renamed there would no longer do
  // anything.
  const std::string& name = node->getName();
  if (name == "gobattle_btn") {
    if (m_nStatus == 0) {
      CTipsLayer* dialog = CTipsLayer::create();
      if (dialog == nullptr) return;
      dialog->setLocalZOrder(LAYER_TAG_PROMPT_Z);
      dialog->setDesc(CMsgTxt::getMsgTxt(1513));
      dialog->setBtnName(CMsgTxt::getMsgTxt(1514));
      dialog->setCancelBtnName(CMsgTxt::getMsgTxt(1515));
      // The join is sent only from the dialog's callback. The lambda captures nothing, so it stays
      // valid even if this screen is gone by the time the dialog is answered.
      dialog->setCallFunc(
          [] { baserequests::Send(290, baserequests::WithIdentity<msg::join_allpvp_send>()); });
    } else if (m_nStatus >= 2 && m_nStatus <= 9) {
      // The range also keeps out numbers that have no meaning here: a status of 11 would leave the
      // button live, but a press does nothing.
      AllPvpCampLayer::startCreateAllPvpCampLayer();
    }
  } else if (name == "bresoult_btn") {
    AllPVPRankLayer::create();
  } else if (name == "rule_btn") {
    if (JJCRuleLayer* rules = JJCRuleLayer::create()) rules->setRuleMsg(1530, 8);
  }
}

void AllPVPIntroLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  switch (cmd) {
    case 290: {
      msg::join_allpvp_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) {
        return;
      }
      // The joined status is set here without waiting for an information reply; m_info keeps the
      // score and records it had.
      m_nStatus = kStatusJoined;
      updateState();
      return;
    }
    case 296: {
      // Parsed into a local first, so m_info, which the report screen reads, is replaced only by a
      // reply that parsed and reported no failure.
      msg::get_allpvp_info_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) {
        return;
      }
      m_info = reply;
      m_nStatus = reply.status();
      updateState();
      return;
    }
    default:
      return;
  }
}
