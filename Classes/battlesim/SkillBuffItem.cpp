/*
 * Builds a skill icon, flies it to its slot beside the boss bar and removes it when its time has
 * run out. initItem picks the slot, attaches the icon to the screen's resource layer and starts
 * the fly-in; callbackActionEnd then starts the timer that drives updateTimeCd. The static list
 * decides which slots are taken. It holds plain pointers, so an icon must leave it before it is
 * freed.
 */
#include "battlesim/SkillBuffItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Rect.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "widgets/CAnimation.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

std::vector<SkillBuffItem*> SkillBuffItem::m_vec_skillItem;

namespace {

const char* const kTimer = "SkillBuffItem::updateTimeCd";
constexpr int kIconZOrder = 100;
constexpr int kBuffAnimation = 88;

// Rounds up, so 4.2 seconds show as 5 and 0 appears only once the time is used up.
std::string secondsText(float seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(std::ceil(seconds)));
  return text;
}

}  // namespace

// The item is autoreleased before initItem, so a failed one is freed with the pool. A successful
// one is already attached to the resource layer, and the caller need not add it.
SkillBuffItem* SkillBuffItem::createItem(int skillId, int skillType, float duration) {
  auto* item = new (std::nothrow) SkillBuffItem();
  if (item == nullptr) return nullptr;
  item->autorelease();
  if (!item->initItem(skillId, skillType, duration)) return nullptr;
  return item;
}

// Empties only the list; the icons themselves stay attached to their layer.
void SkillBuffItem::clearSkillItem() { m_vec_skillItem.clear(); }

void SkillBuffItem::forget(SkillBuffItem* item) {
  m_vec_skillItem.erase(std::remove(m_vec_skillItem.begin(), m_vec_skillItem.end(), item),
                        m_vec_skillItem.end());
}

// Covers icons destroyed with their screen before the count-down ends, which would otherwise leave
// a dangling pointer in the list.
SkillBuffItem::~SkillBuffItem() { forget(this); }

bool SkillBuffItem::initItem(int skillId, int skillType, float duration) {
  engine::log("before SkillBuffItem::init");
  if (!Node::init()) return false;
  m_nSkillID = skillId;
  m_nType = skillType;
  m_fTime = duration;
  m_nPos = 0;
  // The slot: that of a counting icon of the same type, which makes way;
  // otherwise the lowest slot no counting icon holds.
  auto same =
      std::find_if(m_vec_skillItem.begin(), m_vec_skillItem.end(),
                   [this](const SkillBuffItem* other) { return other->m_nType == m_nType; });
  if (same != m_vec_skillItem.end()) {
    SkillBuffItem* other = *same;
    m_nPos = other->m_nPos;
    // The slot is read and the list entry erased before the removal, because removing the icon may
    // free it, and its destructor changes the list and would invalidate this iterator.
    m_vec_skillItem.erase(same);
    other->removeFromParent();
  } else {
    // With slots 0, 1 and 3 held, the search below stops at 2.
    auto taken = [](int slot) {
      return std::any_of(m_vec_skillItem.begin(), m_vec_skillItem.end(),
                         [slot](const SkillBuffItem* other) { return other->m_nPos == slot; });
    };
    while (taken(m_nPos)) ++m_nPos;
  }

  char picture[48];
  std::snprintf(picture, sizeof picture, "bossz_jn_%d.png", skillId);
  setName(picture);
  m_pSprite = engine::Sprite::createWithSpriteFrameName(picture);
  if (m_pSprite == nullptr) {
    engine::log("SkillBuffItem::initItem no picture %s", picture);
    return false;
  }
  addChild(m_pSprite);

  // The world-boss screen's resource layer is its child "boss_hud"; found by
  // name so that the simulation needs nothing of the screen.
  engine::Node* screen = ShareFunction::getLayerByTag(LAYER_TAG_BOSS_BATTLE);
  engine::Node* res = screen != nullptr ? screen->getChildByName("boss_hud") : nullptr;
  if (res == nullptr) return false;
  res->addChild(this, kIconZOrder);

  engine::Vec2 anchor, start, step;
  UIConfig* ui = UIConfig::getUIConfig();
  if (ui != nullptr) ui->getUIInfo("bossbattle", RESOLUTION, "buffitem", anchor, start);
  m_pSprite->setAnchorPoint(anchor);
  m_pSprite->setPosition(start);
  m_pSprite->setOpacity(0);
  engine::Vec2 aniAnchor, aniOffset;
  if (ui != nullptr) ui->getUIInfo("bossbattle", RESOLUTION, "buffani", aniAnchor, aniOffset);
  if (CAnimation* flash = CAnimation::createAnimation(kBuffAnimation, engine::Vec2::ZERO)) {
    flash->setAnchorPoint(aniAnchor);
    flash->setPosition(start + aniOffset);
    res->addChild(flash, kIconZOrder);
  }
  engine::Vec2 unused;
  if (ui != nullptr) ui->getUIInfo("bossbattle", RESOLUTION, "buffpos", unused, step);
  engine::Node* bar = res->getChildByName("bossz_jdt_bg");
  const engine::Rect box = bar != nullptr ? bar->getBoundingBox() : engine::Rect();
  // Slot 0 lies one step right of the bar's left edge, slot 2 three steps. The bar's box is in the
  // coordinates of the resource layer, and only the sprite moves, not this node.
  const engine::Vec2 target(box.getMinX() + static_cast<float>(m_nPos + 1) * step.x,
                            box.getMidY() + step.y);

  const float fontSize = 40.0f * uiScale();
  m_pLabel = engine::ui::Text::create(secondsText(duration), "Microsoft YaHei", fontSize);
  // Anchored at its top centre on the sprite's lower edge, the text hangs below the picture. As a
  // child of the sprite it also shrinks to half size with it.
  m_pLabel->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
  m_pLabel->setPosition(engine::Vec2(m_pSprite->getContentSize().width / 2, 0));
  m_pLabel->setVisible(false);
  m_pSprite->addChild(m_pLabel, 10);

  // The sprite stays invisible for the first 0.6 s while the flash plays. The count-down starts
  // only after the whole sequence, so an icon with a duration of 5 stays about 6.6 s in all.
  m_pSprite->runAction(engine::Sequence::create(
      engine::DelayTime::create(0.6f), engine::FadeIn::create(0.3f),
      engine::DelayTime::create(0.4f),
      engine::Spawn::create(engine::MoveTo::create(0.3f, target),
                            engine::ScaleTo::create(0.3f, 0.5f)),
      engine::CallFuncN::create([this](engine::Node* node) { callbackActionEnd(node); })));
  // Registered last, so an icon that failed above is never listed. One without a duration holds no
  // slot and goes right after the fly-in.
  if (duration > 0) m_vec_skillItem.push_back(this);
  engine::log("after SkillBuffItem::init");
  return true;
}

void SkillBuffItem::callbackActionEnd(engine::Node* /*node*/) {
  if (m_fTime > 0) {
    m_pLabel->setVisible(true);
    schedule([this](float dt) { updateTimeCd(dt); }, 0.1f, kTimer);
  } else {
    forget(this);
    removeFromParent();
  }
}

void SkillBuffItem::updateTimeCd(float dt) {
  // Subtracts the time really passed rather than a fixed 0.1, so late ticks do not lengthen the
  // effect.
  m_fTime -= dt;
  m_pLabel->setString(secondsText(m_fTime));
  if (m_fTime <= 0) {
    unschedule(kTimer);
    forget(this);
    removeFromParent();  // may free this icon: nothing follows
  }
}
