/*
 * Turns a part's table record into ready lists of frame names and plays them on sprites hung under
 * the entity. initPart has to come first: it expands each status into one record per direction,
 * and everything later only picks from those. SetStatus chooses the entry by status and target
 * angle, while update either turns the part or advances the frames of the direction it faces. Both
 * end in SetSprite, which makes the main and overlay sprites on first use and swaps their frames
 * afterwards. The current entry index, the current and target angles and the start delay are the
 * state these steps share.
 */
#include "battlesim/CUnitPart.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "widgets/CAnimation.h"
#include "widgets/ShareFunction.h"

using engine::Vec2;

namespace {

// Built names are cut where a 260-byte buffer would end them.
constexpr size_t kMaxName = 259;
// Bounds on table numbers, so that a damaged row cannot make a part build
// without limit.
constexpr int kMaxDirections = 64;
constexpr int kMaxFrames = 256;

// A null dictionary or a missing key reads as the empty string, so the number readers below give 0
// for it and an optional table field needs no check by its caller.
std::string text(engine::Dictionary* dict, const char* key) {
  engine::String* value = dict != nullptr ? dict->valueForKey(key) : nullptr;
  return value != nullptr ? value->getString() : std::string();
}
int intOf(engine::Dictionary* dict, const char* key) { return std::atoi(text(dict, key).c_str()); }
float floatOf(engine::Dictionary* dict, const char* key) {
  return static_cast<float>(std::atof(text(dict, key).c_str()));
}
bool boolOf(engine::Dictionary* dict, const char* key) {
  engine::String* value = dict != nullptr ? dict->valueForKey(key) : nullptr;
  return value != nullptr && value->boolValue();
}

// The limit counts bytes, not characters.
std::string cut(std::string name) {
  if (name.size() > kMaxName) name.resize(kMaxName);
  return name;
}

// Fills the pattern's number slots in order: "gun_%d_%d.png" with {4, 2} is direction 4, frame 2.
std::string withInts(const std::string& pattern, const std::vector<int>& args) {
  std::string out;
  ShareFunction::formatInts(pattern, args, out);
  return cut(out);
}

// The chassis pattern with the map's ground word for its one "%s"; a pattern
// with anything else to fill is refused (empty name, one log line).
std::string withGround(const std::string& pattern, const std::string& ground) {
  std::string out;
  bool used = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    // "%%" stands for a plain percent sign and the first "%s" takes the ground word: "base_%s.png"
    // with "sand" gives "base_sand.png". A second "%s", a "%d" or a lone "%" at the end falls
    // through to the refusal.
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (i + 1 < pattern.size() && pattern[i + 1] == 's' && !used) {
      out += ground;
      used = true;
      ++i;
    } else {
      engine::log("format rejected: %s", pattern.c_str());
      return std::string();
    }
  }
  return cut(out);
}

// Halves go away from zero: 0.5 gives 1, 2.5 gives 3 and -0.5 gives -1.
int roundHalfAway(float v) { return static_cast<int>(std::lround(v)); }

// The setting belongs to the texture, so it reaches every sprite drawn from the same one, not just
// this sprite.
void setAliased(engine::Sprite* sprite) {
  if (sprite != nullptr && sprite->getTexture() != nullptr) {
    sprite->getTexture()->setAliasTexParameters();
  }
}

}  // namespace

CUnitPart::CUnitPart(int nameId) : m_nNameId(nameId) {}

// Only the references are dropped here; the sprites are not taken off the entity.
CUnitPart::~CUnitPart() {
  hold(m_pMainPart, nullptr);
  hold(m_pColorPart, nullptr);
  hold(m_pHalfPart, nullptr);
  hold(m_pFullPart, nullptr);
}

// The new sprite is retained before the old one is released, so storing the sprite already in the
// slot cannot destroy it. Null empties the slot.
void CUnitPart::hold(engine::Sprite*& slot, engine::Sprite* sprite) {
  if (sprite != nullptr) sprite->retain();
  if (slot != nullptr) slot->release();
  slot = sprite;
}

