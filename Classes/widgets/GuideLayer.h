#pragma once
// The tutorial guide overlay: the pointing hand (animation 52, tag 999) on a
// widget or on a map tile, and the touch filter of the current step.
//
// A full-screen layer with no picture, on the running scene at z 1027 with
// no tag, made by the first getGuideLayer(); m_pGuide is it until it is
// destroyed (a screen change that clears the scene's layers removes it like
// any other). Its one-by-one listener swallows: while a step is active a
// touch on the target raises callGuideTouch(step) as the touch begins and
// goes on to the target; other touches are swallowed. Rules of the filter
// are in onTouchBegan.
//
// The hand is a child of the target or of the tile map, not of the overlay.
// The overlay holds a counted reference to the target and to the hand, so a
// target whose screen closes during its step is never touched freed; stop()
// removes only the hand it made (the base car on the map carries tag 999
// too). Destroying the overlay leaves a hand where it is.
//
// Main thread only.
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

class GuideLayer : public engine::Layer {
 public:
  static constexpr int kZOrder = 1027;
  static constexpr int kHandTag = 999;
  static constexpr int kHandAnimation = 52;

  // The overlay, made and added to the running scene when there is none.
  // Null only when it cannot be made.
  static GuideLayer* getGuideLayer();
  // stop() on the overlay when one exists; makes none.
  static void stopGuide();
  static GuideLayer* m_pGuide;

  ~GuideLayer() override;
  bool init() override;

  // Points the hand at `target` (its centre, z 1000) for `step`; a null
  // target blocks every touch until the next step or stop().
  void setGuide(int step, engine::Node* target);
  // Points the hand at a tile of the current map (draw order 3000); with
  // `filter` only touches on the tile get through, without it every touch
  // gets through and raises the event.
  void setGuideByMap(int step, const engine::Vec2& tile, bool filter);
  // Removes the hand and ends the step: every touch passes again.
  void stop();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  // Whether the filter of the current step swallows a touch at `location`
  // (screen coordinates); asks without raising anything.
  bool claimsTouchAt(const engine::Vec2& location) const;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  int getStep() const { return m_nStep; }
  engine::Node* getTarget() const { return m_pTarget; }
  const engine::Vec2& getMapPoint() const { return m_mapPoint; }
  bool isMapFilter() const { return m_bMapFilter; }

 protected:
  friend struct engine::Creator;
  GuideLayer() = default;

 private:
  // Replaces the held target and hand (each retained; null allowed).
  void holdTarget(engine::Node* target);
  void holdHand(engine::Node* hand);

  engine::Node* m_pTarget = nullptr;  // retained while set
  engine::Node* m_pHand = nullptr;    // retained while set
  int m_nStep = -1;
  engine::Vec2 m_mapPoint;
  bool m_bMapFilter = false;
};
