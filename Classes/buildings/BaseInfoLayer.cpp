/*
 * Builds the panel that opens over the scene for one building and shows its description, its
 * upgrade price or its production page. initWithType loads the layout, keeps pointers to its named
 * widgets and puts the panel on the running scene; the page content follows through initInfoData
 * once the opening animation has ended. A widget the layout lacks leaves a null pointer, so later
 * methods test theirs before use. The list methods share one current selection, which must be
 * dropped before its item goes away. Closing raises a flag first, so the panel counts as gone
 * while it is still on the scene.
 */
#include "buildings/BaseInfoLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/CBuildingMenu.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CUnitMgr.h"
#include "buildings/BaseInfoLayout.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "widgets/CNodeButton.h"
#include "widgets/PopupLayer.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

namespace {
// Also the key under which UIConfig is asked for this panel's item positions and its sprite sheet.
const char* const kScreen = "BaseInfoLayer";
const char* const kFont = "Microsoft YaHei";
constexpr int kOpenSound = 100;
constexpr int kCloseSound = 110;

// A missing widget and one of another type both end as null with one log line, so a changed layout
// costs that part and not the whole panel.
template <typename T>
T* seek(engine::Node* root, const char* name) {
  T* widget = dynamic_cast<T*>(engine::ui::Helper::seekWidgetByName(root, name));
  if (widget == nullptr) engine::log("BaseInfoLayer: no widget %s", name);
  return widget;
}

// Brings cap insets to the size of the pictures in use: at a uiScale of 2 the rect (10, 20, 30,
// 40) becomes (20, 40, 60, 80).
engine::Rect scaled(const engine::Rect& r) {
  const float s = uiScale();
  return engine::Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}
}  // namespace

BaseInfoLayer* BaseInfoLayer::createWithType(int entityId, VIEW_TYPE type) {
  return openFrame<BaseInfoLayer>(entityId, type, 0, kScreen);
}

// Every panel's end plays the closing sound, one whose creation failed too.
BaseInfoLayer::~BaseInfoLayer() { ShareFunction::SoundPlay(kCloseSound, false); }

// Keeps entity ids instead of pointers, so a building removed while the panel is open leaves
// nothing dangling here. The old list is dropped, null entries are skipped and the order is kept.
void BaseInfoLayer::setBuildNum(const std::vector<CBuildingUnit*>& buildings) {
  m_vecBuildNum.clear();
  for (CBuildingUnit* building : buildings)
    if (building != nullptr) m_vecBuildNum.push_back(building->getEntityID());
}

// Offset and size are scaled but the anchor is not, being a fraction of the node: at a uiScale of
// 2 an offset of (100, 40) gives (200, 80) and an anchor of (0.5, 0.5) stays. Without a UIConfig
// the default values are returned.
Vec2 BaseInfoLayer::uiPos(const std::string& item, Vec2* anchor, engine::Size* size) {
  Vec2 a, offset;
  engine::Size s;
  UIConfig* ui = UIConfig::getUIConfig();
  if (ui != nullptr) ui->getUIInfo(kScreen, RESOLUTION, item, a, offset, s);
  if (anchor != nullptr) *anchor = a;
  if (size != nullptr) *size = engine::Size(s.width * uiScale(), s.height * uiScale());
  return offset * uiScale();
}

// Only the configured position is scaled here; the fallback is returned untouched, so the caller
// must pass it already scaled.
Vec2 BaseInfoLayer::msgOrigin(const Vec2& fallback) const {
  Vec2 anchor, offset;
  UIConfig* ui = UIConfig::getUIConfig();
  if (ui != nullptr && ui->getUIInfo(kScreen, RESOLUTION, "msg_origin", anchor, offset))
    return offset * uiScale();
  return fallback;
}

// The font size is scaled here, so callers pass the plain size; one multiplied beforehand would be
// scaled twice.
engine::Label* BaseInfoLayer::label(const std::string& text, float size) {
  return engine::Label::createWithSystemFont(text, kFont, size * uiScale());
}

// False from the moment closing begins, although the panel stays a child of the scene until its
// removal action has run.
bool BaseInfoLayer::isShown() const {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return scene != nullptr && getParent() == scene && !m_bClosing;
}

