#pragma once
// The activities screen: a modal pop-up over the home base with a vertical
// menu of activities (the outline table's rows, in table order, that have an
// activity in progress or ready, and the feedback and gift-code pages) and
// the page of the selected one. The home base opens it when the activity
// list it was asked for by "activity_btn" arrives
// (IPublicData::m_activityInfosReply). It receives no server message
// itself: a claimed reward reaches it through the home base
// (addItemGrayByActivityId, updateActivityTip).
//
// Pages (CActivityLayerPages.cpp) are built at their first selection and
// kept, hidden, while another shows: activity rows with claims (show type
// 1), the two recharge packs (2), nothing (3), feedback (100) and the gift
// code (101, CActivityLayerInput.cpp).
//
// On the running scene at z-order 1025 under tag 1041 and the name
// "ActivityLayer"; takes every touch. Main thread.
#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "data/UIConfig.h"
#include "messages/msg.pb.h"
#include "widgets/LayerTouch.h"

namespace engine {
class Label;
namespace ui {
class Button;
class ListView;
class TextField;
}  // namespace ui
}  // namespace engine

class CActivityLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "ActivityLayer";
  static constexpr int kFeedbackMenu = 100000;
  static constexpr int kGiftCodeMenu = 100001;
  static constexpr size_t kGiftCodeLength = 10;
  // Every text of the screen and its pages.
  static constexpr const char* kFont = "Microsoft YaHei";

  // Builds the screen and adds it to the running scene; null without a
  // running scene or without the placement "bg_sp".
  static CActivityLayer* create();
  bool init() override;
  // The running scene's child with tag 1041, or null.
  static CActivityLayer* getActivityLayer();

  // The menu, once, from the activity list of this moment; selects the
  // first entry.
  void createMenuList();
  // Makes a menu button the selected one (highlighted, untouchable) and
  // shows its page; the one before takes touches again.
  void changeSelectBtn(engine::ui::Button* button);
  // The red tip of a menu entry: `id` is the menu id itself, or (isMenuId
  // false) an activity whose entry it is. On while the entry has a ready
  // activity. Virtual for the home base's tests.
  virtual void updateActivityTip(int id, bool isMenuId);
  // Takes an entry out of the menu (and hides its page); the first entry
  // left is selected.
  void removeMenuItemById(int menuId);

  // Hides page `previousMenuId` (0: none) and shows page `menuId`, built at
  // its first showing.
  void showActivityInfosById(int previousMenuId, int menuId);
  void insertLogoImg(int menuId, engine::ui::ListView* list);
  void insertDescLab(int menuId, engine::ui::ListView* list);
  void insertItemShowType1(int menuId, engine::ui::ListView* list);
  void insertItemShowType2(int menuId, engine::ui::ListView* list);
  void insertItemShowType3(int menuId, engine::ui::ListView* list);
  void insertItemShowType100(int menuId, engine::ui::ListView* list);
  void insertItemShowType101(int menuId, engine::ui::ListView* list);
  // One recharge pack (`which` 1 or 2): its button and up to three icons.
  void addBtnAndRes(engine::Node* parent, int which, const msg::activity_info& activity);
  // The reward as one text: a piece per kind with a positive amount.
  void showResourceIcon(engine::Label* label, const msg::resource_info& reward,
                        const google::protobuf::RepeatedPtrField<msg::general_spirit>& spirits,
                        const google::protobuf::RepeatedPtrField<msg::general_skill>& skills,
                        const google::protobuf::RepeatedPtrField<msg::general_book>& books);
  // The first stored activity with that id, copied; false when none.
  static bool getActivityById(int activityId, msg::activity_info& out);
  // A claim answered: the row greys and moves last (a pack's button greys).
  // Virtual for the home base's tests.
  virtual void addItemGrayByActivityId(int activityId);

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // The description's text: `desc` used as a format with the dates (the
  // part of each time before its first blank) of the menu's date record,
  // or unchanged without one; a format that does not take exactly two
  // texts shows raw (one line).
  static std::string descText(const std::string& desc, int menuId);
  // A typed gift code cleaned: ASCII letters (lower-cased) and digits kept,
  // every other byte dropped.
  static std::string cleanCDkey(const std::string& typed);
  // The name of a menu button or page of `menuId`.
  static std::string menuButtonName(int menuId);
  static std::string pageName(int menuId);

  engine::Node* getPanel() const { return m_pPanel; }
  engine::ui::Button* getSelectBtn() const { return m_pSelectBtn; }
  engine::ui::ListView* getMenu() const;
  engine::ui::ListView* getPage(int menuId) const;
  engine::ui::TextField* getFeedbackText() const { return m_pFeedbackText; }
  engine::ui::TextField* getCDkeyText() const { return m_pCDkeyText; }

 protected:
  friend struct engine::Creator;
  CActivityLayer() = default;
  ~CActivityLayer() override;

 private:
  // A placement of the screen's "activity" table for the current class.
  static bool place(const char* key, UIConfig::Placement& out);
  // A row's claim: sent only for an activity the model holds ready.
  void claim(int activityId);
  // A pack's button: the recharge list while it is to be earned, a claim
  // once ready, nothing once claimed.
  void rechargePack(int activityId);
  // A close button beside the pages, at the "close_btn" placement.
  void addCloseButton();
  void sendFeedback();
  void redeemCode();
  engine::ui::Button* pageButton(const char* picture, const char* name);

  engine::ui::Button* m_pSelectBtn = nullptr;          // in the menu
  engine::ui::TextField* m_pFeedbackText = nullptr;    // on the feedback page
  engine::ui::TextField* m_pCDkeyText = nullptr;       // on the gift-code page
  engine::Node* m_pPanel = nullptr;                    // owned by the tree
  std::string m_sShopPlist, m_sActivityPlist;
  LayerTouch m_touch;
  bool m_bClosed = false;
};
