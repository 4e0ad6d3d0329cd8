/*
 * Fills one panel from a single stored server reply. initWithType sends request 140;
 * msgRecvCallbacks keeps the accepted answer in m_battleInfo and hands its status to setState,
 * which sizes the panel and starts the unfold, and initUIInfo then picks the layout for that
 * state. The layout helpers add children to m_pPanel, measuring down from its top edge in units of
 * uiScale(). Their order matters: addRewardRows fixes the two column positions that the total line
 * and extraReward reuse.
 */
#include "legionbattle/LBBattleResultLayer.h"

#include <string>
#include <vector>

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

namespace {
const char* const kFont = "Microsoft YaHei";

std::string score(int value, int maximum) {
  return std::to_string(value) + "/" + std::to_string(maximum);
}
}  // namespace

LBBattleResultLayer* LBBattleResultLayer::createWithType(LEGIONBATTLE_TYPE type) {
  return engine::createWith<LBBattleResultLayer>(
      [type](LBBattleResultLayer* l) { return l->initWithType(type); });
}

bool LBBattleResultLayer::initWithType(LEGIONBATTLE_TYPE type) {
  if (!LegionBattleBaseLayer::initWithType(type)) return false;
  auto request = baserequests::WithIdentity<msg::get_rb_info_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  baserequests::Send(140, request);
  return true;
}

// A reply that does not parse or reports a failure returns before m_bWaiting is touched, so a
// later good answer can still fill the window.
void LBBattleResultLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 140) return;
  msg::get_rb_info_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // The first success fixes the window for its whole life.
  if (!m_bWaiting) return;
  m_battleInfo = reply;
  m_bWaiting = false;
  setState(reply.status());
}

// The state is recorded even when there is no panel. The size must be set before the unfold, as
// initUIInfo measures its lines from the panel's content size.
void LBBattleResultLayer::setState(int state) {
  m_nState = state;
  if (m_pPanel == nullptr) return;
  const float s = uiScale();
  float height = 0;
  switch (state) {
    case STATE_NONE:
      height = 992;
      break;
    case STATE_FIRST:
    case STATE_SECOND:
      height = 396;
      break;
    case STATE_THIRD:
      height = 741;
      break;
    default:
      break;
  }
  // Heights are design units for a width of 1406. For STATE_NONE at scale 1 the panel is 1406 by
  // 992 and the close button lands at (1340, 927). An unlisted state leaves height at 0 and moves
  // neither.
  if (height > 0) {
    m_pPanel->setContentSize(engine::Size(1406 * s, height * s));
    if (engine::ui::Button* close = getCloseButton()) {
      close->setPosition(Vec2((1406 - 66) * s, (height - 65) * s));
    }
  }
  m_pPanel->setVisible(true);
  runOpenAction();
}

msg::get_rb_info_reply_rb_info LBBattleResultLayer::rowOf(bool own, bool* found) const {
  msg::get_rb_info_reply_rb_info row;
  *found = false;
  for (const auto& info : m_battleInfo.rb_info_list()) {
    if ((info.legion_id() == IPublicData::m_nLegion) != own) continue;
    row = info;
    *found = true;
  }
  return row;
}

// Only the font size is scaled here; x and y must arrive as final panel coordinates. The label is
// returned so that callers can change its anchor, for instance to (1, 0.5), which makes the text
// end at x.
engine::ui::Text* LBBattleResultLayer::addLabel(const std::string& text, float size,
                                                const char* name, float x, float y) {
  auto* label = engine::ui::Text::create(text, kFont, size * uiScale());
  label->setName(name);
  label->setPosition(Vec2(x, y));
  m_pPanel->addChild(label);
  return label;
}

void LBBattleResultLayer::addSeparator(float y) {
  engine::Sprite* line = frameSprite("tymb_fgx.png");
  line->setName("separator");
  line->setScaleX(0.81f);
  line->setPosition(Vec2(m_pPanel->getContentSize().width / 2, y));
  m_pPanel->addChild(line);
}

