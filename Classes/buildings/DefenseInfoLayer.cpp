/*
 * Turns the table rows of a defence building into stacked text lines. Both pages fetch the row for
 * m_nNameID at m_nBuildLv and move a position downwards, with one createList call per line. The
 * int overload of createList makes a text of the change and forwards to the string overload, which
 * sets title, value and change side by side; the timed kinds call the string overload directly
 * with their own seconds text. No entity is read, so the hit points shown are the table's value
 * for the level, not the building's current ones.
 */
#include "buildings/DefenseInfoLayer.h"

#include <cstdio>
#include <cstdlib>
#include <cmath>

#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/scene/Label.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"

using engine::Vec2;

namespace {
constexpr int kWall = 30000;
// The kinds whose ground and air values are times; the pages give them texts 795 and 796 in place
// of 752 and 753.
bool timed(int nameId) { return nameId == 30009 || nameId == 30010; }
// atoi stops where the number ends, so "7.5" gives 7, and a text that does not start with a number
// gives 0.
int wholeNumber(const std::string& text) { return std::atoi(text.c_str()); }
}  // namespace

DefenseInfoLayer* DefenseInfoLayer::createWithType(int entityId, int view) {
  return openFrame<DefenseInfoLayer>(entityId, view, 0, "DefenseInfoLayer");
}

// Dividing by 100.0 keeps the fraction: 150 gives "1.5s".
std::string DefenseInfoLayer::seconds(int hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fs", hundredths / 100.0);
  return text;
}

// The sign is written separately, so fabs strips it from the amount: -50 gives "- 0.5s" and 120
// gives "+ 1.2s". Only an exact 0 gives no text; 4 still prints "+ 0.0s".
std::string DefenseInfoLayer::secondsChange(int hundredths) {
  if (hundredths == 0) return std::string();
  char text[40];
  std::snprintf(text, sizeof text, "%s %.1fs", hundredths > 0 ? "+" : "-",
                std::fabs(hundredths / 100.0));
  return text;
}

// Calls ending in a literal 0 bind here, as int is the exact match. A line without a third text
// that wants the other overload has to pass std::string(), as the timed lines do.
engine::Label* DefenseInfoLayer::createList(const Vec2& pos, const std::string& title,
                                            const std::string& value, int change) {
  return createList(pos, title, value, changeText(title, change));
}

engine::Label* DefenseInfoLayer::createList(const Vec2& pos, const std::string& title,
                                            const std::string& value, const std::string& extra) {
  // Lines go on m_pBg when there is one and on the layout root otherwise; with neither, the labels
  // are made but attached to nothing.
  engine::Node* bg = m_pBg != nullptr ? static_cast<engine::Node*>(m_pBg) : m_RootNode;
  engine::Label* head = label(title, 30);
  head->setAnchorPoint(Vec2(0, 0.5f));
  head->setPosition(pos);
  engine::Label* number = label(value, 30);
  number->setAnchorPoint(Vec2(0, 0.5f));
  // The value starts 15 units after the measured end of the title, so it moves with the title's
  // length. The change starts 100 scaled units after the value's start, whatever the value's
  // width.
  number->setPosition(Vec2(pos.x + head->getContentSize().width + 15, pos.y));
  if (bg != nullptr) {
    bg->addChild(head);
    bg->addChild(number);
  }
  if (!extra.empty()) {
    engine::Label* third = label(extra, 30);
    third->setAnchorPoint(Vec2(0, 0.5f));
    third->setColor(engine::Color3B(0, 255, 246));
    third->setPosition(Vec2(number->getPositionX() + 100 * uiScale(), pos.y));
    third->setName("change");
    if (bg != nullptr) bg->addChild(third);
  }
  return number;
}

