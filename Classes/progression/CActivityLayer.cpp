/*
 * Builds a modal pop-up whose menu decides which page shows beside it. init loads the sprite
 * sheets, scales a design-sized panel to the screen and fills the menu, and the first entry added
 * selects itself and so brings up its page. The menu id ties the parts together: it is the tag of
 * an entry and its button and part of the button and page names. Taps come back through
 * selectEvent, which tells buttons apart by name, while m_pSelectBtn holds the current choice that
 * changeSelectBtn and removeMenuItemById must keep valid.
 */
#include "progression/CActivityLayer.h"

#include <algorithm>

#include "data/CActivityOutlineXml.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Array.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/WidgetSeek.h"

using engine::ui::Button;
using engine::ui::ListView;
using engine::ui::Widget;

namespace {

constexpr char kScreen[] = "activity";
using TexType = Widget::TextureResType;

// The menu id of an outline row (its Fid), or 0.
int menuIdOf(engine::Dictionary* row) {
  // A null row, or a value that is not a String, ends as id 0, which changeSelectBtn also uses for
  // "no page".
  auto* id = row != nullptr ? dynamic_cast<engine::String*>(row->objectForKey("Fid")) : nullptr;
  return id != nullptr ? id->intValue() : 0;
}

std::string field(engine::Dictionary* row, const char* key) {
  auto* value = row != nullptr ? dynamic_cast<engine::String*>(row->objectForKey(key)) : nullptr;
  return value != nullptr ? value->getCString() : std::string();
}

// Whether the menu id has an activity in progress or ready to claim.
bool hasOpenActivity(int menuId) {
  for (const msg::activity_info& a : IPublicData::m_activityInfosReply.activity_infos_list())
    if (a.parent_id() == menuId && (a.reward_status() == 0 || a.reward_status() == 1)) return true;
  return false;
}

}  // namespace

CActivityLayer* CActivityLayer::create() { return engine::createNode<CActivityLayer>(); }

CActivityLayer::~CActivityLayer() {
  m_touch.detach();
  // The "vip" sheet stays: other screens share it.
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  // The names are still empty when init stopped early or found no UIConfig, and then there is
  // nothing to unload.
  if (!m_sShopPlist.empty()) frames->removeSpriteFramesFromFile(m_sShopPlist);
  if (!m_sActivityPlist.empty()) frames->removeSpriteFramesFromFile(m_sActivityPlist);
  ShareFunction::SoundPlay(110, false);
}

bool CActivityLayer::place(const char* key, UIConfig::Placement& out) {
  return seekPlacement(kScreen, key, out, "CActivityLayer");
}

std::string CActivityLayer::menuButtonName(int menuId) {
  // Id 100000 gives "menu_btn_100000". selectEvent rebuilds this name from a button's tag to
  // recognise menu buttons, so both must come from here.
  return ShareFunction::formatInt("menu_btn_%d", menuId);
}

std::string CActivityLayer::pageName(int menuId) {
  return ShareFunction::formatInt("infos_listview_%d", menuId);
}

