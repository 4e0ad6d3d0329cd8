#pragma once
// The frame of every panel that opens on a building of the home base: the
// information page, the upgrade page (with its upgrade and finish-now
// controls and their requests, 31 for one building and 29 for several walls),
// the production and technology pages and a building's own function page.
//
// initWithType builds the frame from "ui/BaseInfoLayer_1.ExportJson" (a
// missing widget leaves its member null, with one log line naming it), adds
// the panel to the running scene at z-order 1008 with a touch listener that
// swallows every touch, and runs the opening animation; the page content is
// built once, by the virtual initInfoData, about 0.33 s later. A touch that
// ends outside the layout's box, or the close button, removes the panel and
// reopens the building menu on the same building; the destructor plays
// sound 110.
//
// The building is kept by entity id, so a building that goes leaves no
// dangling pointer; the wall pieces upgraded together likewise.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "widgets/LayerTag.h"

class CBuildingUnit;
class CNodeButton;
namespace engine {
class Label;
class Sprite;
class Touch;
class Event;
namespace ui {
class ImageView;
class Layout;
class ListView;
class ScrollView;
class Text;
class Button;
}  // namespace ui
}  // namespace engine

class BaseInfoLayer : public engine::Layer {
 public:
  enum VIEW_TYPE {
    VIEW_INFO = 0,
    VIEW_UPGRADE = 1,
    VIEW_PRODUCE = 2,
    VIEW_TECH = 5,
    VIEW_FUNCTION = 7,
  };
  using TouchHandler = std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>;

  // A plain panel on the building; null (nothing shown) when no entity has
  // the id.
  static BaseInfoLayer* createWithType(int entityId, VIEW_TYPE type);

  // The frame's virtual operations; later panels override them.
  virtual bool initWithType(int entityId, VIEW_TYPE type);
  virtual void initInfoData();
  virtual void initAttachListView(const std::vector<engine::Node*>& items);
  virtual void createMSGLayer() {}
  virtual void createLevelUpLayer() {}
  virtual void sendAccomplist() {}
  virtual void showRemainTime(bool flag);

  int getEntityID() const { return m_nEntityID; }
  int getViewType() const { return m_nViewType; }
  // The kind of the panel's building, read when the panel opened (0 when
  // the building did not exist).
  int getNameID() const { return m_nNameID; }
  int getBuildLv() const { return m_nBuildLv; }
  const std::string& getBuildingName() const { return m_sName; }
  // The wall pieces the panel acts on together (entity ids, in row order).
  void setBuildNum(const std::vector<CBuildingUnit*>& buildings);
  const std::vector<int>& getBuildNum() const { return m_vecBuildNum; }

  // The shared page content of the frame.
  void initBaseInfo();
  void setAnTitle(const std::string& text);
  void setMsgTxt(const std::string& text);
  void setBuildName(const std::string& text);
  void setBuildSp(const std::string& frameName);
  // Dresses an item of the attached list: the hidden "select" frame, a count
  // (when not 0), a level (when not 0) and the picture at half scale.
  void setIcon(CNodeButton* item, const std::string& picture, int count, int level);
  void setCurSelectItem(engine::Node* item);
  // Takes an item out of the attached list once the touch that emptied it
  // has been handled (an action of the panel's).
  void removeAttachedItemLater(engine::ui::Widget* item);
  engine::Node* getCurSelectItem() const { return m_pCurSelectItem; }
  void getDetailLabel(int text, const engine::Vec2& pos, const std::string& value);
  // One value line on the background; `change` is next minus current, 0 for
  // none; a drop shows its minus sign. Returns the value label.
  engine::Label* createAnList(const engine::Vec2& pos, const std::string& title,
                              const std::string& picture, int value, int change);
  void getDescLabel(const std::string& desc);
  void showDetailInfo(int corpsId, int level);
  void createArmyInfoBtn(const TouchHandler& handler);
  int getCurSpace() const;
  void createPopupLayer(engine::Node* node, const std::string& title, const std::string& desc);
  void gotoChargeCenter();