// Callers place the icon by its bottom left corner. The amount is centred 36 scaled units above
// that corner, so a caller that wants it level with a text line puts the icon 36 lower.
engine::Sprite* LBBattleResultLayer::createAnRes(RESOURCE_TYPE type, int amount) {
  const float s = uiScale();
  engine::Sprite* icon = frameSprite(ShareFunction::getResourcePicName(type));
  icon->setAnchorPoint(Vec2(0, 0));
  icon->setName("res_" + std::to_string(static_cast<int>(type)));
  auto* num = engine::ui::Text::create("x" + std::to_string(amount), kFont, 30 * s);
  num->setName("num");
  num->setAnchorPoint(Vec2(0, 0.5f));
  num->setPosition(Vec2(87 * s, 36 * s));
  icon->addChild(num);
  return icon;
}

void LBBattleResultLayer::addComparison(float top, const std::string& ownName,
                                        const std::string& enemyName, bool fromRows) {
  const float s = uiScale();
  const float mid = m_pPanel->getContentSize().width / 2;
  engine::ui::Text* vs = addLabel("VS", 50, "vs_lab", mid, top);
  vs->setTextColor(engine::Color4B(255, 255, 0, 255));
  addLabel(ownName, 36, "own_name", mid - 80 * s, top)->setAnchorPoint(Vec2(1, 0.5f));
  addLabel(enemyName, 36, "enemy_name", mid + 80 * s, top)->setAnchorPoint(Vec2(0, 0.5f));

  const int num = m_battleInfo.num();
  // The ceilings grow with the battle's size: num 10 gives 30 stars and 20 attacks, so with
  // fromRows false the lines read 0/30 and 0/20.
  const int maxStars = saturate::mul(3, num);
  const int maxAttacks = saturate::mul(2, num);
  bool ownFound = false;
  bool enemyFound = false;
  // These copies must live until the loop below ends, since each Column keeps a pointer to one of
  // them. A side with no row has counts of 0.
  const msg::get_rb_info_reply_rb_info own = rowOf(true, &ownFound);
  const msg::get_rb_info_reply_rb_info enemy = rowOf(false, &enemyFound);
  const float starY = top - 65 * s;
  const float attackY = top - 125 * s;
  engine::Sprite* star = frameSprite("jtz_xx.png");
  star->setName("star_pic");
  star->setPosition(Vec2(mid, starY));
  m_pPanel->addChild(star);
  engine::Sprite* attack = frameSprite("jtz_zg_jgcs_tb.png");
  attack->setName("attack_pic");
  attack->setPosition(Vec2(mid, attackY));
  m_pPanel->addChild(attack);
  struct Column {
    const char* star;
    const char* attack;
    const msg::get_rb_info_reply_rb_info* row;
    float x;
    float anchor;
  };
  const Column columns[] = {{"own_star", "own_attack", &own, mid - 80 * s, 1},
                            {"enemy_star", "enemy_attack", &enemy, mid + 80 * s, 0}};
  for (const Column& c : columns) {
    const int stars = fromRows ? c.row->star() : 0;
    const int attacks = fromRows ? c.row->attack_num() : 0;
    addLabel(score(stars, maxStars), 36, c.star, c.x, starY)->setAnchorPoint(Vec2(c.anchor, 0.5f));
    addLabel(score(attacks, maxAttacks), 36, c.attack, c.x, attackY)
        ->setAnchorPoint(Vec2(c.anchor, 0.5f));
  }
}

// Draws the heading at top and one line per tier below it, 65 units apart. For STATE_THIRD at
// scale 1 the panel height of 741 puts top at 366 and the lines at 301, 236 and 171.
void LBBattleResultLayer::addRewardRows(float top) {
  const float s = uiScale();
  const float width = m_pPanel->getContentSize().width;
  engine::ui::Text* head = addLabel(CMsgTxt::getMsgTxt(706), 33, "reward_head", width / 2, top);
  head->setTextColor(engine::Color4B(0, 255, 246, 255));
  m_fGoldX = width * 0.40f;
  m_fSteelX = width * 0.62f;
  const msg::resource_info* tiers[] = {&m_battleInfo.resource1(), &m_battleInfo.resource2(),
                                       &m_battleInfo.resource3()};
  const char* const names[] = {"reward_1", "reward_2", "reward_3"};
  for (int i = 0; i < 3; ++i) {
    const float y = top - (65 + 65 * i) * s;
    // Texts 696 to 698 label resource1 to resource3 in that order, so the ids, names and tiers
    // must stay in step.
    addLabel(CMsgTxt::getMsgTxt(696 + i), 30, names[i], width * 0.37f, y)
        ->setAnchorPoint(Vec2(1, 0.5f));
    engine::Sprite* gold = createAnRes(RES_GOLD, tiers[i]->gold());
    gold->setPosition(Vec2(m_fGoldX, y - 36 * s));
    m_pPanel->addChild(gold);
    engine::Sprite* steel = createAnRes(RES_STEEL, tiers[i]->steel());
    steel->setPosition(Vec2(m_fSteelX, y - 36 * s));
    m_pPanel->addChild(steel);
  }
}