bool CActivityLayer::init() {
  engine::log("before CActivityLayer::init");
  engine::Director* director = engine::Director::getInstance();
  // The scene is checked before anything is built, because the finished layer has to be added to
  // it at the end.
  if (director->getRunningScene() == nullptr || !engine::Layer::init()) return false;
  if (UIConfig* ui = UIConfig::getUIConfig()) {
    loadSheet(ui->getPlist("vip", RESOLUTION), "CActivityLayer");
    m_sShopPlist = ui->getPlist("ShopUILayer", RESOLUTION);
    m_sActivityPlist = ui->getPlist(kScreen, RESOLUTION);
    loadSheet(m_sShopPlist, "CActivityLayer");
    loadSheet(m_sActivityPlist, "CActivityLayer");
  }
  const engine::Size visible = director->getVisibleSize();
  const engine::Vec2 centre(visible.width / 2, visible.height / 2);
  // With no design size set, the divisions below would divide by zero. The visible size then
  // stands in and the scale becomes 1.
  const bool designed = DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0;
  const engine::Size design = designed ? DEFAULT_RESOLUTION : visible;
  // The smaller ratio keeps the whole panel on screen. A 960 by 640 design in a 1920 by 1080 view
  // gives min(1.6875, 2) = 1.6875, so the panel is 1620 wide with 150 left over on each side.
  const float scale = std::min(visible.height / design.height, visible.width / design.width);

  engine::Sprite* backdrop = frameSprite("vip_hs_bg.png");
  backdrop->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  backdrop->setPosition(centre);
  backdrop->setContentSize(visible);
  // A child of the layer rather than of the panel, so the panel's scale does not apply to it.
  addChild(backdrop);
  engine::Node* panel = engine::Node::create();
  panel->setContentSize(design);
  panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  panel->setPosition(centre);
  panel->setScale(scale);
  panel->setName("panel");
  addChild(panel);
  m_pPanel = panel;

  UIConfig::Placement bg;
  // Giving up here comes before the touch listener is attached and before the layer joins the
  // scene.
  if (!place("bg_sp", bg)) return false;
  engine::Scale9Sprite* frame = engine::Scale9Sprite::createWithSpriteFrameName("yyhd_bg.png", bg.rect);
  // Without the picture an empty sprite takes its place, so the setters below still have a node to
  // work on.
  if (frame == nullptr) frame = engine::Scale9Sprite::create();
  frame->setContentSize(bg.size);
  frame->setAnchorPoint(bg.anchor);
  frame->setPosition(engine::Vec2(design.width / 2, design.height / 2));
  panel->addChild(frame);

  // Needs m_pPanel to be set. It also shows the first entry's page, which may bring the close
  // button, so the check for that button has to come afterwards.
  createMenuList();
  // Each page brings its close button; a screen that built no page (no
  // outline table, no entry listed) would otherwise trap the player.
  if (panel->getChildByName("close_btn") == nullptr) addCloseButton();

  m_touch.attach(this, true);
  // Joining the scene comes last, so a screen that failed on the way is never shown.
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_POPUP_Z, LAYER_TAG_ACTIVITY, kName) == nullptr)
    return false;
  engine::log("after CActivityLayer::init");
  return true;
}

CActivityLayer* CActivityLayer::getActivityLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  // Looked up by tag each time instead of through a stored pointer, so a screen that has left the
  // scene gives null and not a dangling pointer.
  return scene != nullptr ? dynamic_cast<CActivityLayer*>(scene->getChildByTag(LAYER_TAG_ACTIVITY))
                          : nullptr;
}

ListView* CActivityLayer::getMenu() const {
  return m_pPanel != nullptr ? dynamic_cast<ListView*>(m_pPanel->getChildByName("menu_listview"))
                             : nullptr;
}

ListView* CActivityLayer::getPage(int menuId) const {
  return m_pPanel != nullptr ? dynamic_cast<ListView*>(m_pPanel->getChildByName(pageName(menuId)))
                             : nullptr;
}

