/*
 * Builds a small timed panel in code, without a layout file, and keeps its text current from the
 * shared figures in IPublicData. init makes both frames and the four labels up front; after that
 * showFull merely switches which of them are visible. The one-second tick asks belowCap first,
 * then either resets the countdown or steps it and rewrites the two times through refreshTimes.
 * The stamina value is read here and never changed.
 */
#include "campaign/StaminaLayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/Layout.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kTick = "StaminaLayer::updateTime";

std::string textWith(int id, const std::string& value, size_t max) {
  std::string out;
  if (!ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(id), {}, value, out, max)) return "";
  return out;
}
}  // namespace

StaminaLayer* StaminaLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<StaminaLayer>(), LAYER_TAG_PROMPT_Z, -1,
                                         "StaminaLayer");
}

// Hours are not wrapped into days: 3725 gives 01:02:05 and 90000 gives 25:00:00.
std::string StaminaLayer::timeformat(long seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, (seconds % 3600) / 60,
                seconds % 60);
  return text;
}

// At level 10 the cap is 69: 68 is below it, 69 and more are not.
bool StaminaLayer::belowCap() const { return IPublicData::m_nStamina < IPublicData::m_nLv + 59; }

bool StaminaLayer::init() {
  if (!engine::Layer::init()) return false;
  // Not given by the server yet (-1): counted as 0, so the first tick
  // starts a whole period instead of counting below zero.
  m_nCountdown = std::max(IPublicData::m_nStamina_cd, 0);
  const float u = uiScale();
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float s = screenScale(visible);

  engine::ui::Layout* panel = engine::ui::Layout::create();
  panel->setContentSize(engine::Size(638 * u, 300 * u));
  panel->setScale(s);
  panel->setAnchorPoint(engine::Vec2(0.5f, 1));
  // The anchor is the top edge, so half the scaled height is added to centre the panel: with both
  // scales 1 and a visible height of 960 it spans 630 down to 330.
  panel->setPosition(engine::Vec2(visible.width / 2, visible.height / 2 + 300 * u * s / 2));
  panel->setName("panel");
  addChild(panel);
  m_pPanel = panel;
  const engine::Size size = panel->getContentSize();

  const engine::Rect insets(50, 50, 20, 20);
  auto frame = [&](float height) -> engine::Node* {
    engine::Scale9Sprite* f = engine::Scale9Sprite::createWithSpriteFrameName("zjm_rwts_btn.png", insets);
    engine::Node* node = f;
    // A missing picture gives a plain node instead, so showFull can use the frame pointers
    // unchecked.
    if (node == nullptr) node = engine::Node::create();
    node->setContentSize(engine::Size(638 * u, height * u));
    node->setAnchorPoint(engine::Vec2(0.5f, 1));
    node->setPosition(engine::Vec2(size.width / 2, size.height));
    panel->addChild(node);
    return node;
  };
  m_pTallFrame = frame(300);
  m_pShortFrame = frame(240);
  m_pShortFrame->setVisible(false);

  // Rows hang from the panel's top, 60 high and 60 apart. The full message shares the row at 120
  // with the next-point time, so the two must not be visible together.
  auto line = [&](float below) {
    engine::Label* l = engine::Label::createWithSystemFont("", "Microsoft YaHei", 36 * u);
    l->setAnchorPoint(engine::Vec2(0.5f, 1));
    l->setDimensions(size.width, 60 * u);
    l->setPosition(engine::Vec2(size.width / 2, size.height - below * u));
    panel->addChild(l);
    return l;
  };
  CVipInfoData* vip = CVipInfoData::getVipInfoData();
  const int allowed =
      vip != nullptr ? vip->getStaminaBuyTimes(std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff))
                     : 0;
  m_pBuyLabel = line(60);
  std::string bought;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(33), {IPublicData::m_nStamina_buy, allowed}, "",
                                bought, 99);
  m_pBuyLabel->setString(bought);
  m_pNextLabel = line(120);
  m_pFullTimeLabel = line(180);
  m_pFullLabel = line(120);
  m_pFullLabel->setString(CMsgTxt::getMsgTxt(41));
  m_pFullLabel->setVisible(false);
  m_pNextLabel->setString(textWith(34, timeformat(m_nCountdown), 99));
  // The running period already covers one point, hence the minus 1: at level 10 with 60 stamina, a
  // 300-second period and 120 left, it is 8 * 300 + 120 = 2520, shown as 00:42:00.
  const long full = static_cast<long>(IPublicData::m_nLv + 59 - IPublicData::m_nStamina - 1) *
                        CSysParam::cdAddStamina() + m_nCountdown;
  m_pFullTimeLabel->setString(textWith(35, timeformat(full), 99));
  if (!belowCap()) showFull(true);
  schedule([this](float dt) { updateTime(dt); }, 1.0f, kTick);
  return true;
}

void StaminaLayer::showFull(bool full) {
  m_pNextLabel->setVisible(!full);
  m_pFullTimeLabel->setVisible(!full);
  m_pTallFrame->setVisible(!full);
  m_pFullLabel->setVisible(full);
  m_pShortFrame->setVisible(full);
}

void StaminaLayer::refreshTimes() {
  m_pNextLabel->setString(textWith(34, timeformat(m_nCountdown), 199));
  const long full = static_cast<long>(IPublicData::m_nLv + 59 - IPublicData::m_nStamina - 1) *
                        CSysParam::cdAddStamina() + m_nCountdown;
  m_pFullTimeLabel->setString(textWith(35, timeformat(full), 199));
}

void StaminaLayer::updateTime(float) {
  if (!belowCap()) {
    showFull(true);
    // Held at a whole period, so the count starts afresh once stamina drops below the cap.
    m_nCountdown = CSysParam::cdAddStamina();
    return;
  }
  showFull(false);
  // Reload and step fall in the same tick: a period of 300 shows 299 down to 0 and then 299 again,
  // 300 ticks a round.
  if (m_nCountdown <= 0) m_nCountdown = CSysParam::cdAddStamina();
  --m_nCountdown;
  refreshTimes();
}