bool CUnitPart::initPart(engine::Dictionary* part, CEntity* entity, int z) {
  m_sName = text(part, "name");
  m_fTurnSpeed = floatOf(part, "ts");
  // At least one direction is kept even when "num" is missing or 0, because the count is a divisor
  // here and a modulus in roundDir and SetDirNum.
  m_nDirNum = std::clamp(intOf(part, "num"), 1, kMaxDirections);
  m_fDirStep = 360.0f / static_cast<float>(m_nDirNum);
  m_pEntity = entity;
  const bool noflip = boolOf(part, "noflip");
  Vec2 tile(0, 0);
  if (CTileMap* map = CTileMap::getTileMap()) {
    tile = Vec2(map->getTileSize().width, map->getTileSize().height);
  }
  const std::string offsetText = text(part, "offset");
  const Vec2 offset =
      offsetText.empty() ? Vec2::ZERO : ShareFunction::strToPoint(offsetText.c_str());
  // The table gives the offset in tiles: 0.5 across on a 64-point tile is 32 points. Without a
  // tile map the tile counts as 0 x 0 and the part sits at the entity's origin.
  m_offset = Vec2(offset.x * tile.x, offset.y * tile.y);
  m_nZOrder = z;

  const bool chassis = m_sName == "chasis";
  std::string ground;
  if (chassis) {
    if (CTileMap* map = CTileMap::getTileMap()) ground = map->getChasisName();
  }
  // The status list is stored under the part's own name. When it is missing the part ends up with
  // no statuses, shows nothing and ignores turning, yet initPart still succeeds.
  auto* statuses =
      part != nullptr ? dynamic_cast<engine::Array*>(part->objectForKey(m_sName)) : nullptr;
  const size_t statusCount = statuses != nullptr ? statuses->count() : 0;
  for (size_t s = 0; s < statusCount; ++s) {
    auto* status = dynamic_cast<engine::Dictionary*>(statuses->getObjectAtIndex(s));
    if (status == nullptr) continue;
    PART_STRUCT entry;
    entry.m_nType = intOf(status, "type");
    entry.m_bLv = intOf(status, "lv") != 0;
    entry.m_bBlend = boolOf(status, "blend");
    const std::string path = text(status, "path");
    const std::string color = text(status, "color");
    const std::string animation = text(status, "animation");
    for (int d = 0; d < m_nDirNum; ++d) {
      SPRITE_STRUCT sprite;
      sprite.m_fAngle = m_fDirStep * static_cast<float>(d);
      sprite.m_nAction = intOf(status, "action");
      // The count is bounded because each frame adds a name for each direction; a negative count
      // becomes 0, which leaves an animated status without frames.
      sprite.m_nCount = std::clamp(intOf(status, "count"), 0, kMaxFrames);
      sprite.m_fDelay = floatOf(status, "delay");
      sprite.m_nRepeat = intOf(status, "repeat");
      // INT_MAX keeps the repeat test in update true for good in practice, so an endless animation
      // needs no special case there.
      if (sprite.m_nRepeat == 0) sprite.m_nRepeat = INT_MAX;
      sprite.m_fStart = floatOf(status, "start");
      sprite.m_sHalf = text(status, "half");
      sprite.m_sFull = text(status, "full");
      // Directions past the half circle borrow the picture of their mirror image. With 16
      // directions, 0 to 8 have their own pictures, and 12 uses picture 16 - 12 = 4 flipped. With
      // noflip each direction has its own picture.
      const bool own = d <= m_nDirNum / 2 || noflip;
      const int used = own ? d : m_nDirNum - d;
      sprite.m_bFlip = !own;
      if (m_nDirNum == 1) {
        if (sprite.m_nAction == 0) {
          // A still picture of a one-direction part is not number-formatted here, so outside the
          // chassis a "%d" in its path survives for SetSprite to fill with the level.
          sprite.m_vecFrame.push_back(chassis ? withGround(path, ground) : cut(path));
          if (!color.empty()) sprite.m_vecColorFrame.push_back(cut(color));
        } else {
          for (int f = 0; f < sprite.m_nCount; ++f) {
            sprite.m_vecFrame.push_back(withInts(path, {f}));
            if (!color.empty()) sprite.m_vecColorFrame.push_back(withInts(color, {f}));
          }
        }
        sprite.m_nAnimation = std::atoi(animation.c_str());
      } else {
        if (sprite.m_nAction == 0) {
          sprite.m_vecFrame.push_back(withInts(path, {used}));
          if (!color.empty()) sprite.m_vecColorFrame.push_back(withInts(color, {used}));
        } else {
          for (int f = 0; f < sprite.m_nCount; ++f) {
            sprite.m_vecFrame.push_back(withInts(path, {used, f}));
            if (!color.empty()) sprite.m_vecColorFrame.push_back(withInts(color, {used, f}));
          }
        }
        // The armature id may depend on the direction too, so its pattern is filled with the same
        // folded index as the picture.
        sprite.m_nAnimation = std::atoi(withInts(animation, {used}).c_str());
      }
      entry.m_vecSprite.push_back(std::move(sprite));
    }
    m_vecStatus.push_back(std::move(entry));
  }
  // The target angle is still 0 here, so the first picture is that of direction 0.
  SetStatus(STATUS_IDLE);
  return true;
}

