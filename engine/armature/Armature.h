#pragma once
// A skeletal animation node, played headless: it has the size and anchor of
// its data and plays movements through getAnimation(), but draws no bones.
//
// The armature steps its animation in a per-frame update, so it pauses with
// its node, waits while it is not running and follows the Director's time
// scale; each step is dt x the animation's speed scale. Events go to the
// callbacks set on getAnimation(), delivered one by one with the armature
// retained; once it leaves the running tree (a callback removed it) the rest
// of that step's events are dropped. Main thread.

#include <memory>
#include <string>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/base/BlendFunc.h"
#include "engine/scene/Node.h"

namespace engine {

class Armature : public Node {
 public:
  // The armature of that name from ArmatureDataManager; null, with one log
  // line, when the store has no such armature.
  static Armature* create(const std::string& name);

  ArmatureAnimation* getAnimation() const { return animation_.get(); }
  const std::string& getArmatureName() const { return data_->name; }

  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void update(float dt) override;
  // The tree dump shows the movement last played.
  std::string getDumpText() const override { return animation_->getCurrentMovementID(); }

 protected:
  Armature() = default;
  ~Armature() override;
  bool initWithName(const std::string& name);

 private:
  std::shared_ptr<const ArmatureData> data_;
  std::unique_ptr<ArmatureAnimation> animation_;
  BlendFunc blend_;
};

}  // namespace engine
