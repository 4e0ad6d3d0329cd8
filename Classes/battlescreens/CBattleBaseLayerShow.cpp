// The general-skill shows of an attack: two queues (attacker, defender) that
// play one show after the other, each recorded for the replay when it starts;
// the generals' cards at the start and their icons on the general bar.

#include <cstdint>

#include "battlescreens/CBattleBaseLayer.h"
#include "data/CGeneralSkillData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "widgets/ShareFunction.h"

namespace {

// The same z as makeBarPanel gives the troop and boss panels. Siblings with equal z are drawn in
// the order they were added, so shows started later appear over the panels.
constexpr int kShowZ = 10;
constexpr int kGeneralNameText = 100;
constexpr int kGeneralLevelText = 252;

// Text 100 with the general's name and level. The name comes from the
// server: it is put in as text, never read as a format.
std::string nameAndLevel(const std::string& pattern, const std::string& name, int level) {
  std::string text;
  ShareFunction::formatIntsText(pattern, {level}, name, text);
  return text;
}

// "<camp>_<gid>": the icon a general's skill badges gather under.
std::string iconName(int camp, int gid) {
  // makeGeneralIcon names the icon with this and badgeUnderGeneral looks it up again, so both must
  // go through here. The camp keeps the sides apart when both bring the same general: camp 1001
  // with general 7 gives "1001_7".
  std::string name;
  ShareFunction::formatInts("%d_%d", {camp, gid}, name);
  return name;
}

// Packs the side into a node's user data. The attacker becomes a null pointer and the defender a
// non-null one; onSkillShowEnd tests it for null, and it must not be dereferenced.
void* defenderFlag(bool defender) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(defender ? 1 : 0));
}

}  // namespace

// Returns true when the caller has to start the show itself, that is when the battle runs and
// nothing was queued. The show being played stays at the front until it ends. Of two different
// shows added while running, the first returns true, and the second returns false and is started
// by onSkillShowEnd.
bool CBattleBaseLayer::queueShow(std::deque<GENERAL_SKILL_SHOW>& queue,
                                 const GENERAL_SKILL_SHOW& show, bool running, bool oncePerSkill) {
  // In a battle a skill shows at most once while it waits or plays.
  for (const GENERAL_SKILL_SHOW& s : queue) {
    if (oncePerSkill && s.skillId == show.skillId) return false;
  }
  // Must be worked out before the push, after which the queue is no longer empty.
  const bool playNow = running && queue.empty();
  queue.push_back(show);
  return playNow;
}

void CBattleBaseLayer::addSkillShow(int camp, int skillId, int extra) {
  // A camp other than the player's own id counts as the defender.
  const bool defender = camp != IPublicData::m_nUID;
  std::deque<GENERAL_SKILL_SHOW>& queue = defender ? m_defShows : m_atkShows;
  GENERAL_SKILL_SHOW show;
  show.camp = camp;
  show.skillId = skillId;
  show.extra = extra;
  if (queueShow(queue, show, m_bStarted)) createSkillShowAni(queue.front(), defender);
}

// Starts what was queued before the battle ran. A show at the front carries no mark that it is
// playing, so a call during a show would play and record it a second time.
void CBattleBaseLayer::playQueuedShows() {
  if (!m_defShows.empty()) createSkillShowAni(m_defShows.front(), true);
  if (!m_atkShows.empty()) createSkillShowAni(m_atkShows.front(), false);
}

void CBattleBaseLayer::createSkillShowAni(const GENERAL_SKILL_SHOW& show, bool defender) {
  msg::gskill_send record;
  record.set_uid(show.camp);
  record.set_gid(show.extra);
  record.set_skill_id(show.skillId);
  record.set_time(m_fTimer);
  // Recorded before the check for the bar, so the replay list gets the show even when there is
  // nothing to draw it on. The time is the value of m_fTimer at the start of the show.
  m_vecGSkills.push_back(record);
  if (m_pGeneralBar == nullptr) return;

  const engine::Size bar = m_pGeneralBar->getContentSize();
  // The defender's show rises over the troop panel on the left, the attacker's over the boss panel
  // on the right. On a bar 1920 wide they stand at x 760 and 1110.
  engine::Node* panel = defender ? m_pTroopPanel : m_pBossPanel;
  const float top = panel != nullptr ? panel->getBoundingBox().getMaxY() : bar.height;
  makeShowPicture(show.skillId, defender, m_pGeneralBar,
                  engine::Vec2(defender ? bar.width / 2 - 200 : bar.width / 2 + 150, top - 50),
                  0.5f, [this](engine::Node* node) { onSkillShowEnd(node); });
}