// Gives false for an unknown entity, a layout that does not load or no running scene. The first
// two are settled before the panel is attached, so those failures never reach the scene.
bool BaseInfoLayer::initWithType(int entityId, VIEW_TYPE type) {
  if (!engine::Layer::init()) return false;
  // The z-order of -1 keeps the dark backdrop behind the panel's root, which is added at the
  // default order.
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);
  m_nViewType = type;
  m_nEntityID = entityId;
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  CEntity* entity = units != nullptr ? units->getEntityByID(entityId) : nullptr;
  if (entity == nullptr) {
    engine::log("getEntityByID %d failed", entityId);
    return false;
  }
  m_nNameID = entity->getNameID();
  // An entity of level 0 is treated as level 1, so its upgrade page reads the row of level 2.
  m_nBuildLv = std::max(entity->getLv(), 1);
  CBuildingData* table = CBuildingData::getBuildingData();
  if (table != nullptr) m_sName = CBuildingData::getName(table->getInfo(m_nNameID, m_nBuildLv));

  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  // Guards the divisions; without a usable default size the scale members keep the values they
  // had.
  if (DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0) {
    m_fScaleX = m_visibleSize.width / DEFAULT_RESOLUTION.width;
    m_fScaleY = m_visibleSize.height / DEFAULT_RESOLUTION.height;
  }
  // One factor for both axes keeps the pictures' proportions. It follows the height: a visible
  // height of 1080 against a default of 1440 gives 0.75, whatever the width.
  m_fScale = m_fScaleY;

  UIConfig* ui = UIConfig::getUIConfig();
  const std::string plist = ui != nullptr ? ui->getPlist(kScreen, RESOLUTION) : std::string();
  // The sheets are loaded ahead of the content because initBaseInfo and setIcon pick their
  // pictures by frame name.
  if (!plist.empty()) loadSheet(plist, kScreen);
  // The shared buttons and resource pictures of the price buttons and badge,
  // and the troop lists' send-back badge.
  for (const char* shared : {"ui/ty_button@%d.plist", "ui/zjm_res@%d.plist", "ui/ui_general@%d.plist"})
    loadSheet(ShareFunction::formatInt(shared, RESOLUTION), kScreen);
  m_RootNode = BaseInfoLayout::load();
  if (m_RootNode == nullptr) {
    engine::log("BaseInfoLayer: no layout %s", BaseInfoLayout::kFile);
    return false;
  }
  engine::log("m_RootNode %d", static_cast<int>(m_RootNode->getChildrenCount()));
  ShareFunction::scaleUIEditWordsSizeByResolution(m_RootNode, RESOLUTION);
  m_RootNode->setAnchorPoint(Vec2(0.5f, 0.5f));
  // The content size also decides which touches count as outside the panel, since onTouchEnded
  // tests the root's bounding box.
  if (RESOLUTION >= 2) {
    const engine::Size size = m_RootNode->getContentSize();
    m_RootNode->setContentSize(engine::Size(size.width * FSCALE, size.height * FSCALE));
  }
  m_RootNode->setPosition(Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2 - 50));
  m_RootNode->setScale(m_fScale);
  addChild(m_RootNode);

  m_pBg = seek<engine::ui::ImageView>(m_RootNode, "bg");
  if (m_pBg != nullptr) m_pBg->setCapInsets(scaled(ShareFunction::getSprite9Rect("tymb_xxmb1_bg")));
  m_pBgPart = seek<engine::ui::ImageView>(m_RootNode, "bg_part");
  if (m_pBgPart != nullptr) {
    m_pBgPart->setCapInsets(scaled(ShareFunction::getSprite9Rect("tymb_xlbf1_bgk")));
    // Its visibility doubles as a state: while it is hidden, initAttachListView knows that the
    // side parts have not been opened yet.
    m_pBgPart->setVisible(false);
  }
  m_pTitleSp = seek<engine::ui::ImageView>(m_RootNode, "title_sp");
  engine::log("step 1");
  if (auto* close = seek<engine::ui::Button>(m_RootNode, "close_btn")) {
    close->setPressedActionEnabled(true);
    close->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
  }
  engine::log("step 2");
  m_pListView = seek<engine::ui::ListView>(m_RootNode, "listview");
  if (m_pListView != nullptr) {
    if (RESOLUTION >= 2) m_pListView->setItemsMargin(m_pListView->getItemsMargin() * FSCALE);
    m_pListView->setBounceEnabled(false);
  }
  m_pTitle = seek<engine::ui::Text>(m_RootNode, "title");
  m_pMsgTxt = seek<engine::ui::Text>(m_RootNode, "msg_txt");
  engine::log("step 3");
  m_pInfoLeft = seek<engine::ui::ImageView>(m_RootNode, "info_left");
  // Taken now because initAttachListView later slides this part away from its place in the layout;
  // the right part is treated the same way.
  if (m_pInfoLeft != nullptr) m_infoLeftPos = m_pInfoLeft->getPosition();
  m_pInfoRight = seek<engine::ui::ImageView>(m_RootNode, "info_right");
  if (m_pInfoRight != nullptr) m_infoRightPos = m_pInfoRight->getPosition();
  engine::log("step 4");
  m_pCreatePanel = seek<engine::ui::Layout>(m_RootNode, "create_panel");
  if (m_pCreatePanel != nullptr) {
    if (RESOLUTION >= 2) {
      const engine::Size size = m_pCreatePanel->getContentSize();
      m_pCreatePanel->setContentSize(engine::Size(size.width * FSCALE, size.height * FSCALE));
    }
    m_pCreatePanel->setVisible(false);
  }
  m_pScrollView = seek<engine::ui::ScrollView>(m_RootNode, "scrollview");
  if (m_pScrollView != nullptr) m_pScrollView->setBounceEnabled(false);
  engine::log("step 5");
  m_pTimePanel = seek<engine::ui::Layout>(m_RootNode, "time_panel");
  m_pWholeTimeTxt = seek<engine::ui::Text>(m_RootNode, "whole_time_txt2");
  m_pCostTxt = seek<engine::ui::Text>(m_RootNode, "cost_txt");
  engine::log("step 6");
  m_pAccomplishBtn = seek<engine::ui::Button>(m_RootNode, "accomplish");
  if (m_pAccomplishBtn != nullptr) m_pAccomplishBtn->setPressedActionEnabled(true);
  m_pDetailPanel = seek<engine::ui::Layout>(m_RootNode, "detail_panel");
  if (m_pDetailPanel != nullptr)
    m_pDetailPanel->setBackGroundImageCapInsets(
        scaled(ShareFunction::getSprite9Rect("tymb_sjsj_bgk")));
  engine::log("step 7");

  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_PANEL_Z, getTag(), getName()) == nullptr) {
    engine::log("BaseInfoLayer: no running scene");
    return false;
  }
  auto* listener = engine::EventListenerTouchOneByOne::create();
  // Together with onTouchBegan claiming each touch, this keeps touches from reaching the scene
  // below while the panel is open. The panel's own buttons lie above the layer and get theirs
  // first.
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

  // The page content is built once the panel has opened: at the end of the
  // scale and fade, a frame later.
  m_RootNode->setScaleX(0);
  // The y scale already stands at its target, so the panel unfolds sideways from its middle line.
  // The action runs on a child of this layer and ends with it, so the captured pointer does not
  // outlive the panel.
  m_RootNode->runAction(engine::Sequence::create(
      engine::Spawn::create(engine::ScaleTo::create(0.3f, m_fScale, m_fScale),
                            engine::FadeIn::create(0.3f)),
      engine::DelayTime::create(1.0f / 30), engine::CallFunc::create([this] { initInfoData(); })));
  // Set when the opening starts, not when it is done: the content arrives about 0.33 s later (0.3
  // s of animation and 1/30 s of delay). Until then members such as m_pBuildSp are not filled by
  // this class.
  m_bOpened = true;
  ShareFunction::SoundPlay(kOpenSound, false);
  return true;
}