bool CUnitPart::HasStatus(int status) const {
  for (const PART_STRUCT& entry : m_vecStatus) {
    if (entry.m_nType == status) return true;
  }
  return false;
}

int CUnitPart::GetStatus() const {
  if (m_nStatusIndex < 0 || m_nStatusIndex >= static_cast<int>(m_vecStatus.size())) return -1;
  return m_vecStatus[m_nStatusIndex].m_nType;
}

// The pointer stays good after initPart, since the status list grows only there.
CUnitPart::PART_STRUCT* CUnitPart::currentEntry() {
  if (m_nStatusIndex < 0 || m_nStatusIndex >= static_cast<int>(m_vecStatus.size())) return nullptr;
  return &m_vecStatus[m_nStatusIndex];
}

namespace {
// A missing picture is named once: every unit of a kind asks for the same
// frames several times a second. Past 4096 names each miss is logged again
// rather than remembered.
void logMissingFrame(const std::string& name) {
  static std::unordered_set<std::string> named;
  if (named.count(name) != 0) return;
  if (named.size() < 4096) named.insert(name);
  engine::log("CUnitPart::SetStatus getSpriteFrameByName fail %s", name.c_str());
}
}  // namespace

// The modulo closes the circle: with 16 directions 355 degrees is 15.8 steps, rounds to 16 and
// becomes direction 0.
int CUnitPart::roundDir(float angle) const { return roundHalfAway(angle / m_fDirStep) % m_nDirNum; }

void CUnitPart::makeStorage(const std::string& picture, int tag, engine::Sprite*& slot) {
  if (picture.empty() || m_pEntity == nullptr) return;
  const int id = std::atoi(picture.c_str());
  // A text that starts with a positive number is taken as an armature id, anything else as a frame
  // name. The armature is not put in the slot; ChangeStorage finds it by its tag.
  if (id >= 1) {
    CAnimation* animation = CAnimation::createAnimation(id, Vec2::ZERO);
    if (animation == nullptr) return;  // only the picture is missing
    animation->setVisible(false);
    m_pEntity->addChild(animation, m_nZOrder, tag);
    return;
  }
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(picture);
  if (sprite == nullptr) {
    logMissingFrame(picture);
    return;
  }
  sprite->setPosition(m_offset);
  // Storage pictures start hidden and are shown by ChangeStorage.
  sprite->setVisible(false);
  m_pEntity->addChild(sprite, m_nZOrder);
  hold(slot, sprite);
}