// The picture starts its own height below the point, rises to it in half a second, waits one
// second and then calls onEnd, 1.5 seconds in total. Its tag is the skill id, which badgeShow
// later uses to spot a skill already shown under the icon.
engine::Node* CBattleBaseLayer::makeShowPicture(int skillId, bool flag, engine::Node* parent,
                                                const engine::Vec2& point, float anchorY,
                                                const std::function<void(engine::Node*)>& onEnd) {
  engine::Sprite* picture =
      engine::Sprite::createWithSpriteFrameName(ShareFunction::formatInt("gskill_%d.png", skillId));
  // An empty sprite replaces a missing picture, so the sequence still runs and onEnd still comes.
  // Without it the queue would stop at this show.
  if (picture == nullptr) picture = engine::Sprite::create();
  const engine::Size size = picture->getContentSize();
  picture->setAnchorPoint(engine::Vec2(0, anchorY));
  picture->setPosition(engine::Vec2(point.x, point.y - size.height));
  picture->setTag(skillId);
  picture->setUserData(defenderFlag(flag));
  if (parent != nullptr) parent->addChild(picture, kShowZ);

  std::string name;
  if (CGeneralSkillData* table = CGeneralSkillData::getGeneralSkilData()) {
    name = table->getSkillName(skillId);
  }
  const float font = 30 * uiScale();
  if (engine::Label* label = engine::Label::createWithSystemFont(name, "Microsoft YaHei", font)) {
    label->setAnchorPoint(engine::Vec2(0.5f, 1));
    label->setPosition(engine::Vec2(size.width / 2, -5));
    picture->addChild(label);
  }
  picture->runAction(
      engine::Sequence::create(engine::MoveBy::create(0.5f, engine::Vec2(0, size.height)),
                               engine::DelayTime::create(1.0f), engine::CallFuncN::create(onEnd)));
  return picture;
}

// Takes the finished show off its queue and starts the next one before the old picture shrinks
// into a badge, so the two movements overlap.
void CBattleBaseLayer::onSkillShowEnd(engine::Node* node) {
  const bool defender = node->getUserData() != nullptr;
  std::deque<GENERAL_SKILL_SHOW>& queue = defender ? m_defShows : m_atkShows;
  GENERAL_SKILL_SHOW done;
  if (!takeEndedShow(queue, node, done)) return;
  if (!queue.empty()) createSkillShowAni(queue.front(), defender);
  badgeUnderGeneral(node, m_pGeneralBar, done.camp, done.extra, done.skillId, 0.15f);
}

void CBattleBaseLayer::badgeUnderGeneral(engine::Node* picture, engine::Node* iconParent, int camp,
                                         int gid, int skillId, float below) {
  engine::Node* icon =
      iconParent != nullptr ? iconParent->getChildByName(iconName(camp, gid)) : nullptr;
  badgeShow(picture, icon, skillId, below);
}