// initBaseInfo goes first, as it sets up the picture and title shared by the pages; types other
// than info and upgrade get nothing beyond it here.
void BaseInfoLayer::initInfoData() {
  engine::log("initInfoData()");
  initBaseInfo();
  if (m_nViewType == VIEW_INFO) createMSGLayer();
  if (m_nViewType == VIEW_UPGRADE) createLevelUpLayer();
}

// Adds the building picture and then the parts that depend on the view type. Without the "bg"
// widget the nodes go straight on the root. It adds new nodes on each call and clears none, so it
// is meant to run once per panel.
void BaseInfoLayer::initBaseInfo() {
  engine::Node* bg = m_pBg != nullptr ? static_cast<engine::Node*>(m_pBg) : m_RootNode;
  if (bg == nullptr) return;
  engine::Scale9Sprite* timeBox =
      ShareFunction::getSprite9Pic("tymb_sjsj_bgk", engine::Size(560, 66) * uiScale(), 1);

  engine::Sprite* frame = frameSprite("mbzs_dw_bg.png");
  frame->setName("build_bg");
  // Lasts only for a type the switch below does not know; the handled cases each move the frame to
  // a place of their own.
  frame->setPosition(uiPos("build_bg"));
  bg->addChild(frame);
  m_pBuildSp = frameSprite(ShareFunction::formatInt("jzzs_tb_%d.png", m_nNameID));
  m_pBuildSp->setPosition(
      Vec2(frame->getContentSize().width / 2, frame->getContentSize().height / 2));
  frame->addChild(m_pBuildSp);

  CBuildingData* table = CBuildingData::getBuildingData();
  const MapRow row = table != nullptr ? table->getInfo(m_nNameID, m_nBuildLv) : MapRow();
  const std::string name = CBuildingData::getName(row);
  // Cast to int so that types 3 and 4, written as plain numbers, can share the production case.
  switch (static_cast<int>(m_nViewType)) {
    case VIEW_INFO: {
      std::string title;
      ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(100), {m_nBuildLv}, name, title);
      getDescLabel(CBuildingData::getDesc(row));
      frame->setPosition(uiPos("build_bg1"));
      setAnTitle(title);
      break;
    }
    case VIEW_UPGRADE: {
      frame->setPosition(uiPos("build_bg2"));
      setAnTitle(name);
      // Price and time of an upgrade stand in the row of the level to be reached: a building at
      // level 4 reads row 5. An empty row means there is no such level.
      const MapRow next = table != nullptr ? table->getInfo(m_nNameID, m_nBuildLv + 1) : MapRow();
      if (timeBox != nullptr) {
        Vec2 anchor;
        const Vec2 pos = uiPos("time_bg", &anchor);
        timeBox->setAnchorPoint(anchor);
        timeBox->setPosition(pos);
        timeBox->setName("time_bg");
        bg->addChild(timeBox);
        // The time box is built ahead of the top-level check below, so it is shown at the top
        // level too. When formatTime yields an empty string, text 17 takes its place.
        std::string time = ShareFunction::formatTime(static_cast<long>(CBuildingData::getTime(next)));
        if (time.empty()) time = CMsgTxt::getMsgTxt(17);
        std::string text;
        ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(204), {}, time, text);
        engine::Label* timeLabel = label(text, 36);
        timeLabel->setName("time_lab");
        timeLabel->setPosition(
            Vec2(timeBox->getContentSize().width / 2, timeBox->getContentSize().height / 2));
        timeBox->addChild(timeLabel);
      }
      // At the kind's top level there is nothing to rise to: no price, no
      // buttons, nothing to send.
      if (next.empty()) {
        engine::log("BaseInfoLayer: %d has no level %d", m_nNameID, m_nBuildLv + 1);
        break;
      }
      msg::resource_info cost;
      CBuildingData::getCost(next, cost);
      buildUpgradeControls(cost, CBuildingData::getTime(next));
      break;
    }
    case VIEW_PRODUCE:
    case 3:
    case 4: {
      // Made for the production types only; on the other pages m_pBuildName is not created here
      // and setBuildName leaves the panel as it is.
      m_pBuildName = engine::ui::Text::create("buildName", kFont, 36 * uiScale());
      m_pBuildName->setPosition(
          Vec2(m_pBuildSp->getContentSize().width / 2, 150 * uiScale()));
      m_pBuildSp->addChild(m_pBuildName);
      frame->setPosition(uiPos("build_bg3"));
      if (m_pCreatePanel != nullptr) m_pCreatePanel->setVisible(true);
      // Nothing is in production, so the time row is hidden; showRemainTime brings it back when
      // time is left and m_bShowTime is set.
      if (m_nRemainTime <= 0 && m_pTimePanel != nullptr) m_pTimePanel->setVisible(false);
      break;
    }
    default:
      break;
  }
}