void LBBattleResultLayer::initUIInfo() {
  // The unfold runs once per state; the layout is built once.
  if (m_pPanel == nullptr || m_nBuilds > 0) return;
  // Counted before the state is looked at, so even a state that draws nothing uses up the one
  // build.
  ++m_nBuilds;
  const float s = uiScale();
  const engine::Size size = m_pPanel->getContentSize();
  const float mid = size.width / 2;
  const float top = size.height;
  const int num = m_battleInfo.num();
  switch (m_nState) {
    case STATE_FIRST:
    case STATE_SECOND: {
      addLabel(std::to_string(num) + CMsgTxt::getMsgTxt(694), 50, "title_lab", mid, top - 60 * s);
      addSeparator(top - 124 * s);
      bool found = false;
      // Without a row of another legion, text 695 stands in for its name. The own name comes from
      // the player's legion data and needs no row.
      const msg::get_rb_info_reply_rb_info enemy = rowOf(false, &found);
      addComparison(top - 190 * s, IPublicData::m_legion_info.name(),
                    found ? enemy.legion_name() : CMsgTxt::getMsgTxt(695), false);
      return;
    }
    case STATE_THIRD: {
      addLabel(ShareFunction::formatInt(CMsgTxt::getMsgTxt(694), num), 50, "title_lab", mid,
               top - 60 * s);
      addSeparator(top - 124 * s);
      bool found = false;
      const std::string own = rowOf(true, &found).legion_name();
      const std::string enemy = rowOf(false, &found).legion_name();
      addComparison(top - 190 * s, own, enemy, true);
      addRewardRows(top - 375 * s);
      return;
    }
    case STATE_NONE:
      break;
    default:
      return;
  }
  // The outcome picks the upper part. 0 draws one centred line and ends; 4 gets a text title and
  // no comparison; other values get a header sprite and both scores. All but 0 go on to the
  // rewards.
  const int result = m_battleInfo.result();
  if (result == 0) {
    addLabel(CMsgTxt::getMsgTxt(711), 50, "none_lab", mid, top / 2);
    return;
  }
  if (result == 4) {
    addLabel(CMsgTxt::getMsgTxt(712), 50, "title_lab", mid, top - 80 * s);
  } else {
    engine::Sprite* header = engine::Sprite::create();
    header->setName("header");
    header->setPosition(Vec2(mid, top - 80 * s));
    const char* frame = result == 1 ? "zdjs_sl_wz.png" : result == 2 ? "zdjs_sb_wz.png"
                        : result == 3 ? "jtz_zg_pj_logo.png" : nullptr;
    if (frame != nullptr) header->setSpriteFrame(frame);
    m_pPanel->addChild(header, 1);
    if (result == 1) {
      engine::Sprite* back = frameSprite("jtz_zg_sl_bg.png");
      back->setName("header_bg");
      back->setPosition(Vec2(mid, top - 110 * s));
      m_pPanel->addChild(back, 0);
    } else if (result == 2 || result == 3) {
      addSeparator(top - 150 * s);
    }
    bool found = false;
    const std::string own = rowOf(true, &found).legion_name();
    const std::string enemy = rowOf(false, &found).legion_name();
    addComparison(top - 210 * s, own, enemy, true);
  }
  addRewardRows(top - 395 * s);
  addSeparator(top - 630 * s);
  const int times = m_battleInfo.times();
  const msg::resource_info* tiers[] = {&m_battleInfo.resource1(), &m_battleInfo.resource2(),
                                       &m_battleInfo.resource3()};
  // Summed in 64 bits, since three large int amounts could overflow an int before the narrowing.
  // With gold of 100, 50 and 20 and times 2, the line shows x340.
  long long gold = 0;
  long long steel = 0;
  for (const msg::resource_info* tier : tiers) {
    gold += tier->gold();
    steel += tier->steel();
  }
  const float totalY = top - 680 * s;
  addLabel(CMsgTxt::getMsgTxt(699), 30, "total_lab", size.width * 0.37f, totalY)
      ->setAnchorPoint(Vec2(1, 0.5f));
  engine::Sprite* totalGold = createAnRes(RES_GOLD, saturate::mul(saturate::toInt(gold), times));
  totalGold->setName("total_gold");
  totalGold->setPosition(Vec2(m_fGoldX, totalY - 36 * s));
  m_pPanel->addChild(totalGold);
  engine::Sprite* totalSteel =
      createAnRes(RES_STEEL, saturate::mul(saturate::toInt(steel), times));
  totalSteel->setName("total_steel");
  totalSteel->setPosition(Vec2(m_fSteelX, totalY - 36 * s));
  m_pPanel->addChild(totalSteel);
  m_fExtraY = top - 745 * s;
  addLabel(CMsgTxt::getMsgTxt(705), 30, "extra_lab", size.width * 0.37f, m_fExtraY)
      ->setAnchorPoint(Vec2(1, 0.5f));
  extraReward();
  addStamp();
}

