#pragma once
// The older found-a-legion screen, built in code, which is also the older
// legion settings (createLegionManangerLayer on a screen just made): a name
// box (at most 32 characters; hidden in the settings), a notice field (at
// most 100 characters, an insertion passing them refused whole), three
// condition rows stepped by their arrows (join mode, lowest level 0 to 79,
// lowest military rank 0 to 9; index 0 sends 0) and the action button:
// "createlegion_btn" founds (72) with 40000 gold, else offers the missing
// gold for diamonds; "commit_btn" sends the settings (69).
//
// An arrow steps 0.22 s after its touch-down when the touch has ended by
// then, else every 0.25 s until it ends (its own timers). The cost label
// reads the price the button tests. Stored conditions outside the lists
// are clamped into them, shown and sent so. Made by create, which adds it
// to the running scene (z-order 1004, "FoundLegionLayer"; the settings
// "LegionManangerLayer"); no screen of the game opens it and the home base,
// which handles both replies, leaves it open. Main thread only.
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TextFieldTTF.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"

namespace engine {
class Sprite;
namespace ui {
class EditBox;
class Layout;
class Text;
}  // namespace ui
}  // namespace engine
class CNodeButton;

class FoundLegionLayer : public engine::Layer, public engine::ui::TextFieldDelegate {
 public:
  enum CONDITION_TYPE { CONDITION_APPLY_COND = 1000, CONDITION_APPLY_LV = 1001, CONDITION_APPLY_RANK = 1002 };

  struct MyData {
    std::vector<std::string> items;
    int current = 0;
    bool right = true;
  };

  static FoundLegionLayer* create();
  ~FoundLegionLayer() override;
  bool init() override;
  void createLegionManangerLayer();

  void createData();
  engine::ui::Layout* createSelectMode(CONDITION_TYPE type);
  CNodeButton* createButton(const std::string& title, const std::string& name);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void changeFlag(float dt);
  void updateData(float dt);
  void setContent();
  void sendMsg();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  bool onTextFieldAttachWithIME(engine::ui::TextFieldTTF*) override { return false; }
  bool onTextFieldDetachWithIME(engine::ui::TextFieldTTF*) override { return false; }
  bool onTextFieldInsertText(engine::ui::TextFieldTTF* field, const char* text, size_t length) override;

  // The three rows' indexes, as both requests send them.
  template <class Request>
  void putConditions(Request& request) const {
    request.set_apply_cond(currentOf(m_pModeRow));
    request.set_apply_lv(currentOf(m_pLevelRow));
    request.set_apply_rank(currentOf(m_pRankRow));
  }
  engine::ui::Layout* getRow(CONDITION_TYPE type) const;
  engine::ui::EditBox* getNameBox() const { return m_pNameBox; }
  engine::ui::TextFieldTTF* getNoticeField() const { return m_pNotice; }
  CNodeButton* getActionButton() const { return m_pAction; }
  engine::Sprite* getBg() const { return m_pBg; }

 protected:
  friend struct engine::Creator;
  FoundLegionLayer() = default;

 private:
  static int currentOf(engine::ui::Layout* row);
  void closeSelf();

  engine::Sprite* m_pBg = nullptr;
  engine::ui::EditBox* m_pNameBox = nullptr;
  engine::ui::TextFieldTTF* m_pNotice = nullptr;
  CNodeButton* m_pAction = nullptr;
  engine::ui::Text* m_pTitle = nullptr;
  engine::ui::Text* m_pNoticeCaption = nullptr;
  engine::Size m_visibleSize;
  float m_fScaleX = 1;
  float m_fScaleY = 1;
  int m_nNoticeLimit = 100;
  int m_nLevelCount = 80;
  bool m_bReleased = false;
  MyData* m_pStepped = nullptr;
  engine::ui::Text* m_pSteppedText = nullptr;
  engine::ui::Layout* m_pModeRow = nullptr;
  engine::ui::Layout* m_pLevelRow = nullptr;
  engine::ui::Layout* m_pRankRow = nullptr;
  std::vector<std::string> m_modeTexts, m_levelTexts, m_rankTexts;
  std::vector<MyData*> m_records;  // owned
};