void BaseInfoLayer::setAnTitle(const std::string& text) {
  if (m_pTitle != nullptr) m_pTitle->setString(text);
}

void BaseInfoLayer::setMsgTxt(const std::string& text) {
  if (m_pMsgTxt != nullptr) m_pMsgTxt->setString(text);
}

void BaseInfoLayer::setBuildName(const std::string& text) {
  if (m_pBuildName != nullptr) m_pBuildName->setString(text);
}

// Swaps only the frame of the existing sprite, so its place and its child, the name text, survive
// the change.
void BaseInfoLayer::setBuildSp(const std::string& frameName) {
  if (m_pBuildSp != nullptr) m_pBuildSp->setSpriteFrame(frameSprite(frameName)->getSpriteFrame());
}

// Fills the list, and on the first call also slides the side parts open. The list is emptied
// before it is filled, so items that should remain have to be in `items` again. An empty vector
// leaves an empty list and no selection.
void BaseInfoLayer::initAttachListView(const std::vector<engine::Node*>& items) {
  if (m_pBgPart != nullptr && !m_pBgPart->isVisible()) {
    if (m_pInfoLeft != nullptr) {
      m_pInfoLeft->setVisible(true);
      m_pInfoLeft->runAction(engine::MoveTo::create(0.25f, uiPos("left_part")));
    }
    engine::ui::ImageView* part = m_pBgPart;
    // Run after the right part's slide of 0.25 s, or at once when there is no right part. The part
    // drops to its place in 0.25 s, then springs up by 15 and back in 0.1 s each. It captures the
    // widget itself and not the panel.
    auto dropPart = engine::CallFunc::create([part] {
      part->setVisible(true);
      part->setPosition(uiPos("BgPart1"));
      const Vec2 to = uiPos("BgPart2");
      part->runAction(engine::Sequence::create(
          engine::Spawn::create(engine::MoveTo::create(0.25f, to), engine::FadeIn::create(0.25f)),
          engine::MoveTo::create(0.1f, to + Vec2(0, 15)), engine::MoveTo::create(0.1f, to)));
    });
    if (m_pInfoRight != nullptr) {
      m_pInfoRight->setVisible(true);
      m_pInfoRight->runAction(
          engine::Sequence::create(engine::MoveTo::create(0.25f, uiPos("right_part")), dropPart));
    } else {
      part->runAction(dropPart);
    }
    // Marks the side parts open at once, so a second list does not replay them.
    part->setVisible(true);
  }
  if (m_pListView == nullptr) return;
  m_pListView->removeAllItems();
  bool selectionKept = false;
  for (engine::Node* node : items) {
    auto* widget = dynamic_cast<engine::ui::Widget*>(node);
    if (widget == nullptr) {
      engine::log("BaseInfoLayer: list item is not a widget");
      continue;
    }
    // Compares addresses only, because the old selection may already have been destroyed by
    // removeAllItems. An entry that is no widget was skipped above and cannot keep the selection.
    if (node == m_pCurSelectItem) selectionKept = true;
    m_pListView->pushBackCustomItem(widget);
  }
  // A selection that went with the old items must not be touched again.
  if (!selectionKept) m_pCurSelectItem = nullptr;
}

