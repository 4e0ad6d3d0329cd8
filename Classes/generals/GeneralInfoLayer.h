#pragma once
// The general building's panel (10020): on its function page the roster of
// the player's generals on the frame's attached list, the selected general's
// card (frame, portrait, stars, level badge, experience) and a detail area
// with two tabs, the attributes tab (points, state, description) and the
// skills tab (four slots). The information and upgrade pages of the same
// building only show value lines.
//
// The function page asks for the roster (184) once it is built and redraws
// from the replies the home base and the general bag hand to the open panel
// (getGeneralInfoLayer). A one-second timer runs down the generals'
// blessing time and feeds the open bag. Tag 1038 on every page.
// Main thread only.
#include <string>
#include <vector>

#include "buildings/BaseInfoLayer.h"
#include "engine/ui/CheckBox.h"
#include "messages/msg.pb.h"

class GeneralInfoLayer : public BaseInfoLayer {
 public:
  static GeneralInfoLayer* createWithType(int entityId, int view);
  // The open panel, or null.
  static GeneralInfoLayer* getGeneralInfoLayer();
  // The experience a general of `level`, grade `type` and `star` stars
  // needs for its next level: G = min(level + 1, 10 type + 10),
  // (G + star)^2 (G - 1). Below 1 for a level-0 record.
  static int experienceNeed(int level, int type, int star);

  void initInfoData() override;
  void createMSGLayer() override;
  void createLevelUpLayer() override;

  // The whole roster (reply 184).
  virtual void resfreshUI(const msg::get_general_info_reply& reply);
  // One general changed (replies 176 to 183).
  virtual void resfreshGeneral(const msg::general_info& general);
  // A general's new state (reply 179), applied when it succeeded; the tab is
  // redrawn either way.
  virtual void changeState(msg::general_set_stat_reply& reply);
  // Item counts handed back by the home base and the bag. A count for an
  // entry the list lacks adds the entry.
  virtual void updateSkillbookNum(const msg::general_skill& book);
  void updateSpiritNum(const msg::general_spirit& spirit);
  void updateExpbookNum(const std::vector<msg::general_book>& books);
  void updateSkillbooks(const std::vector<msg::general_skill>& books);
  // Once a second: the blessing time of every general runs down by one.
  virtual void updateCD(float dt);

  void setIcon(CNodeButton* item, const std::string& picture, int level, int stat);
  void showGeneralInfo(const msg::general_info& general);
  void showBasicInfo(const msg::general_info& general);
  void switchBetweenMsgAndSkill(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void selectAddEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // The attributes tab.
  engine::Label* createList(const std::string& title, const std::string& value, bool withButton,
                            int userData, float x, float y);
  void setCheckBox(int stat);
  void setIconStat(engine::Node* item, int level, int stat);
  void changeGeneralStat(int stat);
  void CheckBoxChangeEvent(engine::Ref* box, engine::ui::CheckBox::EventType type);
  // The skills tab.
  void showSkillInfo(const msg::general_skill_info& record, bool locked);
  void selectSkillEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // The guide's way to a widget: (a, b) the root's child a's child b; (a, 0)
  // the background's child a.
  engine::Node* getUINode(int a, int b);

  const std::vector<msg::general_info>& getGenerals() const { return m_generals; }
  const std::vector<msg::general_spirit>& getSpirits() const { return m_spirits; }
  const std::vector<msg::general_skill>& getSkillBooks() const { return m_skillBooks; }
  const std::vector<msg::general_book>& getExpBooks() const { return m_expBooks; }
  int getCurIndex() const { return m_nCurIndex; }
  int getCurSlot() const { return m_nCurSlot; }
  engine::Node* getCurTab() const { return m_pCurTab; }
  const std::vector<engine::ui::CheckBox*>& getStatBoxes() const { return m_vecStatBoxes; }

 protected:
  friend struct engine::Creator;
  GeneralInfoLayer() = default;
  ~GeneralInfoLayer() override;

  // The open panel: set by createWithType, cleared by its destructor.
  static inline GeneralInfoLayer* m_pGeneralInfoLayer = nullptr;

 private:
  const msg::general_info* selected() const;
  void drawAttributes(const msg::general_info& g);
  void drawSkills(const msg::general_info& g);
  void setTabLooks();
  void makeWashButton(float rowY);
  void openSearch();
  void upgradeSkill(const engine::Vec2& bagPos);
  engine::Vec2 bagPosition() const;
  engine::ui::Button* tabButton(const std::string& picture, const std::string& item,
                                const std::string& name, int text);

  static constexpr int kSearchActionTag = 1038208;

  int m_nCurIndex = 0;
  int m_nCurSlot = 0;
  std::vector<msg::general_info> m_generals;
  std::vector<msg::general_spirit> m_spirits;
  std::vector<msg::general_skill> m_skillBooks;
  std::vector<msg::general_book> m_expBooks;
  std::vector<engine::ui::CheckBox*> m_vecStatBoxes;
  std::vector<engine::Node*> m_vecAddBtns;
  engine::Node* m_pCurTab = nullptr;
  engine::ui::Button* m_pLeftBtn = nullptr;
  engine::ui::Button* m_pRightBtn = nullptr;
  // Kept from init (the wash button from its first attributes page); each
  // may be missing (no frame picture) and is checked where it is used.
  engine::ui::Button* m_pActionBtn = nullptr;  // "lvup_btn"
  engine::Node* m_pPageLeftBtn = nullptr;      // "skill_page_left_btn"
  engine::Node* m_pPageRightBtn = nullptr;     // "skill_page_right_btn"
  engine::ui::Button* m_pWashBtn = nullptr;    // "wash_point"
  engine::Label* m_pWashCost = nullptr;        // its "cost"
  bool m_bLayerOpenSent = false;

};