void CUnitPart::SetStatus(int status) {
  // A status the part does not know leaves the present picture running, except for STAND and DEAD,
  // which hide the part.
  if (!HasStatus(status)) {
    if (status == STATUS_STAND || status == STATUS_DEAD) setPartsVisible(false);
    return;
  }
  // This comes before the loop because it hides the colour overlay, which SetSprite shows again if
  // the new picture has one. Parts with an underscore in their name keep the visibility they had.
  if (m_sName.find('_') == std::string::npos) setPartsVisible(true);
  float t = m_fTargetAngle;
  // SetTargetDir may leave a target past 360 so that the turn goes the short way; a target of 450
  // means 90 here.
  if (t >= 360) t -= 360;
  for (size_t i = 0; i < m_vecStatus.size(); ++i) {
    PART_STRUCT& entry = m_vecStatus[i];
    if (entry.m_nType != status) continue;
    // If several entries share the status, each is applied in turn and the last one stays current.
    m_nStatusIndex = static_cast<int>(i);
    for (SPRITE_STRUCT& sprite : entry.m_vecSprite) {
      // The angle must match exactly, which suits the whole multiples of the step that
      // SetTargetDir stores. A one-direction part takes any angle, since its target is not
      // rounded.
      if ((m_nDirNum != 1 && sprite.m_fAngle != t) || sprite.m_vecFrame.empty()) continue;
      sprite.m_nFrame = 0;
      sprite.m_fElapsed = 0;
      sprite.m_nRepeatDone = 0;
      m_fStartDelay = sprite.m_fStart;
      SetSprite(sprite, entry.m_bLv);
      if (m_pMainPart != nullptr) {
        m_pMainPart->setBlendFunc(entry.m_bBlend ? ShareFunction::getAlphaBlend(1)
                                                 : engine::BlendFunc::ALPHA_PREMULTIPLIED);
      }
      if (m_pEntity != nullptr) {
        // The old picture leaves the entity before the reference is dropped, otherwise the entity
        // would go on drawing it beside the new one.
        if (m_pHalfPart != nullptr) m_pHalfPart->removeFromParent();
        hold(m_pHalfPart, nullptr);
        if (m_pEntity->getChildByTag(TAG_HALF_ANIMATION) != nullptr) {
          m_pEntity->removeChildByTag(TAG_HALF_ANIMATION);
        }
        if (m_pEntity->getChildByTag(TAG_FULL_ANIMATION) != nullptr) {
          m_pEntity->removeChildByTag(TAG_FULL_ANIMATION);
        }
        makeStorage(sprite.m_sHalf, TAG_HALF_ANIMATION, m_pHalfPart);
        if (m_pFullPart != nullptr) m_pFullPart->removeFromParent();
        hold(m_pFullPart, nullptr);
        makeStorage(sprite.m_sFull, TAG_FULL_ANIMATION, m_pFullPart);
      }
      if (m_pMainPart != nullptr) {
        // The status armature hangs on the main picture, which outlives a change of status, so the
        // previous one has to be removed by its tag.
        if (m_pMainPart->getChildByTag(TAG_STATUS_ANIMATION) != nullptr) {
          m_pMainPart->removeChildByTag(TAG_STATUS_ANIMATION);
        }
        if (sprite.m_nAnimation >= 1) {
          const engine::Size size = m_pMainPart->getContentSize();
          CAnimation* animation = CAnimation::createAnimation(
              sprite.m_nAnimation, Vec2(size.width / 2, size.height / 2));
          if (animation != nullptr) m_pMainPart->addChild(animation, 2, TAG_STATUS_ANIMATION);
        }
      }
      break;
    }
  }
}