// Dresses a list button with its picture, count, level and selection mark. It only adds children,
// so a second call on the same item would stack a second set.
void BaseInfoLayer::setIcon(CNodeButton* item, const std::string& picture, int count, int level) {
  if (item == nullptr) return;
  const engine::Size size = item->getContentSize();
  const Vec2 centre(size.width / 2, size.height / 2);
  engine::Sprite* select = frameSprite("tymb_dwtb_dbgk_s.png");
  // setCurSelectItem finds the mark by this name among the item's direct children; renaming it or
  // nesting it deeper would stop the highlight.
  select->setName("select");
  select->setPosition(centre);
  select->setVisible(false);
  item->addChild(select);
  // A count of 0 gets no label at all, so code looking up "num" must expect null; the same goes
  // for "level" below.
  if (count != 0) {
    engine::Label* num = label(ShareFunction::formatInt("%d", count), 30);
    num->setAnchorPoint(Vec2(0, 0.5f));
    num->setPosition(Vec2(12, 163) * uiScale());
    num->setName("num");
    item->addChild(num);
  }
  if (level != 0) {
    std::string text;
    ShareFunction::formatInts(CMsgTxt::getMsgTxt(252), {level}, text);
    engine::Label* lv = label(text, 36);
    lv->setAnchorPoint(Vec2(1, 0));
    lv->setPosition(Vec2(size.width - 2, 2));
    lv->setName("level");
    item->addChild(lv);
  }
  engine::Sprite* icon = frameSprite(picture);
  icon->setScale(0.5f);
  icon->setPosition(centre);
  icon->setName("icon");
  // With a normal node present the picture hangs below that node, so a search for "icon" among the
  // item's own children finds nothing.
  engine::Node* normal = item->getNodeNormal();
  (normal != nullptr ? normal : static_cast<engine::Node*>(item))->addChild(icon);
}