// Turns the finished picture into a small badge under the general's icon. A skill that already has
// a badge there, found by tag, just loses its picture.
void CBattleBaseLayer::badgeShow(engine::Node* node, engine::Node* icon, int skillId, float below) {
  if (icon == nullptr) return;  // the picture stays where it is
  if (icon->getChildByTag(skillId) != nullptr) {
    node->removeFromParent();
    return;
  }
  // Taken while the picture still has its old parent. Converted back into the icon's coordinates
  // below, it lets the picture change parents without a visible jump.
  const engine::Vec2 world = node->getParent()->convertToWorldSpace(node->getPosition());
  const float height = node->getContentSize().height;
  const int w = static_cast<int>(node->getContentSize().width * 0.3f);
  // Leaving the parent could drop the last reference, so the picture is held until the icon owns
  // it. Cleanup is off because this runs from inside the picture's own action. Its children go,
  // which removes the skill's name.
  node->retain();
  node->removeFromParentAndCleanup(false);
  node->removeAllChildren();
  // Counts the badges already there: the icon's children less the frame from makeGeneralIcon. It
  // has to be read before the new badge is added.
  const int n = static_cast<int>(icon->getChildrenCount()) - 1;
  node->setPosition(icon->convertToNodeSpace(world));
  icon->addChild(node);
  node->release();
  // Badges form a row with gaps of 2. For a picture whose reduced width w is 40, the first three
  // go to x -20, 22 and 64.
  const float x = static_cast<float>(n * (w + 2) - w / 2);
  node->runAction(
      engine::Spawn::create(engine::ScaleTo::create(0.5f, 0.3f),
                            engine::MoveTo::create(0.5f, engine::Vec2(x, -height * below - 5))));
}

// Cards start 0.8 seconds apart, slide in for 0.5, stand for 0.5 and are removed. The third starts
// at 1.6 and goes at 2.6 seconds; a new card sets off 0.2 seconds before the previous one leaves.
void CBattleBaseLayer::createGeneralAni(
    const google::protobuf::RepeatedPtrField<msg::general_info>& generals, bool defender) {
  if (m_pGeneralBar == nullptr) return;
  const engine::Size bar = m_pGeneralBar->getContentSize();
  const std::string pattern = CMsgTxt::getMsgTxt(kGeneralNameText);
  int i = 0;
  for (const msg::general_info& g : generals) {
    engine::Sprite* card =
        engine::Sprite::createWithSpriteFrameName(ShareFunction::formatInt("box_%d.png", g.type()));
    if (card == nullptr) card = engine::Sprite::create();
    const engine::Size cardSize = card->getContentSize();
    // The anchor faces the middle of the bar: defenders come from the left and stop with their
    // right edge 10 short of the centre, attackers come from the right and stop 10 past it.
    card->setAnchorPoint(defender ? engine::Vec2(1, 0.5f) : engine::Vec2(0, 0.5f));
    card->setPosition(engine::Vec2(defender ? 0 : bar.width + cardSize.width, bar.height / 2));
    m_pGeneralBar->addChild(card, kShowZ);

    engine::Sprite* portrait =
        engine::Sprite::createWithSpriteFrameName(ShareFunction::formatInt("full_%d.png", g.gid()));
    if (portrait == nullptr) portrait = engine::Sprite::create();
    portrait->setPosition(engine::Vec2(cardSize.width / 2, cardSize.height / 2));
    card->addChild(portrait);
    float y = 390;
    for (int k = 0; k < 5; ++k) {
      engine::Sprite* slot = engine::Sprite::createWithSpriteFrameName(
          ShareFunction::formatInt("star_fill_%d.png", g.type() + 1));
      if (slot == nullptr) slot = engine::Sprite::create();
      slot->setAnchorPoint(engine::Vec2(0.5f, 0));
      slot->setPosition(engine::Vec2(100, y));
      portrait->addChild(slot);
      engine::Node* top = slot;
      // The empty slot is drawn in any case and a star is laid over it for the first star()
      // places: 3 stars fill the lower three of five.
      if (k < g.star()) {
        if (engine::Sprite* star = engine::Sprite::createWithSpriteFrameName(
                ShareFunction::formatInt("star_%d.png", g.type() + 1))) {
          star->setAnchorPoint(engine::Vec2(0.5f, 0));
          star->setPosition(engine::Vec2(100, y));
          portrait->addChild(star);
          top = star;
        }
      }
      // The next slot begins 10 above whatever was placed last, star or slot, so the column adapts
      // to the size of the pictures.
      y = top->getBoundingBox().getMaxY() + 10;
    }
    engine::Label* name = engine::Label::createWithSystemFont(
        nameAndLevel(pattern, g.name(), g.level()), "Microsoft YaHei", 48);
    if (name != nullptr) {
      name->setTextColor(engine::Color4B(255, 215, 0, 255));
      name->setAnchorPoint(engine::Vec2(0.5f, 0));
      name->setPosition(engine::Vec2(portrait->getContentSize().width / 2, 50));
      portrait->addChild(name);
    }
    const float endX = defender ? bar.width / 2 - 10 : bar.width / 2 + 10;
    card->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.8f * static_cast<float>(i)),
        engine::EaseOut::create(engine::MoveTo::create(0.5f, engine::Vec2(endX, bar.height / 2)),
                                3),
        engine::DelayTime::create(0.5f),
        engine::CallFuncN::create([this](engine::Node* node) { onShowEnd(node); })));
    ++i;
  }
}