// Shows the record's current frame. Once past the range check, it leaves a main sprite in place,
// so callers that come with a valid frame can rely on m_pMainPart.
void CUnitPart::SetSprite(SPRITE_STRUCT& sprite, bool lv) {
  if (sprite.m_nFrame < 0 || sprite.m_nFrame >= static_cast<int>(sprite.m_vecFrame.size())) return;
  m_sFrameName = sprite.m_vecFrame[sprite.m_nFrame];
  if (lv) {
    // Levels below 1, or a part without an entity, use the level 1 picture.
    const int level = m_pEntity != nullptr ? std::max(m_pEntity->getLv(), 1) : 1;
    std::string named;
    ShareFunction::formatInts(m_sFrameName, {level}, named);
    m_sFrameName = named.size() > 1023 ? named.substr(0, 1023) : named;
  }
  auto* cache = engine::SpriteFrameCache::getInstance();
  if (m_pMainPart != nullptr) {
    if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(m_sFrameName)) {
      m_pMainPart->setSpriteFrame(frame);
    } else {
      logMissingFrame(m_sFrameName);
    }
  } else {
    engine::Sprite* main = nullptr;
    if (!m_sFrameName.empty()) {
      main = engine::Sprite::createWithSpriteFrameName(m_sFrameName);
      if (main == nullptr) {
        logMissingFrame(m_sFrameName);
      }
    }
    // A blank sprite stands in for a missing picture, so that the part still has a node to flip,
    // tint and attach armatures to, and a later frame can be set on it.
    if (main == nullptr) main = engine::Sprite::create();
    main->setPosition(m_offset);
    if (m_pEntity != nullptr) m_pEntity->addChild(main, m_nZOrder);
    setAliased(main);
    hold(m_pMainPart, main);
  }
  m_pMainPart->setFlippedX(sprite.m_bFlip);

  if (sprite.m_vecColorFrame.empty()) {
    if (m_pColorPart != nullptr) m_pColorPart->setVisible(false);
    return;
  }
  // If the overlay has fewer frames than the main picture, its last one is held.
  const size_t index = std::min<size_t>(sprite.m_nFrame, sprite.m_vecColorFrame.size() - 1);
  const std::string& colorName = sprite.m_vecColorFrame[index];
  if (m_pColorPart == nullptr) {
    engine::Sprite* overlay = engine::Sprite::createWithSpriteFrameName(colorName);
    if (overlay == nullptr) {
      engine::log("CUnitPart::SetStatus getSpriteFrameByName fail %s", colorName.c_str());
      overlay = engine::Sprite::create();
    }
    overlay->setPosition(m_offset);
    if (m_pEntity != nullptr) m_pEntity->addChild(overlay, m_nZOrder);
    setAliased(overlay);
    hold(m_pColorPart, overlay);
  } else if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(colorName)) {
    m_pColorPart->setSpriteFrame(frame);
  } else {
    engine::log("CUnitPart::SetStatus getSpriteFrameByName fail %s", colorName.c_str());
  }
  m_pColorPart->setFlippedX(sprite.m_bFlip);
  m_pColorPart->setVisible(true);
}

// Rounds the target to a whole direction and arranges both angles so that the plain difference
// between them is the shorter way round.
void CUnitPart::SetTargetDir(float angle) {
  if (m_nDirNum == 1) {
    m_fTargetAngle = m_fCurAngle = angle;
    return;
  }
  const float a = static_cast<float>(roundHalfAway(angle / m_fDirStep)) * m_fDirStep;
  if (std::fabs(a - m_fCurAngle) > 180) {
    if (a > m_fCurAngle) {
      // From 10 to 337.5 the facing becomes 370, and the part turns down by 32.5 degrees instead
      // of up by 327.5.
      m_fCurAngle += 360;
      m_fTargetAngle = a;
    } else {
      // From 350 to 22.5 the target becomes 382.5, a turn of 32.5 degrees upward; update takes the
      // extra 360 off on arrival.
      m_fTargetAngle = a + 360;
    }
  } else {
    m_fTargetAngle = a;
  }
}

bool CUnitPart::TurnDir() {
  if (std::fabs(m_fCurAngle - m_fTargetAngle) < 1) m_fCurAngle = m_fTargetAngle;
  return m_fCurAngle == m_fTargetAngle;
}