// Zero amounts take no slot, so the icons shown leave no gaps. The array's order is the priority:
// with five kinds given, the first four are drawn and the fifth is only counted for the log.
void LBBattleResultLayer::extraReward() {
  const float s = uiScale();
  const msg::resource_info& extra = m_battleInfo.resource4();
  const std::pair<RESOURCE_TYPE, int> amounts[] = {
      {RES_DIAMOND, extra.diamond()},         {RES_BOSS_POINT, extra.boss_point()},
      {RES_BOSS_POINT_2, extra.boss_point_2()}, {RES_SKILL_POINT, extra.skill_point()},
      {RES_ARMY_POINT, extra.army_point()},   {RES_GOLD, extra.gold()},
      {RES_STEEL, extra.steel()}};
  int shown = 0;
  int given = 0;
  for (const auto& [type, amount] : amounts) {
    if (amount == 0) continue;
    ++given;
    if (shown == kExtraSlots) continue;
    // Column by column: first column upper, first lower, then the second.
    const int column = shown / 2;
    const int row = shown % 2;
    engine::Sprite* icon = createAnRes(type, amount);
    icon->setName("extra_res");
    // For a panel 992 high at scale 1, m_fExtraY is 247, so the upper icons sit at 141 and the
    // lower ones at 71. A third icon gets column 1, row 0 and opens the steel column.
    icon->setPosition(Vec2(column == 0 ? m_fGoldX : m_fSteelX, m_fExtraY - (106 + 70 * row) * s));
    m_pPanel->addChild(icon);
    ++shown;
  }
  if (given > kExtraSlots) {
    engine::log("LBBattleResultLayer: %d extra rewards, the first %d shown", given, kExtraSlots);
  }
}

void LBBattleResultLayer::addStamp() {
  const int result = m_battleInfo.result();
  const char* frame = result == 1 ? "jtz_zg_syfbzs_tb.png" : result == 2 ? "jtz_zg_syfbsb_tb.png"
                      : result == 3 ? "jtz_zg_syfbzp_tb.png" : nullptr;
  if (frame == nullptr) return;
  const engine::Size size = m_pPanel->getContentSize();
  engine::Sprite* stamp = frameSprite(frame);
  stamp->setName("stamp");
  stamp->setPosition(Vec2(size.width / 4, size.height / 4 * 3));
  stamp->setRotation(21);
  stamp->setScale(7.5f);
  stamp->setOpacity(0);
  m_pPanel->addChild(stamp, 2);
  // The four actions run together for 0.3 seconds: the stamp fades in from opacity 0, moves from
  // the upper left to the centre, shrinks from 7.5 to 2.5 and turns from 21 to -21 degrees. Its z
  // order of 2 keeps it above the header.
  stamp->runAction(engine::Spawn::create(
      engine::FadeIn::create(0.3f),
      engine::MoveTo::create(0.3f, Vec2(size.width / 2, size.height / 2)),
      engine::ScaleTo::create(0.3f, 2.5f), engine::RotateBy::create(0.3f, -42)));
}
