#pragma once
// The common frame of the seven legion screens. No legion screen receives
// server messages: the home base's receiver stores each legion reply in the
// player model and then finds the open screen of a kind
// (getLegionLayerByType) to redraw it (refreshUI), closes it with a
// remove-self action, or opens the legion page.
//
// initWithType dims the view (black, alpha 200), loads the kind's layout
// file or builds its panel (log and notice mail), wires "close_btn", names
// the frame after its kind, lets the screen fill itself (initUseData),
// joins the running scene (the page at z-order 1023, the others at 1024,
// above it), swallows every touch and unfolds the panel sideways over
// 0.25 s with sound 100. A touch that ends outside the panel closes the
// frame on the next action step; sound 110 when it goes. Main thread only.
#include <string>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
class Button;
class ImageView;
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

class CTipsLayer;

class LegionBaseLayer : public engine::Layer {
 public:
  // Fixed to int: a value from outside the seven (a script's) is refused, never
  // undefined.
  enum LEGION_TYPE : int {
    TYPE_MYLEGION = 0,           // the legion page
    TYPE_LEGIONBUILD = 1,        // found a legion
    TYPE_LEGIONSEARCH = 2,       // search and join
    TYPE_LEGIONMANAGER = 3,      // settings
    TYPE_LEGIONDAILYRECORD = 4,  // log
    TYPE_LEGIONSENDMSG = 5,      // notice mail
    TYPE_LEGIONAUTHORITY = 6,    // rank authority table
  };

  // The node name a screen of that kind carries among the running scene's
  // children; empty for a value that is not a kind.
  static const char* nodeName(int type);
  // The running scene's direct child of that kind, or null (also for a
  // value that is not a kind).
  static LegionBaseLayer* getLegionLayerByType(int type);
  // A bare frame of a kind, already in the running scene; null when it
  // cannot initialise, the kind is not one of the seven or no scene runs.
  static LegionBaseLayer* createWithType(LEGION_TYPE type);
  // The sheet every legion screen draws from ("LegionBaseLayer" of the UI
  // table at the current class); empty when the table has none.
  static std::string sheet();

  ~LegionBaseLayer() override;

  virtual bool initWithType(LEGION_TYPE type);
  // Called once from initWithType, after the panel is built and before the
  // frame joins the scene; the frame's own shows the panel.
  virtual void initUseData();
  // Redraws the screen from the stored legion replies; the frame itself has
  // nothing to draw and says so in the log.
  virtual void refreshUI();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // The close button's handler: the frame goes on the ended phase.
  void closeEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void runOpenAction();
  void openActionCallBack() {}
  // A remove-self action on the frame: it leaves on the next action step.
  void closeSelf();
  // The legion screens' dialog: title text 52 and `desc`; null when it
  // cannot open.
  static CTipsLayer* showTips(const std::string& desc);

  int getType() const { return m_nType; }
  engine::ui::Layout* getRoot() const { return m_pRoot; }
  engine::ui::ImageView* getBg() const { return m_pBg; }
  float getPanelScale() const { return m_fScale; }

 protected:
  friend struct engine::Creator;
  LegionBaseLayer() = default;

  // The widget of that name under the panel, or null.
  engine::ui::Widget* seek(const std::string& name) const;
  // From initUseData: a widget the screen cannot work without is missing;
  // one line, and initWithType fails before the frame joins the scene.
  void refuseInit(const char* screen, const char* widget);

  engine::Size m_visibleSize;
  float m_fScaleX = 0;
  float m_fScaleY = 0;
  float m_fScale = 0;
  engine::ui::ImageView* m_pBg = nullptr;
  engine::ui::Layout* m_pRoot = nullptr;
  int m_nType = TYPE_MYLEGION;
  engine::ui::ListView* m_pListView = nullptr;

 private:
  bool buildFromFile(int type);
  void buildPanel(int type);

  bool m_bUsable = true;
  bool m_bShown = false;  // it joined the scene: its leaving plays sound 110
};