void CBattleBaseLayer::onShowEnd(engine::Node* node) { node->removeFromParent(); }

// Also lists the icon in m_vecGeneralIcons; makeGeneralIcon alone does not.
engine::Node* CBattleBaseLayer::createGeneralIcon(engine::Node* parent, int camp,
                                                  const msg::general_info& general,
                                                  const engine::Vec2& anchor,
                                                  const engine::Vec2& point) {
  engine::Node* icon = makeGeneralIcon(parent, camp, general, anchor, point);
  m_vecGeneralIcons.push_back(icon);
  return icon;
}

engine::Node* CBattleBaseLayer::makeGeneralIcon(engine::Node* parent, int camp,
                                                const msg::general_info& general,
                                                const engine::Vec2& anchor,
                                                const engine::Vec2& point) {
  engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(
      ShareFunction::formatInt("head_%d.png", general.gid()));
  if (icon == nullptr) icon = engine::Sprite::create();
  icon->setName(iconName(camp, general.gid()));
  const engine::Size size = icon->getContentSize();
  const float h = size.height;
  engine::DrawNode* frame = engine::DrawNode::create(2);
  // Both sides use the height, so the head is taken to be square. At a height of 100 the frame is
  // 104 wide and, shifted by -2, runs from -2 to 102 around it.
  const engine::Vec2 square[4] = {engine::Vec2(0, 0), engine::Vec2(0, h + 4),
                                  engine::Vec2(h + 4, h + 4), engine::Vec2(h + 4, 0)};
  // Stays fully transparent for a type outside 0 to 4, so such a general has no visible outline.
  engine::Color4F outline(0, 0, 0, 0);
  switch (general.type()) {
    case 0:
      outline = engine::Color4F(1, 1, 1, 1);
      break;
    case 1:
      outline = engine::Color4F(0, 1, 0, 1);
      break;
    case 2:
      outline = engine::Color4F(0, 0, 1, 1);
      break;
    case 3:
      outline = engine::Color4F(1, 0, 1, 1);
      break;
    case 4:
      outline = engine::Color4F(1, 1, 0, 1);
      break;
    default:
      break;
  }
  frame->drawPolygon(square, 4, engine::Color4F(0, 0, 0, 0), 2, outline);
  frame->setPosition(engine::Vec2(-2, -2));
  icon->addChild(frame);
  if (general.level() > 0) {
    const std::string text =
        ShareFunction::formatInt(CMsgTxt::getMsgTxt(kGeneralLevelText), general.level());
    if (engine::Label* level = engine::Label::createWithSystemFont(text, "Microsoft YaHei", 36)) {
      level->setAnchorPoint(engine::Vec2(1, 0));
      level->setPosition(engine::Vec2(size.width - 2, 2));
      // The level goes on the frame and not on the icon. badgeShow takes off one child for the
      // frame when it counts badges, and a second direct child would shift the row by one place.
      frame->addChild(level);
    }
  }
  icon->setAnchorPoint(anchor);
  icon->setPosition(point);
  if (parent != nullptr) parent->addChild(icon);
  return icon;
}
