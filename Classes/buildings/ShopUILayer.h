#pragma once
// The building shop: every building kind of the building table in three tabs
// (resource, troops, defence; the table's Ftype 1 to 3), one card per kind
// with its picture, name, description, built / allowed, and either its build
// time and cost (a buildable card, state 0) or why it cannot be built now
// (states 1 to 5, greyed).
//
// create() builds the screen from "ui/shopLayer_1.ExportJson" and adds it to
// the running scene under tag and z-order 1016 (LAYER_TAG_SHOP, name
// "ShopUILayer"); the resource list is filled in init, the troops and defence
// lists when the screen enters the scene, so all three stand once create()
// returns. A touch on a buildable card checks for a free worker and the
// resources (a shortfall of gold or steel is offered for diamonds at that
// kind's rate; any other shortfall only prompts) and hands a planned building
// to the home base, which places it; the shop itself sends nothing. The back
// and tab buttons act when their touch begins; cards when it ends, or when
// it begins in touch-down mode (setTouch, from the scripts). Tag 1016 is also
// the diamond shop's and the general search's: code that finds the screen
// by its tag checks it is this class. Main thread only.
#include <vector>

#include "data/ConfigRow.h"
#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
class Button;
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

class ShopUILayer : public engine::Layer {
 public:
  // The tab of a building kind: the table's Ftype.
  enum BUILDING_TYPE { BUILDING_RES = 1, BUILDING_TROOPS = 2, BUILDING_DEFENSE = 3 };
  // What a card shows, kept as its user data.
  enum CARD_STATE {
    CARD_BUILDABLE = 0,
    CARD_HEAD_CAP = 1,
    CARD_HEAD_LEVEL = 2,
    CARD_VIP_LEVEL = 3,
    CARD_VIP_CAP = 4,
    CARD_LOCKED = 5,
  };

  static ShopUILayer* create();
  // Script event of the closing, sheets removed, sound 110.
  ~ShopUILayer() override;
  bool init() override;
  void onEnterTransitionDidFinish() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void initShopList(int type);
  engine::ui::Layout* getCustomMode(const MapRow& row);
  void setCurType(int type);
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Creates the planned building of `kind` at the screen centre (the first
  // wall piece on a free 5 x 5 square there), hands it to the home base and
  // closes the shop.
  void createBuild(int kind);
  // Shows the tab of `kind`, scrolls its card into view and puts the guide
  // hand (animation 52) on it.
  void skipTask(int kind);
  // Guide hook: with `kind` not 0 the card of that kind in the resource (38),
  // troops (42) or defence (44) list; with `kind` 0 the child tagged `code`
  // of the background "bg".
  engine::Node* getUINode(int code, int kind);
  // Touch-down mode: cards act when a touch begins instead of when it ends.
  void setTouch(bool touchDown) { m_bTouchDown = touchDown; }
  bool isTouch() const { return m_bTouchDown; }

  int getCurType() const { return m_nCurType; }
  int getSkipKind() const { return m_nSkipKind; }
  engine::ui::ListView* getList(int type) const;
  engine::ui::Button* getTab(int type) const;
  engine::ui::Widget* getRoot() const { return m_pRoot; }

 protected:
  friend struct engine::Creator;
  ShopUILayer() = default;

 private:
  void closeSelf();
  // The diamond dialog for a shortfall, or prompt 3 for a kind diamonds
  // cannot buy.
  void offerShortfall(int kind, int shortKind, int remain);

  engine::ui::Widget* m_pRoot = nullptr;
  float m_fScale = 1;
  engine::Size m_visibleSize;
  int m_nCurType = 0;
  engine::ui::ListView* m_pResList = nullptr;
  engine::ui::ListView* m_pTroopsList = nullptr;
  engine::ui::ListView* m_pDefenseList = nullptr;
  engine::ui::Button* m_pResBtn = nullptr;
  engine::ui::Button* m_pTroopsBtn = nullptr;
  engine::ui::Button* m_pDefenseBtn = nullptr;
  long long m_nCanBuildNum = 0;
  bool m_bTouchDown = false;
  bool m_bSheetsLoaded = false;
  bool m_bOpened = false;
  int m_nSkipKind = 0;
};