// Moves the highlight from the old item to the new one; null just clears it. The old item is
// touched here, so the stored pointer must never outlive it: initAttachListView and
// removeAttachedItemLater reset it for that reason.
void BaseInfoLayer::setCurSelectItem(engine::Node* item) {
  if (item == m_pCurSelectItem) return;
  if (m_pCurSelectItem != nullptr) {
    if (engine::Node* mark = m_pCurSelectItem->getChildByName("select")) mark->setVisible(false);
  }
  m_pCurSelectItem = item;
  if (item != nullptr) {
    if (engine::Node* mark = item->getChildByName("select")) mark->setVisible(true);
  }
}

// The removal waits for an action of the panel, so this can be called from the item's own touch
// handler without destroying the item under it. The selection is dropped at once, not when the
// action runs.
void BaseInfoLayer::removeAttachedItemLater(engine::ui::Widget* item) {
  if (item == nullptr || m_pListView == nullptr) return;
  if (item == m_pCurSelectItem) m_pCurSelectItem = nullptr;
  // Through the list, which keeps its own record of its items.
  engine::ui::ListView* list = m_pListView;
  // Keeps the item alive until the action has run. Otherwise its address could be reused in the
  // meantime and the lookup could hit another item.
  std::shared_ptr<engine::Ref> kept = engine::hold(item);
  runAction(engine::CallFunc::create([list, item, kept] {
    // The index is looked up when the action runs, since the list may have changed by then; a
    // negative index means the item has already left it.
    const ssize_t index = list->getIndex(item);
    if (index >= 0) list->removeItem(index);
  }));
}

// Puts the value 15 to the right of the measured title, so texts of any length line up: a title at
// x 28 that is 90 wide puts the value at 133. `pos` is used as given and must already be scaled.
void BaseInfoLayer::getDetailLabel(int text, const Vec2& pos, const std::string& value) {
  if (m_pDetailPanel == nullptr) return;
  engine::Label* title = label(CMsgTxt::getMsgTxt(text), 30);
  title->setAnchorPoint(Vec2(0, 0.5f));
  title->setPosition(pos);
  title->setColor(engine::Color3B(255, 255, 255));
  m_pDetailPanel->addChild(title);
  engine::Label* content = label(value, 30);
  content->setAnchorPoint(Vec2(0, 0.5f));
  content->setPosition(Vec2(pos.x + title->getContentSize().width + 15, pos.y));
  content->setColor(engine::Color3B(255, 255, 255));
  m_pDetailPanel->addChild(content);
}

// With an ordinary title 5 gives "+5", -3 gives "-3" and 0 gives an empty string, for which
// createAnList draws no label.
std::string BaseInfoLayer::changeText(const std::string& title, int change) {
  if (change == 0) return std::string();
  // The row is recognised by its displayed text, so callers must pass text 558 unchanged. Its
  // change is written as text 559 with the number behind it, without a plus sign.
  if (title == CMsgTxt::getMsgTxt(558)) return CMsgTxt::getMsgTxt(559) + std::to_string(change);
  return (change > 0 ? "+" : "") + std::to_string(change);
}

// Lays out title, value and change from left to right by measured widths: from x 100 a title 80
// wide puts the value at 195, and a value 30 wide puts the change at 245. The value's label is
// returned so that the caller can update it; a longer number does not push the change label along.
engine::Label* BaseInfoLayer::createAnList(const Vec2& pos, const std::string& title,
                                           const std::string& /*picture*/, int value, int change) {
  engine::Node* bg = m_pBg != nullptr ? static_cast<engine::Node*>(m_pBg) : m_RootNode;
  engine::Label* head = label(title, 36);
  head->setAnchorPoint(Vec2(0, 0.5f));
  head->setPosition(pos);
  engine::Label* number = label(std::to_string(value), 30);
  number->setAnchorPoint(Vec2(0, 0.5f));
  number->setPosition(Vec2(pos.x + head->getContentSize().width + 15, pos.y));
  if (bg != nullptr) {
    bg->addChild(head);
    bg->addChild(number);
  }
  const std::string text = changeText(title, change);
  if (!text.empty()) {
    engine::Label* delta = label(text, 30);
    delta->setAnchorPoint(Vec2(0, 0.5f));
    delta->setColor(engine::Color3B(0, 255, 246));
    delta->setPosition(
        Vec2(number->getPositionX() + number->getContentSize().width + 20, pos.y));
    // Rows with a change share this name under one parent, so a lookup by name cannot tell them
    // apart.
    delta->setName("change");
    if (bg != nullptr) bg->addChild(delta);
  }
  return number;
}