void CActivityLayer::createMenuList() {
  UIConfig::Placement menuP, infosP;
  // A menu already in the panel ends a second call here, so entries are not doubled.
  if (m_pPanel == nullptr || getMenu() != nullptr ||
      !place("menu_listview", menuP) ||
      !place("infos_listview", infosP))
    return;
  const engine::Size panel = m_pPanel->getContentSize();
  ListView* menu = ListView::create();
  menu->setContentSize(menuP.size);
  menu->setAnchorPoint(menuP.anchor);
  // Measured from the left edge of a page centred in the panel. With a panel 960 wide, a page 600
  // wide and an offset of -20, x is 480 - 300 - 20 = 160.
  menu->setPosition(engine::Vec2(panel.width / 2 - infosP.size.width / 2 + menuP.offset.x,
                                 infosP.offset.y));
  menu->setItemsMargin(menuP.rect.size.height);
  menu->setName("menu_listview");
  menu->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  menu->setGravity(ListView::Gravity::CENTER_VERTICAL);
  menu->setBounceEnabled(true);
  menu->setTouchEnabled(true);
  // Must be in the panel before the loop: updateActivityTip finds the menu through getMenu, which
  // searches the panel's children.
  m_pPanel->addChild(menu);

  engine::Array* rows = CActivityOutlineXml::getActivityOutlineXml() != nullptr
                            ? CActivityOutlineXml::getActivityOutlineData()
                            : nullptr;
  if (rows == nullptr) return;
  for (size_t i = 0; i < rows->count(); ++i) {
    auto* row = dynamic_cast<engine::Dictionary*>(rows->getObjectAtIndex(i));
    if (row == nullptr) continue;
    const int menuId = menuIdOf(row);
    // These two entries do not depend on the activity list, so they are shown even when it is
    // empty.
    const bool always = menuId == kFeedbackMenu || menuId == kGiftCodeMenu;
    if (!always && !hasOpenActivity(menuId)) continue;
    UIConfig::Placement itemP;
    // The placement is the same for every row, so if it is missing for one, going on to the next
    // would not help.
    if (!place("menu_item", itemP)) break;
    engine::ui::Layout* entry = engine::ui::Layout::create();
    entry->setContentSize(itemP.size);
    // The entry and its button carry the same tag. The entry's is searched for when a tip changes
    // or an entry is removed; the button's tells changeSelectBtn which page to show.
    entry->setTag(menuId);
    Button* button = Button::create("yyhd_cfy_btn_n.png", "yyhd_cfy_btn_s.png", "", TexType::PLIST);
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(engine::Vec2(itemP.size.width / 2, itemP.size.height / 2));
    button->setTitleFontName(kFont);
    button->setTitleFontSize(36 * uiScale());
    button->setTitleText(field(row, "Fname"));
    button->setName(menuButtonName(menuId));
    button->setTag(menuId);
    button->addTouchEventListener(
        [this](engine::Ref* sender, Widget::TouchEventType type) { selectEvent(sender, type); });
    entry->addChild(button);
    // Only the first listed entry finds no selection yet. The button's tag must be set by now,
    // because changeSelectBtn reads it.
    if (m_pSelectBtn == nullptr) changeSelectBtn(button);
    menu->pushBackCustomItem(entry);
    // Comes after the push, since the tip's button is searched for among the menu's items.
    updateActivityTip(menuId, true);
  }
}

void CActivityLayer::changeSelectBtn(Button* button) {
  if (button == nullptr) return;
  int previous = 0;
  // Selecting the current button again leaves previous at 0, so its own page is not hidden as the
  // one before.
  if (m_pSelectBtn != nullptr && m_pSelectBtn != button) {
    m_pSelectBtn->setHighlighted(false);
    m_pSelectBtn->setTouchEnabled(true);
    previous = m_pSelectBtn->getTag();
  }
  button->setHighlighted(true);
  // While selected, the button cannot be tapped again; the next change of selection gives its
  // touches back.
  button->setTouchEnabled(false);
  m_pSelectBtn = button;
  showActivityInfosById(previous, button->getTag());
}

void CActivityLayer::updateActivityTip(int id, bool isMenuId) {
  ListView* menu = getMenu();
  if (menu == nullptr) return;
  int menuId = id;
  if (!isMenuId) {
    // An activity id is translated to its menu entry through the stored activity's parent id; an
    // id that is not stored changes nothing.
    msg::activity_info activity;
    if (!getActivityById(id, activity)) return;
    menuId = activity.parent_id();
  }
  engine::Node* button = nullptr;
  for (Widget* entry : menu->getItems())
    if (entry->getTag() == menuId) {
      button = entry->getChildByName(menuButtonName(menuId));
      break;
    }
  if (button == nullptr) return;
  engine::Node* tip = button->getChildByName("tip_icon");
  // The icon is added only when absent and removed only when present, so repeated calls do not
  // stack icons.
  if (IPublicData::checkCompleteActivityInfoByParent(menuId)) {
    if (tip != nullptr) return;
    engine::Sprite* icon = frameSprite("lt_xxx_ts.png");
    icon->setName("tip_icon");
    icon->setAnchorPoint(engine::Vec2(0, 1));
    // Anchor (0, 1) at the button's full height puts the icon's top left corner on the button's
    // top left corner.
    icon->setPosition(engine::Vec2(0, button->getContentSize().height));
    button->addChild(icon);
  } else if (tip != nullptr) {
    tip->removeFromParent();
  }
}