void CUnitPart::update(float dt) {
  if (m_fTargetAngle != m_fCurAngle) {
    if (currentEntry() == nullptr) return;
    // The turn speed is in degrees per 0.02 seconds: a speed of 5 over 0.1 seconds turns 25
    // degrees. A speed of 0 or less jumps straight to the target.
    const float turn = m_fTurnSpeed * dt / 0.02f;
    float facing;
    if (turn <= 0) {
      facing = m_fTargetAngle;
    } else if (std::fabs(m_fTargetAngle - m_fCurAngle) <= turn) {
      facing = m_fTargetAngle;
      // Both angles lose the 360 together; if only one did, the part would start a full turn back.
      if (facing > 360) {
        facing -= 360;
        m_fTargetAngle -= 360;
      }
    } else {
      facing = m_fCurAngle + (m_fTargetAngle > m_fCurAngle ? turn : -turn);
    }
    // SetDirNum compares the new direction with the old facing, so it must run before m_fCurAngle
    // is changed. Frames do not advance during a turn.
    SetDirNum(roundHalfAway(facing / m_fDirStep));
    m_fCurAngle = facing;
    return;
  }
  if (m_fStartDelay > 0) m_fStartDelay -= dt;
  if (m_fStartDelay > 0) return;
  PART_STRUCT* entry = currentEntry();
  if (entry == nullptr) return;
  const int dir = GetRealDir();
  if (dir < 0 || dir >= static_cast<int>(entry->m_vecSprite.size())) return;
  SPRITE_STRUCT& sprite = entry->m_vecSprite[dir];
  // At most one frame passes per call and the time beyond the delay is dropped, so a long dt slows
  // the animation rather than skipping frames.
  sprite.m_fElapsed += dt;
  if (sprite.m_nAction < 1 || sprite.m_fElapsed < sprite.m_fDelay) return;
  if (sprite.m_nRepeatDone < sprite.m_nRepeat) {
    sprite.m_fElapsed = 0;
    ++sprite.m_nFrame;
    if (sprite.m_nFrame < static_cast<int>(sprite.m_vecFrame.size())) {
      SetSprite(sprite, entry->m_bLv);
    } else {
      sprite.m_nFrame = 0;
      ++sprite.m_nRepeatDone;
      // After the last round nothing is drawn, so the final frame stays on screen. With 3 frames
      // and 2 repeats the pictures run 0, 1, 2, 0, 1, 2 and rest on 2.
      if (sprite.m_nRepeatDone < sprite.m_nRepeat) SetSprite(sprite, entry->m_bLv);
    }
  } else if (sprite.m_nAction == 1) {
    SetStatus(STATUS_IDLE);
  }
}

// Sets facing and target together, so no turn follows. As in update, the picture is chosen while
// m_fCurAngle still holds the old facing.
void CUnitPart::setCurAngle(float angle) {
  if (currentEntry() == nullptr) return;
  SetDirNum(roundHalfAway(angle / m_fDirStep) % m_nDirNum);
  m_fCurAngle = m_fTargetAngle = angle;
}

void CUnitPart::SetDirNum(int direction) {
  PART_STRUCT* entry = currentEntry();
  if (entry == nullptr) return;
  const int d = direction % m_nDirNum;
  if (d < 0 || d >= static_cast<int>(entry->m_vecSprite.size())) return;
  // Staying within the same direction must not restart its animation, which would otherwise fall
  // back to frame 0 at each small step of a turn.
  if (d == roundDir(m_fCurAngle)) return;
  SPRITE_STRUCT& sprite = entry->m_vecSprite[d];
  sprite.m_nFrame = 0;
  sprite.m_fElapsed = 0;
  sprite.m_nRepeatDone = 0;
  m_fStartDelay = sprite.m_fStart;
  if (!sprite.m_vecFrame.empty()) SetSprite(sprite, entry->m_bLv);
}

int CUnitPart::GetRealDir() const { return roundDir(m_fCurAngle); }