// Removes the earlier box by its name first, so repeated calls replace the description instead of
// piling up. The text is a child of the box and goes with it.
void BaseInfoLayer::getDescLabel(const std::string& desc) {
  if (m_pBg == nullptr) return;
  if (engine::Node* old = m_pBg->getChildByName("tymb_sjsj_bgk")) old->removeFromParent();
  engine::Scale9Sprite* box =
      ShareFunction::getSprite9Pic("tymb_sjsj_bgk", engine::Size(1346, 166) * uiScale(), 1);
  if (box == nullptr) return;
  Vec2 anchor;
  box->setPosition(uiPos("tymb_sjsj_bgk", &anchor));
  box->setAnchorPoint(anchor);
  box->setName("tymb_sjsj_bgk");
  m_pBg->addChild(box);
  engine::Size size;
  const Vec2 pos = uiPos("desc_txt", &anchor, &size);
  engine::Label* text = label(desc, 36);
  text->setColor(engine::Color3B(255, 255, 255));
  text->setDimensions(size.width, size.height);
  text->setMaxLineWidth(size.width);
  // Lets a line break between any two characters, which scripts written without spaces need to
  // stay within the width.
  text->setLineBreakWithoutSpace(true);
  text->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
  text->setAnchorPoint(anchor);
  text->setPosition(pos);
  text->setName("desc_txt");
  box->addChild(text);
}

// Shows a troop's values at one level as two columns of four rows.
void BaseInfoLayer::showDetailInfo(int corpsId, int level) {
  if (m_pDetailPanel == nullptr) return;
  // getDetailLabel only adds labels, so the old ones must go first. This empties the whole panel;
  // a node that should last cannot be kept in it.
  m_pDetailPanel->removeAllChildren();
  // The top left of the grid, with columns 300 and rows 45 apart: at a uiScale of 1 the last value
  // on the right sits at (328, 39).
  const Vec2 o = Vec2(28, 174) * uiScale();
  const float s = uiScale();
  CCorpsData* corps = CCorpsData::getCorpsData();
  const MapRow row = corps != nullptr ? corps->getInfo(corpsId, level) : MapRow();
  auto n = [](int v) { return std::to_string(v); };
  getDetailLabel(751, o, n(CCorpsData::getHp(row)));
  getDetailLabel(759, o + Vec2(300, 0) * s, n(CCorpsData::getPopulation(row)));
  getDetailLabel(752, o + Vec2(0, -45) * s, n(CCorpsData::getGroundDamageStr(row)));
  getDetailLabel(756, o + Vec2(300, -45) * s, CCorpsData::getAttackFavourStr(row));
  getDetailLabel(753, o + Vec2(0, -90) * s, n(CCorpsData::getAirDamageStr(row)));
  getDetailLabel(758, o + Vec2(300, -90) * s, n(CCorpsData::getMoveSpeed(row)));
  getDetailLabel(757, o + Vec2(0, -135) * s, CCorpsData::getDamageType(row));
  getDetailLabel(755, o + Vec2(300, -135) * s,
                 ShareFunction::formatTime(static_cast<long>(CCorpsData::getProduceTime(row))));
}

// Shows the button and the detail panel together; if the layout has no such button, the detail
// panel is left as it was.
void BaseInfoLayer::createArmyInfoBtn(const TouchHandler& handler) {
  if (m_RootNode == nullptr) return;
  auto* button = seek<engine::ui::Button>(m_RootNode, "info_btn");
  if (button == nullptr) return;
  button->setVisible(true);
  if (m_pDetailPanel != nullptr) m_pDetailPanel->setVisible(true);
  button->addTouchEventListener(handler);
}

// Adds up the population of what this building has in production: 5 units of population 2 and 3 of
// population 4 make 22. Entries of other barracks are passed over, and a building without an entry
// gives 0.
int BaseInfoLayer::getCurSpace() const {
  CCorpsData* corps = CCorpsData::getCorpsData();
  long long space = 0;
  for (const msg::barrack_info& barracks : IPublicData::m_produce_info.barracks()) {
    if (barracks.id() != m_nEntityID) continue;
    for (const msg::produce_info& produce : barracks.produces()) {
      const MapRow row = corps != nullptr ? corps->getInfo(produce.id(), produce.lv()) : MapRow();
      // Widened before the multiplication; done in int, a large count could overflow before the
      // sum is clamped.
      space += static_cast<long long>(CCorpsData::getPopulation(row)) * produce.build_num();
    }
  }
  return static_cast<int>(std::clamp<long long>(space, INT32_MIN, INT32_MAX));
}

