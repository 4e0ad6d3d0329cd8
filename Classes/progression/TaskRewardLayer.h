#pragma once
// The reward pop-up: an animation above the centre of the screen and, below
// it, one line per kind of resource gained (icon and "X %d"), in a fixed
// order: diamonds, gold, steel, army points, skill points, the five boss
// point kinds, freeze and mind points, then each card, spirit, skill book
// and experience book. Oil, experience, rank
// points and stamina are not listed.
//
// A child of the running scene at z-order 1044 named "TaskRewardLayer";
// takes every touch and closes on the first that ends. Closing after a
// reward that raised the player's level (the level given to setReward is at
// least 1 and below IPublicData::m_nLv) fires the custom event "levelUp"
// with that level. Main thread.

#include <vector>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"

namespace engine {
class Sprite;
}

class TaskRewardLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "TaskRewardLayer";
  static constexpr int kZOrder = 1044;

  // Adds the pop-up to the running scene; null when it cannot initialise.
  static TaskRewardLayer* create();
  bool init() override;

  // Fills the pop-up once, right after create: animation `animationId`, the
  // lines of `reward`, then one line per general spirit, skill book and
  // experience book given (each list may be null), and the level before the
  // reward (0: no level check).
  void setReward(int animationId, const msg::resource_info& reward, int preLv,
                 const google::protobuf::RepeatedPtrField<msg::general_spirit>* spirits = nullptr,
                 const google::protobuf::RepeatedPtrField<msg::general_skill>* skills = nullptr,
                 const google::protobuf::RepeatedPtrField<msg::general_book>* books = nullptr);
  // One line for `count` of resource `type`, hung below the lines so far.
  engine::Sprite* createRes(int type, int count);
  // Removes the pop-up and announces a level gained with the reward.
  void endShow();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  const std::vector<engine::Sprite*>& getLines() const { return m_vecResItem; }

 protected:
  friend struct engine::Creator;
  TaskRewardLayer() = default;

 private:
  std::vector<engine::Sprite*> m_vecResItem;  // children of the pop-up
  int m_nPreLv = 0;
  float m_fItemScale = 1.0f;
  bool m_bEnded = false;
};