// Folds the facing as initPart does for a part without noflip: of 16 directions, 12 answers 4,
// mirrored.
int CUnitPart::GetDir(bool& mirrored) const {
  const int r = GetRealDir();
  mirrored = r > m_nDirNum / 2;
  return mirrored ? m_nDirNum - r : r;
}

void CUnitPart::setPartsVisible(bool visible) {
  if (m_pMainPart != nullptr) m_pMainPart->setVisible(visible);
  // The overlay is hidden in both cases, because only SetSprite knows whether the current picture
  // has one.
  if (m_pColorPart != nullptr) m_pColorPart->setVisible(false);
  if (!visible) ChangeStorage(0);
}

void CUnitPart::ChangeStorage(int level) {
  if (level == m_nStorage) return;
  m_nStorage = level;
  // A level outside 0 to 2 is remembered but leaves the pictures as they are.
  if (level < 0 || level > 2) return;
  engine::Node* half =
      m_pEntity != nullptr ? m_pEntity->getChildByTag(TAG_HALF_ANIMATION) : nullptr;
  engine::Node* full =
      m_pEntity != nullptr ? m_pEntity->getChildByTag(TAG_FULL_ANIMATION) : nullptr;
  const bool showHalf = level == 1;
  const bool showFull = level == 2;
  // Each level is either a held sprite or an armature known by its tag, so both are looked up and
  // whichever exists is switched.
  if (m_pHalfPart != nullptr) m_pHalfPart->setVisible(showHalf);
  if (half != nullptr) half->setVisible(showHalf);
  if (m_pFullPart != nullptr) m_pFullPart->setVisible(showFull);
  if (full != nullptr) full->setVisible(showFull);
}

void CUnitPart::StartBlink() {
  // Stopping first keeps two blinks from adding up and starts the relative tint from white: 255
  // goes down to 127 in one second and back in the next.
  StopBlink();
  if (m_pMainPart == nullptr) return;
  engine::TintBy* darker = engine::TintBy::create(1.0f, -128, -128, -128);
  engine::Action* blink =
      engine::RepeatForever::create(engine::Sequence::create(darker, darker->reverse()));
  blink->setTag(TAG_BLINK);
  m_pMainPart->runAction(blink);
}

void CUnitPart::StopBlink() {
  if (m_pMainPart == nullptr) return;
  m_pMainPart->stopActionByTag(TAG_BLINK);
  // A blink stopped halfway would leave the picture dark. This also clears a colour given through
  // SetColorWithNatural.
  m_pMainPart->setColor(engine::Color3B::WHITE);
}

// The colour is not stored: before SetSprite has made the overlay, the call has no effect.
void CUnitPart::SetColor(const engine::Color3B& color) {
  if (m_pColorPart != nullptr) m_pColorPart->setColor(color);
}

void CUnitPart::SetColorWithNatural(const engine::Color3B& color) {
  if (m_pMainPart != nullptr) m_pMainPart->setColor(color);
}

void CUnitPart::SetOpacity(float opacity) {
  // Clamped before the cast, since converting a float outside the range of uint8_t is undefined.
  const auto value = static_cast<uint8_t>(std::clamp(opacity, 0.0f, 255.0f));
  if (m_pMainPart != nullptr) m_pMainPart->setOpacity(value);
  if (m_pColorPart != nullptr) m_pColorPart->setOpacity(value);
}

// Moves the two sprites only; m_offset is unchanged, so storage pictures made later still use the
// table's offset.
void CUnitPart::SetPosition(const Vec2& point) {
  if (m_pMainPart != nullptr) m_pMainPart->setPosition(point);
  if (m_pColorPart != nullptr) m_pColorPart->setPosition(point);
}

// Before a main picture exists the size is 1 x 1, not zero.
engine::Size CUnitPart::GetPartSize() const {
  return m_pMainPart != nullptr ? m_pMainPart->getContentSize() : engine::Size(1, 1);
}
