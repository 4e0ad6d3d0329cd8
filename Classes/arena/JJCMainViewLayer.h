#pragma once
// The arena screen: the player's arena position, wins, challenges left and
// bought, the challenge cool-down, the reward of the position, three
// opponents and the first-ranked player, from "ui/JJCLayer_1.ExportJson".
//
// It keeps no arena data of its own: everything is read from IPublicData when
// drawn. It sends requests (80 on opening; 81, 84, 86, 88 from its buttons);
// the replies reach the global receiver, which stores them and calls the
// redraw entry points below while the screen is open. Its buttons open the
// records, the ranking (on reply 86), the rules and the opponent pop-up.
// Main thread only.

#include <string>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
namespace ui {
class Button;
class ImageView;
class Text;
}  // namespace ui
}  // namespace engine

class JJCMainViewLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "JJCMainViewLayer";
  static constexpr int kSlots = 3;

  // Opens the screen: adds it to the running scene under tag and z-order 1018
  // and its name, asks for the arena state (80), starts the tick and plays
  // its opening sound. Null without a running scene or a layout.
  static JJCMainViewLayer* create();
  // The running scene's child named "JJCMainViewLayer", or null.
  static JJCMainViewLayer* getJJCMainViewLayer();

  ~JJCMainViewLayer() override;
  // Builds the screen from its layout and starts the one-second tick; false
  // without the layout file. Does not place the screen (create does).
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // Redraws every arena value and the action button from IPublicData, and
  // makes sure the one-second tick runs (once, however often it is called).
  void initJJCData();
  // Shows the opponents of IPublicData::m_arena_random_info (the reply's last
  // in "image_1") and the first-ranked player; the first call of a screen
  // raises the script's layer-open event for 1018.
  void updateMatchData();
  // Shows the purchases made against the VIP level's limit.
  void setHaveBuyNum(int bought);
  // Shows the records red dot exactly when IPublicData::m_haveNewArenaReport
  // is set.
  void updateRedTips();
  // Guide hook: the opponent slot at index `a` (0 to 2), else null.
  engine::Node* getUINode(int a, int b);

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // The action button's mode from the shared state: 3 (buy) with no
  // challenges left, else 2 (change) without a cool-down, else 1 (reset).
  static int actionMode();
  // The purchase limit and reset right come from the higher of the VIP level
  // and the VIP buff level.
  static int vipLevel();

  engine::ui::Widget* getRoot() const { return m_pRoot; }
  engine::ui::Button* getActionButton() const { return m_pButton; }
  engine::ui::ImageView* getSlot(int i) const {
    return i >= 0 && i < kSlots ? m_pSlots[i] : nullptr;
  }
  engine::Node* getRecordRedTip() const { return m_pRecordRedTip; }

 protected:
  friend struct engine::Creator;
  JJCMainViewLayer() = default;

  // One second: redraws the position, challenges, reward, cool-down and the
  // action button, then counts the shared cool-down down (not below 0).
  void tickChallengeCd(float dt);
  void setUserRank(int rank);
  void setWinNum(int wins);
  void setChallengeNum(int left, int allowed);
  void setReward(int gold, int steel, int diamond);
  void setChallengeCD(int seconds);
  void setChangeBtn(const std::string& text, int mode);
  void updateNO1Data();

  engine::Node* m_pRecordRedTip = nullptr;  // the records red dot, owned by the tree
  int m_nHaveBuyNum = 0;                    // purchases made, as last shown

 private:
  void opened();
  void pressReset();
  void pressBuy();
  void showOpponent(int slot);
  void setText(engine::ui::Text* text, const std::string& value);

  engine::ui::Widget* m_pRoot = nullptr;        // owned by the tree
  engine::Sprite* m_pBackground = nullptr;
  engine::Size m_visibleSize;
  float m_fScaleY = 1;
  bool m_bOpenAnnounced = false;
  engine::ui::ImageView* m_pRankPanel = nullptr;  // "image_name"
  engine::ui::Text* m_pRankLab = nullptr;         // its "rank_lab"
  engine::ui::Button* m_pButton = nullptr;        // "button", renamed by its mode
  engine::ui::Text* m_pGold = nullptr;
  engine::ui::Text* m_pSteel = nullptr;
  engine::ui::Text* m_pDiamond = nullptr;
  engine::ui::Text* m_pName = nullptr;
  engine::ui::Text* m_pWins = nullptr;
  engine::ui::Text* m_pCount = nullptr;
  engine::ui::Text* m_pBought = nullptr;
  engine::ui::Text* m_pCdCaption = nullptr;
  engine::ui::Text* m_pCd = nullptr;
  engine::ui::ImageView* m_pNo1 = nullptr;        // "image_0"
  engine::ui::Text* m_pNo1Name = nullptr;         // its "no1_name"
  engine::ui::ImageView* m_pSlots[kSlots] = {nullptr, nullptr, nullptr};
  int m_slotEnemy[kSlots] = {0, 0, 0};            // enemy_id shown in each slot
  int m_nNo1Enemy = 0;
  bool m_bSheetLoaded = false;
};
