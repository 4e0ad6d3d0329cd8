#pragma once
// One visual part of an entity (chassis, hull, turret, door, ...): for every
// entity status it knows, one picture or frame animation per facing
// direction. It shows the one matching the entity's status and its own
// facing, turns toward a target angle at its own speed, runs its frame
// animations, mirrors the pictures of the second half of the circle, carries
// the side's colour overlay, the storage-level pictures of resource buildings
// and an optional armature animation, and blinks while selected.
//
// Angles are degrees clockwise from straight up. A part with n directions
// divides the circle into steps of 360 / n; direction d covers d x step.
// Frame names are built once, at initPart, from the unit configuration's
// name patterns (only "%d", and "%s" for the chassis ground word, are
// accepted: a damaged pattern gives an empty name, never a bad read).
//
// The entity that made a part owns it and deletes it; the pictures are
// children of the entity (the part keeps a reference to the ones it holds).
// Main thread only.

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {
class Dictionary;
class Node;
class Sprite;
}  // namespace engine

class CEntity;

class CUnitPart {
 public:
  // One direction of one status.
  struct SPRITE_STRUCT {
    std::vector<std::string> m_vecFrame;       // main-picture frame names
    std::vector<std::string> m_vecColorFrame;  // parallel; empty: no overlay
    float m_fAngle = 0;
    bool m_bFlip = false;
    int m_nAction = 0;  // 0 still; 1 or more animation (1 returns to idle when done)
    int m_nAnimation = 0;
    float m_fDelay = 0;
    int m_nCount = 0;
    int m_nFrame = 0;
    float m_fElapsed = 0;
    int m_nRepeat = 0;  // 0 in the table is stored as endless
    int m_nRepeatDone = 0;
    float m_fStart = 0;
    std::string m_sHalf;
    std::string m_sFull;
  };
  // One status entry.
  struct PART_STRUCT {
    std::vector<SPRITE_STRUCT> m_vecSprite;  // one per direction
    int m_nType = 0;
    bool m_bBlend = false;
    bool m_bLv = false;
  };

  // Node tags under the entity (storage armatures) and the main picture
  // (status armature); action tag of the blink.
  static constexpr int TAG_HALF_ANIMATION = 2222;
  static constexpr int TAG_FULL_ANIMATION = 3222;
  static constexpr int TAG_STATUS_ANIMATION = 1;
  static constexpr int TAG_BLINK = 10;

  explicit CUnitPart(int nameId);
  virtual ~CUnitPart();
  CUnitPart(const CUnitPart&) = delete;
  CUnitPart& operator=(const CUnitPart&) = delete;

  // Reads the part's record, builds its statuses and shows status 1; true.
  bool initPart(engine::Dictionary* part, CEntity* entity, int z);

  void SetStatus(int status);
  bool HasStatus(int status) const;
  // The current entry's type; -1 before any status was set.
  int GetStatus() const;

  void SetTargetDir(float angle);
  // Snaps when within 1 degree; whether the facing reached the target.
  bool TurnDir();
  // Turning, else the frame animation.
  void update(float dt);
  virtual void setCurAngle(float angle);
  virtual float getCurAngle() const { return m_fCurAngle; }
  virtual std::string getPartName() const { return m_sName; }
  virtual float getTurnSpeed() const { return m_fTurnSpeed; }
  virtual float getTargetDir() const { return m_fTargetAngle; }
  // The picture index of the current facing and whether it is mirrored.
  int GetDir(bool& mirrored) const;
  int GetRealDir() const;
  void SetDirNum(int direction);

  void setPartsVisible(bool visible);
  // 0 none, 1 half, 2 full.
  void ChangeStorage(int level);
  int getStorage() const { return m_nStorage; }
  void StartBlink();
  void StopBlink();
  void SetColor(const engine::Color3B& color);
  void SetColorWithNatural(const engine::Color3B& color);
  void SetOpacity(float opacity);
  void SetPosition(const engine::Vec2& point);
  engine::Size GetPartSize() const;
  engine::Sprite* getMainPart() const { return m_pMainPart; }
  engine::Sprite* getColorPart() const { return m_pColorPart; }
  // Storage pictures given by frame name, or null.
  engine::Sprite* getHalfPart() const { return m_pHalfPart; }
  engine::Sprite* getFullPart() const { return m_pFullPart; }
  const std::string& getFrameName() const { return m_sFrameName; }
  int getDirNum() const { return m_nDirNum; }

 private:
  void SetSprite(SPRITE_STRUCT& sprite, bool lv);
  // Replaces a held picture (releasing the old one).
  void hold(engine::Sprite*& slot, engine::Sprite* sprite);
  void makeStorage(const std::string& picture, int tag, engine::Sprite*& slot);
  PART_STRUCT* currentEntry();
  int roundDir(float angle) const;

  int m_nNameId;
  float m_fCurAngle = 0;
  std::string m_sName;
  float m_fTurnSpeed = 0;
  float m_fTargetAngle = 0;
  std::vector<PART_STRUCT> m_vecStatus;
  int m_nStatusIndex = -1;
  int m_nStorage = 0;
  float m_fStartDelay = 0;
  int m_nZOrder = 0;
  engine::Sprite* m_pMainPart = nullptr;   // held
  engine::Sprite* m_pColorPart = nullptr;  // held
  engine::Sprite* m_pHalfPart = nullptr;   // held
  engine::Sprite* m_pFullPart = nullptr;   // held
  std::string m_sFrameName;
  int m_nDirNum = 1;
  float m_fDirStep = 22.5f;
  engine::Vec2 m_offset;
  CEntity* m_pEntity = nullptr;
};
