#pragma once
// The general bag: the pop-up, over the general panel's detail area, in
// which the player spends items on the selected general. Type 0 eats
// experience books (176), type 1 spirits (178, with the star-up blessing
// block), type 2 puts a skill book into a slot (181), type 3 composes books
// (182) and upgrades the slot's skill (180). One horizontal strip of items;
// replies rebuild it, hand the new records to the open general panel, or
// close the bag.
//
// A receiver of 176, 178, 180, 181 and 182 while it lives; on the running
// scene at z-order 1010 under the name "GeneralBagLayer". Bags of types 0 to
// 2 are reachable through getGeneralBagLayer; a type-3 bag is not. Every
// touch below it is swallowed; one that ends outside its panel closes it.
// Main thread only.
#include <string>
#include <vector>

#include "base/BaseRequests.h"
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

namespace engine {
class Label;
namespace ui {
class Layout;
class LoadingBar;
class ScrollView;
}  // namespace ui
}  // namespace engine

class GeneralBagLayer : public engine::Layer, public IMsgProcess {
 public:
  enum BAG_TYPE { BAG_EXPBOOK = 0, BAG_SPIRIT = 1, BAG_SKILL_SET = 2, BAG_SKILL_UPGRADE = 3 };
  // The strip draws every item held up to a bound that a list from the
  // server cannot pass: never below kMinItems, and always room for a book
  // of every skill of the skill table at every level.
  static constexpr int kMinItems = 200;
  static int maxItems();

  // A bag of type 0, 1 or 2 for a copy of `general`, its panel's top-left
  // corner at the screen point `pos`.
  static GeneralBagLayer* createWithType(int type, const msg::general_info& general,
                                         const engine::Vec2& pos);
  // A type-3 bag for the general `id` and the slot's skill `skill` (its num:
  // the books the upgrade needs).
  static GeneralBagLayer* createWithUpdateSkill(int type, int id, const msg::general_skill& skill,
                                                const engine::Vec2& pos);
  static GeneralBagLayer* getGeneralBagLayer();

  bool initWithType(int type, const msg::general_info& general, const engine::Vec2& pos);
  bool initWithType(int type, int id, const msg::general_skill& skill, const engine::Vec2& pos);
  virtual bool initWithPos(const engine::Vec2& pos);
  void msgRecvCallbacks(int cmd, void* data, int len) override;

  void setItem(const std::vector<msg::general_book>& books);
  void setItem(const std::vector<msg::general_spirit>& spirits);
  void setItem(const std::vector<msg::general_skill>& books, int slot);
  void setItem(const msg::general_spirit& spirit);
  void initBagItem();
  engine::Vec2 getPos(int i) const;
  void updateBtnState();
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void selectSkillEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // The star-up blessing block of a spirit strip.
  void createStarUpPart(const engine::Vec2& pos);
  engine::Label* createList(const engine::Vec2& pos, const std::string& title, int value, int gain);
  void updateCD(int gid, int cd, float percent);

  int getType() const { return m_nType; }
  int getSlot() const { return m_nSlot; }
  const msg::general_info& getGeneral() const { return m_general; }
  const msg::general_skill& getTargetSkill() const { return m_targetSkill; }
  engine::ui::Layout* getPanel() const { return m_pPanel; }
  engine::ui::ScrollView* getStrip() const { return m_pStrip; }
  const std::vector<engine::Node*>& getExtraNodes() const { return m_vecExtraNodes; }

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

 protected:
  friend struct engine::Creator;
  GeneralBagLayer() = default;
  ~GeneralBagLayer() override;

 private:
  void close();
  bool shown() const;
  void addExtra(engine::Node* node);
  void onEatBook(const void* data, int len);
  void onEatSpirit(const void* data, int len);
  void onSkillUpgrade(const void* data, int len);
  void onSkillSet(const void* data, int len);
  void onSkillCompose(const void* data, int len);

  int m_nType = 0;
  int m_nSlot = 0;
  engine::ui::Layout* m_pPanel = nullptr;
  std::vector<engine::Node*> m_vecExtraNodes;
  // The star-up block's countdown, bar and percent, kept while that block
  // (one of the extras) stands; null otherwise.
  engine::Label* m_pStarUpCd = nullptr;
  engine::ui::LoadingBar* m_pStarUpBar = nullptr;
  engine::Label* m_pStarUpText = nullptr;
  engine::Label* m_pAutoLabel = nullptr;
  msg::general_skill m_targetSkill;
  msg::general_info m_general;
  std::vector<msg::general_spirit> m_spirits;
  std::vector<msg::general_skill> m_skillBooks;
  std::vector<msg::general_book> m_expBooks;
  engine::ui::ScrollView* m_pStrip = nullptr;
  engine::ui::Widget* m_pTouchedItem = nullptr;
  baserequests::Awaited m_awaited{"GeneralBagLayer"};  // the uses sent

  static inline GeneralBagLayer* m_pGeneralBagLayer = nullptr;
};
