#pragma once
// The boss building's function page, on the building panel frame: the
// player's own bosses of the building (from 90) in the frame's list strip
// and, for the selected boss, two tabs: the boss tab (attributes, activation
// and level-up for boss points, the repair countdown with its purchase for
// diamonds, the guard switch) and the skill tab (the boss's skill and its
// level-up for skill points). The attribute area shows the current values or
// the upgrade preview (the view switch); the choice outlives a boss or tab
// change.
//
// The panel hears no replies itself: the home base parses 90, 92, 94, 96 and
// 97 and hands them on (resfreshUI, upgradeOK, updateRepair, changeState,
// skillUpgradeOK) to the panel it finds through getBossInfoLayer(); the
// base's one-second repair tick reaches updateRepair too. The selection is
// the first guarding boss, else the first boss, and survives every refresh.
// Main thread only.
#include <string>

#include "buildings/BaseInfoLayer.h"
#include "messages/msg.pb.h"

class CNodeButton;
namespace engine {
class Scale9Sprite;
}

class BossInfoLayer : public BaseInfoLayer {
 public:
  static constexpr const char* kName = "BossInfoLayer";
  enum BOSS_STATUS {
    BOSS_STATUS_OPEN = 0x1,
    BOSS_STATUS_ACTIVE = 0x2,
    BOSS_STATUS_GUARD = 0x4,
    BOSS_STATUS_REPAIR = 0x10,
  };

  // Opens on the boss building `entityId` with the page `view`; null (and
  // nothing sent) when no entity has the id.
  static BossInfoLayer* createWithType(int entityId, int view);
  // The open boss panel, or null.
  static BossInfoLayer* getBossInfoLayer();

  // Sends 90 for the building and takes the building panel's tag.
  void initInfoData() override;

  // The next showBossInfo opens the skill tab.
  void goLeftBtn() { m_nGoSkill = 1; }
  bool goesToSkillTab() const { return m_nGoSkill != 0; }
  // Guide hook: with b, the root layout's child tagged a, then its child
  // tagged b; without b, the child tagged a of the "bg" image (100 the
  // level-up button, 102 the get-more button).
  engine::Node* getUINode(int a, int b);

  // What the home base hands on.
  virtual void resfreshUI(const msg::get_boss_info_reply& reply);
  virtual void upgradeOK(int bossId, int level, int status);
  virtual void skillUpgradeOK(int bossId, int skillId, int skillLevel);
  virtual void changeState(const msg::change_boss_battle_reply& reply);
  virtual void updateRepair(int bossId, int seconds);

  void showBossInfo(const msg::boss_info& boss);
  void setLvUpBtnState(msg::boss_info boss);
  void createResPart();
  void refreshResPart();
  int getBossPoint() const;
  std::string getBossPointResPic() const;
  // 0 when some boss of the list is activated, else 1.
  int firstActive() const;
  static std::string getTimeToString(int seconds);

  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void changFightBossEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void switchBetweenMsgAndSkill(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void switchBossInfo(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void levelUpAction(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void bossAction(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void skillAction(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // The attribute views: current values, and the upgrade preview.
  void showBasicInfo(int bossId, int level);
  void showDetailInfo(int bossId, int level);
  // One row of the area; increase "0" shows none. Returns the value label.
  engine::Label* createList(const std::string& title, const std::string& value,
                            const std::string& increase, const engine::Vec2& pos);

  int getBossID() const { return m_nBossID; }
  int getBossLv() const { return m_nBossLv; }
  int getSkillID() const { return m_nSkillID; }
  int getSkillLv() const { return m_nSkillLv; }
  bool isDetail() const { return m_bDetail; }
  const msg::get_boss_info_reply& getBossInfo() const { return m_bossInfo; }
  engine::ui::Button* getCurTab() const { return m_pCurTab; }
  engine::ui::Button* getLeftBtn() const { return m_pLeftBtn; }
  engine::ui::Button* getRightBtn() const { return m_pRightBtn; }
  engine::ui::Button* getLvUpBtn() const { return m_pLvUpBtn; }
  engine::ui::Button* getGetBtn() const { return m_pGetBtn; }
  engine::ui::Button* getFightBtn() const { return m_pFightBtn; }
  engine::ui::Button* getSwitchBtn() const { return m_pSwitchBtn; }
  engine::Sprite* getTipBg() const { return m_pTipBg; }
  engine::Label* getTipLabel() const { return m_pTipLab; }
  engine::Label* getCostLab() const { return m_pCostLab; }
  engine::Label* getStateLab() const { return m_pStateLab; }
  engine::Sprite* getCostIcon() const { return m_pCostIcon; }
  engine::Scale9Sprite* getRepairBg() const { return m_pRepairBg; }
  engine::Label* getRepairLab() const { return m_pRepairLab; }
  bool isOpenSent() const { return m_bOpenSent; }

 protected:
  friend struct engine::Creator;
  BossInfoLayer() = default;
  ~BossInfoLayer() override;

 private:
  msg::boss_info* findBoss(int bossId);
  bool onSkillTab() const;
  void buildPage();
  void setTabLooks();
  void drawArea(int bossId, int level, bool preview);
  void drawBossView(int bossId, int level, bool preview);
  void drawSkillView(int bossId, bool preview);
  // The description under a page's figures ("desc", 630 x 90 design units).
  void addDescription(const std::string& text);
  void showTip(const std::string& text, const std::string& picture);
  void showCost(int cost, const std::string& icon, int word, int have);
  void sendRequest(int cmd);

  int m_nBossID = 0;
  int m_nBossLv = 0;
  int m_nSkillID = 0;
  int m_nSkillLv = 0;
  int m_nBossMaxLv = 0;
  engine::Scale9Sprite* m_pRepairBg = nullptr;
  bool m_bDetail = false;
  msg::get_boss_info_reply m_bossInfo;
  engine::Label* m_pRepairLab = nullptr;
  engine::Sprite* m_pTipBg = nullptr;
  engine::ui::Button* m_pLvUpBtn = nullptr;
  engine::ui::Button* m_pGetBtn = nullptr;
  engine::ui::Button* m_pFightBtn = nullptr;
  engine::ui::Button* m_pCurTab = nullptr;
  engine::ui::Button* m_pLeftBtn = nullptr;
  engine::ui::Button* m_pRightBtn = nullptr;
  engine::Sprite* m_pCostIcon = nullptr;
  engine::Label* m_pCostLab = nullptr;
  engine::Label* m_pStateLab = nullptr;
  int m_nGoSkill = 0;
  // The script's open event was sent (once, on the first list).
  bool m_bOpenSent = false;
  // Page widgets besides the members above.
  engine::ui::Button* m_pSwitchBtn = nullptr;
  engine::Label* m_pTipLab = nullptr;
  engine::Sprite* m_pPicture = nullptr;
  engine::Label* m_pNameLab = nullptr;
};