void CActivityLayer::removeMenuItemById(int menuId) {
  ListView* menu = getMenu();
  if (menu == nullptr) return;
  const std::vector<Widget*>& items = menu->getItems();
  auto found = std::find_if(items.begin(), items.end(),
                            [menuId](Widget* entry) { return entry->getTag() == menuId; });
  if (found == items.end()) return;
  // The index is worked out before the removal, which changes the vector that `items` refers to;
  // `found` must not be used after this.
  menu->removeItem(found - items.begin());
  // Cleared before the next selection, as changeSelectBtn would otherwise call into a button that
  // may have gone with its entry.
  m_pSelectBtn = nullptr;
  // The page of a removed entry would otherwise stay shown beside the next.
  if (ListView* page = getPage(menuId)) page->setVisible(false);
  // onTouchBegan tests the field's own visible flag, which hiding the page does not change. Unless
  // the field is hidden too, a touch at its place would still give it the keyboard.
  if (menuId == kGiftCodeMenu && m_pCDkeyText != nullptr) m_pCDkeyText->setVisible(false);
  if (menuId == kFeedbackMenu && m_pFeedbackText != nullptr) {
    m_pFeedbackText->setVisible(false);
    m_pFeedbackText->detachWithIME();
  }
  // front() on an empty list is undefined. With no entry left, m_pSelectBtn simply stays null.
  if (menu->getItems().empty()) return;
  Widget* first = menu->getItems().front();
  changeSelectBtn(dynamic_cast<Button*>(first->getChildByName(menuButtonName(first->getTag()))));
}

void CActivityLayer::selectEvent(engine::Ref* sender, Widget::TouchEventType type) {
  // Acts only when the touch ends on the widget. Once closing has begun, m_bClosed drops taps that
  // arrive before the layer is gone.
  if (type != Widget::TouchEventType::ENDED || m_bClosed) return;
  auto* widget = dynamic_cast<Widget*>(sender);
  if (widget == nullptr) return;
  const std::string& name = widget->getName();
  if (name == "close_btn") {
    m_bClosed = true;
    // The action runs on a later update, so the layer and the sending button are not destroyed
    // inside the button's own callback.
    runAction(engine::RemoveSelf::create());
  } else if (name == menuButtonName(widget->getTag())) {
    changeSelectBtn(dynamic_cast<Button*>(widget));
  } else if (name == "activity_operation_btn") {
    // The tag is an activity id here, not a menu id as on the menu buttons, which is why the name
    // is tested before the tag is used.
    claim(widget->getTag());
  } else if (name == "recharge_six_rmb" || name == "recharge_thirty_rmb") {
    rechargePack(widget->getTag());
  } else if (name == "send_btn") {
    sendFeedback();
  } else if (name == "exchange_btn") {
    redeemCode();
  }
}

bool CActivityLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  for (engine::ui::TextField* field : {m_pFeedbackText, m_pCDkeyText}) {
    if (field == nullptr || !field->isVisible() || field->getParent() == nullptr) continue;
    // getBoundingBox is given in the parent's coordinates, so the touch is converted with the
    // parent and not with the field itself.
    const engine::Vec2 at = field->getParent()->convertToNodeSpace(touch->getLocation());
    if (field->getBoundingBox().containsPoint(at)) field->attachWithIME();
  }
  // Modal: every touch that reaches the screen stops here.
  return true;
}

void CActivityLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  for (engine::ui::TextField* field : {m_pFeedbackText, m_pCDkeyText}) {
    if (field == nullptr || field->getParent() == nullptr) continue;
    const engine::Vec2 at = field->getParent()->convertToNodeSpace(touch->getLocation());
    // Visibility is not tested here, so a hidden field also lets go of the keyboard. On a tap from
    // one field to the other, the new one attaches at touch down and the old one detaches at
    // release.
    if (!field->getBoundingBox().containsPoint(at)) field->detachWithIME();
  }
}