void BaseInfoLayer::createPopupLayer(engine::Node* node, const std::string& title,
                                     const std::string& desc) {
  if (PopupLayer* popup = PopupLayer::createWithBtn(node)) {
    popup->setTitle(title);
    popup->setDesc(desc);
  }
}

// Leaves at once and, unlike closePanel, does not bring the building's menu back. Raising the flag
// first makes any later closePanel return early.
void BaseInfoLayer::gotoChargeCenter() {
  engine::log("gotoChargeCenter");
  m_bClosing = true;
  // This may destroy the panel, so no member may be used after it.
  removeFromParent();
}

// Brings the time, the price of finishing at once and the button into line with the current
// members. Without a selected item nothing is touched, the button included.
void BaseInfoLayer::showRemainTime(bool) {
  if (m_pCurSelectItem == nullptr) return;
  const std::string time = ShareFunction::formatTime(m_nRemainTime);
  // The text is set only when it differs, which spares laying out the same string again on
  // repeated calls.
  if (m_pWholeTimeTxt != nullptr && m_pWholeTimeTxt->getString() != time)
    m_pWholeTimeTxt->setString(time);
  if (m_pCostTxt != nullptr)
    m_pCostTxt->setString(std::to_string(CSysParam::timeToDiamond(m_nRemainTime)));
  // Runs after the texts are written; from here on a negative remainder counts as 0.
  if (m_nRemainTime < 1) {
    m_nRemainTime = 0;
    if (m_pTimePanel != nullptr) m_pTimePanel->setVisible(false);
  } else if (m_bShowTime && m_pTimePanel != nullptr) {
    m_pTimePanel->setVisible(true);
  }
  if (m_pAccomplishBtn == nullptr) return;
  // Finishing is barred when the queue would not fit: 20 queued on top of 90 troops against a
  // maximum of 100 disables the button, while 10 queued fits exactly and leaves it enabled. The
  // sum is widened so that it cannot overflow an int.
  const long long wanted = static_cast<long long>(m_nQueueSpace) + IPublicData::m_nCurTroops;
  if (wanted > IPublicData::m_nMaxTroops) {
    m_pAccomplishBtn->setTouchEnabled(false);
    ShareFunction::addNodeGray(m_pAccomplishBtn->getVirtualRenderer());
  } else {
    m_pAccomplishBtn->setTouchEnabled(true);
    ShareFunction::removeNodeGray(m_pAccomplishBtn->getVirtualRenderer());
  }
}

// Claiming each touch is what makes onTouchEnded arrive for it.
bool BaseInfoLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

// Only the place where the finger lifts counts, so a touch that began inside the panel and ends
// outside closes it as well.
void BaseInfoLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch == nullptr || m_RootNode == nullptr) return;
  // The root's bounding box is given in its parent's coordinates, and that parent is this layer,
  // hence the conversion. The box already includes the root's position and scale.
  const Vec2 at = convertToNodeSpace(touch->getLocation());
  if (!m_RootNode->getBoundingBox().containsPoint(at)) closePanel();
}

void BaseInfoLayer::selectEvent(engine::Ref*, engine::ui::Widget::TouchEventType type) {
  if (type == engine::ui::Widget::TouchEventType::ENDED) closePanel();
}

// The close button and a touch outside both end here, and the removal comes later, so a second
// call can arrive in between; the flag stops it from opening a second menu.
void BaseInfoLayer::closePanel() {
  if (m_bClosing) return;
  m_bClosing = true;
  // Removal through an action lets the touch handler that called this finish before the panel
  // goes.
  runAction(engine::RemoveSelf::create());
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  // The building is looked up again by id because it may have gone while the panel was open;
  // `building` is then null, as it is for an entity of another class.
  auto* building =
      dynamic_cast<CBuildingUnit*>(units != nullptr ? units->getEntityByID(m_nEntityID) : nullptr);
  if (CBuildingMenu* menu = CBuildingMenu::create()) menu->initMenu(building);
}