void DefenseInfoLayer::createMSGLayer() {
  CBuildingData* table = CBuildingData::getBuildingData();
  if (table == nullptr) return;
  const MapRow cur = table->getInfo(m_nNameID, m_nBuildLv);
  auto text = [](int id) { return CMsgTxt::getMsgTxt(id); };
  if (m_nNameID == kWall) {
    createList(msgOrigin(Vec2(890, 544)), text(550), std::to_string(CBuildingData::getHp(cur)), 0);
    return;
  }
  // Seven lines follow, 50 apart, so the design heights run from 630 down to 330.
  Vec2 at = Vec2(890, 630) * uiScale();
  const Vec2 step(0, 50 * uiScale());
  createList(at, text(550), std::to_string(CBuildingData::getHp(cur)), 0);
  at = at - step;
  // Each branch steps once between its two lines and leaves the second step to the shared code
  // below, which keeps the later lines at the same height for both.
  if (timed(m_nNameID)) {
    createList(at, text(795), seconds(CBuildingData::getGroundDemageStr(cur)), std::string());
    at = at - step;
    createList(at, text(796), seconds(CBuildingData::getAirDemageStr(cur)), std::string());
  } else {
    createList(at, text(752), std::to_string(CBuildingData::getGroundDemageStr(cur)), 0);
    at = at - step;
    createList(at, text(753), std::to_string(CBuildingData::getAirDemageStr(cur)), 0);
  }
  at = at - step;
  createList(at, text(106), std::to_string(wholeNumber(CBuildingData::getRangeOfFire(cur))), 0);
  at = at - step;
  createList(at, text(756), CBuildingData::getAttackTarget(cur), 0);
  at = at - step;
  createList(at, text(107), CBuildingData::getDemageType(cur), 0);
  at = at - step;
  createList(at, text(109), CBuildingData::getAttackFavourStr(cur), 0);
}

void DefenseInfoLayer::createLevelUpLayer() {
  CBuildingData* table = CBuildingData::getBuildingData();
  if (table == nullptr) return;
  const MapRow cur = table->getInfo(m_nNameID, m_nBuildLv);
  MapRow next = table->getInfo(m_nNameID, m_nBuildLv + 1);
  // At the top level the page compares the level with itself.
  if (next.empty()) next = cur;
  auto text = [](int id) { return CMsgTxt::getMsgTxt(id); };
  const Vec2 o = msgOrigin(Vec2(890, 544));
  const int level = CBuildingData::getLv(cur) > 0 ? CBuildingData::getLv(cur) : m_nBuildLv;
  const int hp = CBuildingData::getHp(cur);
  const int hpChange = CBuildingData::getHp(next) - hp;
  createList(o, text(558), std::to_string(level), level + 1);
  if (m_nNameID == kWall) {
    createList(o - Vec2(0, 70 * uiScale()), text(550), std::to_string(hp), hpChange);
    return;
  }
  // Six lines follow the level line, the first 50 design units under it; the wall's two lines
  // above are 70 apart.
  const Vec2 step(0, 50 * uiScale());
  Vec2 at = o - step;
  createList(at, text(550), std::to_string(hp), hpChange);
  at = at - step;
  const int ground = CBuildingData::getGroundDemageStr(cur);
  const int air = CBuildingData::getAirDemageStr(cur);
  // For the timed kinds these differences are hundredths too: from 300 to 250 is -50 and reads "-
  // 0.5s".
  const int groundChange = CBuildingData::getGroundDemageStr(next) - ground;
  const int airChange = CBuildingData::getAirDemageStr(next) - air;
  if (timed(m_nNameID)) {
    createList(at, text(795), seconds(ground), secondsChange(groundChange));
    at = at - step;
    createList(at, text(796), seconds(air), secondsChange(airChange));
  } else {
    createList(at, text(752), std::to_string(ground), groundChange);
    at = at - step;
    createList(at, text(753), std::to_string(air), airChange);
  }
  at = at - step;
  // The last three lines show the current row alone and pass 0 as the change.
  createList(at, text(106), std::to_string(wholeNumber(CBuildingData::getRangeOfFire(cur))), 0);
  at = at - step;
  createList(at, text(107), CBuildingData::getDemageType(cur), 0);
  at = at - step;
  createList(at, text(109), CBuildingData::getAttackFavourStr(cur), 0);
}