  // The upgrade page's controls and requests.
  CNodeButton* getUpButton(int text, const msg::resource_info& cost, const TouchHandler& handler);
  void buildLvUp(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void upgradeUnit();
  void accomplistUnit();
  void createResPart();
  static std::string getResPic(const msg::resource_info& cost);
  static int getResPoint(const msg::resource_info& cost);
  // The first part of a cost that is at least 1 (gold, steel, diamond, army,
  // boss, skill, oil, freeze, mind); 0 when none is.
  static int getResAmount(const msg::resource_info& cost);
  // "no change" is 0; the text of a change of `change` ("+5", "-5"), or the
  // next-level form of the level line.
  static std::string changeText(const std::string& title, int change);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  engine::ui::Widget* getRootNode() const { return m_RootNode; }
  engine::ui::ImageView* getBg() const { return m_pBg; }
  engine::ui::Layout* getDetailPanel() const { return m_pDetailPanel; }
  engine::ui::ListView* getListView() const { return m_pListView; }
  engine::ui::Layout* getTimePanel() const { return m_pTimePanel; }
  engine::ui::Button* getAccomplishBtn() const { return m_pAccomplishBtn; }
  engine::Sprite* getResIcon() const { return m_pResIcon; }
  engine::Label* getResNum() const { return m_pResNum; }
  int getRemainTime() const { return m_nRemainTime; }

 protected:
  friend struct engine::Creator;
  BaseInfoLayer() = default;
  ~BaseInfoLayer() override;

  // Creates a T through the frame (initWithType), under `name` and `tag`
  // (0: none).
  template <class T>
  static T* openFrame(int entityId, int view, int tag, const std::string& name) {
    T* panel = engine::createWith<T>([&](T* p) {
      p->setName(name);
      if (tag != 0) p->setTag(tag);
      return p->initWithType(entityId, static_cast<VIEW_TYPE>(view));
    });
    return panel;
  }

  // The panel is still in the running scene (deferred actions check it).
  bool isShown() const;
  // The line origin of the value pages: "msg_origin", or `fallback`.
  engine::Vec2 msgOrigin(const engine::Vec2& fallback) const;
  // A label in the panel's font at a design size.
  static engine::Label* label(const std::string& text, float size);
  // The position (and anchor) of a placement of the screen; (0, 0) when missing.
  static engine::Vec2 uiPos(const std::string& item, engine::Vec2* anchor = nullptr,
                            engine::Size* size = nullptr);
  void closePanel();
  void buildUpgradeControls(const msg::resource_info& cost, long long time);
  void sendUpgrade(int type);

  VIEW_TYPE m_nViewType = VIEW_INFO;
  std::string m_sName;
  int m_nNameID = 0;
  int m_nBuildLv = 0;
  int m_nEntityID = 0;
  std::vector<int> m_vecBuildNum;
  engine::ui::ImageView* m_pTitleSp = nullptr;
  float m_fScaleX = 1;
  float m_fScaleY = 1;
  float m_fScale = 1;
  engine::Size m_visibleSize;
  engine::ui::Widget* m_RootNode = nullptr;
  engine::ui::ImageView* m_pBg = nullptr;
  engine::ui::ImageView* m_pBgPart = nullptr;
  engine::ui::ListView* m_pListView = nullptr;
  engine::ui::Text* m_pTitle = nullptr;
  engine::ui::Text* m_pBuildName = nullptr;
  engine::Sprite* m_pBuildSp = nullptr;
  engine::ui::Text* m_pMsgTxt = nullptr;
  engine::ui::ImageView* m_pInfoLeft = nullptr;
  engine::ui::ImageView* m_pInfoRight = nullptr;
  engine::Vec2 m_infoLeftPos;
  engine::Vec2 m_infoRightPos;
  engine::Node* m_pCurSelectItem = nullptr;
  engine::ui::Layout* m_pDetailPanel = nullptr;
  engine::ui::Layout* m_pCreatePanel = nullptr;
  engine::ui::ScrollView* m_pScrollView = nullptr;
  engine::ui::Layout* m_pTimePanel = nullptr;
  engine::ui::Text* m_pWholeTimeTxt = nullptr;
  engine::ui::Text* m_pCostTxt = nullptr;
  engine::ui::Button* m_pAccomplishBtn = nullptr;
  int m_nRemainTime = 0;
  int m_nQueueSpace = 0;
  int m_nMaxQueueSpace = 0;
  bool m_bShowTime = true;
  engine::Sprite* m_pResIcon = nullptr;
  engine::Label* m_pResNum = nullptr;
  // Set once the frame opened (initWithType): the panels that report their
  // closing to the scripts report only what opened.
  bool m_bOpened = false;
  bool m_bClosing = false;
};

