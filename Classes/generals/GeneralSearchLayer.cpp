/*
 * Runs the general search screen: the player searches through one of several slots, gets a row of
 * general cards and may attack one of them. Opening the screen asks for the slots (170), and that
 * reply fills m_slots, draws the cards and starts a one-second countdown. A slot touch leads to
 * search (171), after a price dialog if the slot has no search left; a card's button leads to
 * attack (172). Replies to these two count only if m_awaited has the request on record. A granted
 * attack fills the shared battle data first and then tells the home base to leave.
 */
#include "generals/GeneralSearchLayer.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "generals/GSkillTipLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/PanelFrame.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"
#include "widgets/WidgetSeek.h"

namespace {
const char* const kName = "GeneralSearchLayer";
const char* const kLayout = "ui/general_search.ExportJson";
const char* const kFont = "Microsoft YaHei";
const char* const kTick = "GeneralSearchLayer::updateCD";
constexpr int kOpenSound = 100;
constexpr int kCloseSound = 110;
constexpr int kTipsZOrder = 1045;
constexpr int kStarPlaces = 5;

// Used both when the screen loads the sheet and when it drops it, so the two name the same file.
// Empty when there is no UI configuration, and both users then skip the sheet.
std::string legionSheet() {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist("LegionBaseLayer", RESOLUTION) : std::string();
}

// A message text filled with numbers and texts in order; the pattern itself
// when it is refused.
std::string text(int id, const std::vector<int>& numbers, const std::vector<std::string>& texts = {}) {
  const std::string pattern = CMsgTxt::getMsgTxt(id);
  std::string out;
  if (!ShareFunction::formatIntsText(pattern, numbers, texts, out)) return pattern;
  return out;
}

engine::Label* label(const std::string& s, float size) {
  return engine::Label::createWithSystemFont(s, kFont, uiScaled(size));
}
}  // namespace

// The caller need not add the result to anything: init puts the screen into the running scene
// itself.
GeneralSearchLayer* GeneralSearchLayer::create() { return engine::createNode<GeneralSearchLayer>(); }

GeneralSearchLayer* GeneralSearchLayer::getGeneralSearchLayer() {
  // Works through the name that init sets once the screen is in the scene.
  return ScreenOpener::findInRunningScene<GeneralSearchLayer>(kName);
}

GeneralSearchLayer::~GeneralSearchLayer() {
  // A screen whose init failed early never announced itself, so it must not report a close or play
  // the closing sound. The flag keeps the open and close calls in pairs.
  if (!m_bOpened) return;
  LuaFunc::callLayerClose(LAYER_TAG_SHOP);
  const std::string plist = legionSheet();
  // Only this sheet is dropped again; the two general sheets loaded in init are left in the cache.
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
  ShareFunction::SoundPlay(kCloseSound, false);
}

// Everything that can fail is checked before the screen joins the scene, so a failed init leaves
// no half-built screen there. The order matters: sheets are loaded before the layout that may use
// them, and the open call comes only after the screen has its parent, tag and name.
bool GeneralSearchLayer::init() {
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  const std::string plist = legionSheet();
  if (!plist.empty()) loadSheet(plist, kName);
  loadSheet(ShareFunction::formatInt("ui/mbzs_general@%d.plist", RESOLUTION), kName);
  loadSheet(ShareFunction::formatInt("ui/ui_general@%d.plist", RESOLUTION), kName);
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  const engine::Size design = DEFAULT_RESOLUTION;
  // Takes the smaller of the two ratios so that the whole layout fits. A 1000 by 500 design on a
  // 1500 by 1000 screen gives 1.5 and 2, so 1.5 is used. A design size of zero falls back to 1
  // rather than dividing by it.
  m_fScale = design.width > 0 && design.height > 0
                 ? std::min(m_visibleSize.height / design.height, m_visibleSize.width / design.width)
                 : 1;
  // The dark sheet lies at -1, beneath the layout added later at the default depth.
  addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 200)), -1);

  m_pRoot = engine::ui::LayoutReader::widgetFromFile(kLayout);
  if (m_pRoot == nullptr) {
    engine::log("GeneralSearchLayer::init missing layout %s", kLayout);
    return false;
  }
  // The screen cannot work without these: it does not open at all.
  m_pResultList = seekWidget<engine::ui::ListView>(m_pRoot, "ListView_7", kName);
  auto* close = seekWidget<engine::ui::Widget>(m_pRoot, "close_btn", kName);
  if (m_pResultList == nullptr || close == nullptr) return false;
  m_pRoot->setPosition(engine::Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  ShareFunction::scaleUIEditWordsSizeByResolution(m_pRoot, RESOLUTION);
  if (RESOLUTION >= 2) {
    const engine::Size size = m_pRoot->getContentSize();
    m_pRoot->setContentSize(engine::Size(size.width * FSCALE, size.height * FSCALE));
  }
  m_pRoot->setScale(m_fScale);
  m_pRoot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  addChild(m_pRoot);
  if (auto* bg = seekWidget<engine::ui::ImageView>(m_pRoot, "bg", kName)) {
    bg->setScale9Enabled(true);
    bg->setCapInsets(ShareFunction::getSprite9Rect("general_search_bg"));
  }
  close->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  m_pResultList->setItemsMargin(1);
  // Slot widgets are optional, unlike the list and the close button. A missing one stays null in
  // its array, and each use checks for that.
  for (int t = 0; t < kSlots; ++t) {
    m_pSlotButtons[t] =
        seekWidget<engine::ui::Button>(m_pRoot, ShareFunction::formatInt("search%d_btn", t).c_str(), kName);
    m_pSlotDescTexts[t] =
        seekWidget<engine::ui::Text>(m_pRoot, ShareFunction::formatInt("search%d_cd_text", t).c_str(), kName);
    m_pSlotCostTexts[t] =
        seekWidget<engine::ui::Text>(m_pRoot, ShareFunction::formatInt("search%d_cost_text", t).c_str(), kName);
  }

  // Asks for the slots and any standing results. Until the reply comes there are no stored slots,
  // so a slot has nothing to search with and no countdown runs.
  baserequests::Send(170, baserequests::WithIdentity<msg::get_general_search_info_send>());

  auto* listener = engine::EventListenerTouchOneByOne::create();
  // Together with onTouchBegan returning true this keeps touches from reaching whatever lies under
  // the screen.
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

  setTag(LAYER_TAG_SHOP);
  scene->addChild(this, LAYER_TAG_SHOP, LAYER_TAG_SHOP);
  setName(kName);
  // From here on the destructor owes the matching close call.
  m_bOpened = true;
  LuaFunc::callLayerOpen(LAYER_TAG_SHOP);
  runOpenAction();
  ShareFunction::SoundPlay(kOpenSound, false);
  return true;
}

void GeneralSearchLayer::runOpenAction() {
  PanelFrame::runOpenAction(m_pRoot, m_fScale, [this] { openActionCallBack(); });
}

// Claims every touch; a listener that does not claim the start of a touch would never be told of
// its end, which onTouchEnded needs.
bool GeneralSearchLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void GeneralSearchLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pRoot, touch);
}

void GeneralSearchLayer::close() {
  // The slots stop counting at the press, not only when the removal runs.
  unschedule(kTick);
  PanelFrame::closeSelf(this);
}

bool GeneralSearchLayer::isTicking() const { return isScheduled(kTick); }

engine::ui::Button* GeneralSearchLayer::slotButton(int type) const {
  // The type comes from server messages and is used as an array index, so a value outside the
  // slots gives null instead of reading past the array.
  return type >= 0 && type < kSlots ? m_pSlotButtons[type] : nullptr;
}
engine::ui::Text* GeneralSearchLayer::slotCostText(int type) const {
  return type >= 0 && type < kSlots ? m_pSlotCostTexts[type] : nullptr;
}
engine::ui::Text* GeneralSearchLayer::slotDescText(int type) const {
  return type >= 0 && type < kSlots ? m_pSlotDescTexts[type] : nullptr;
}

// Searches by the type field, not by position, so the server may send slots in any order. The
// pointer leads into m_slots and must not be kept across a reply to 170, which rebuilds the list.
msg::general_search_info* GeneralSearchLayer::storedSlot(int type) {
  for (auto& slot : m_slots)
    if (slot.type() == type) return &slot;
  return nullptr;
}

void GeneralSearchLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  // Other commands are dropped before the parent check so that they do not fill the log.
  if (cmd != 170 && cmd != 171 && cmd != 172) return;
  // A dialog's callback may still hold this screen after it left the scene.
  if (getParent() == nullptr) {
    engine::log("GeneralSearchLayer: reply %d after the screen left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 170: onSlots(data, len); break;
    case 171:
      // Only the answer to a search sent: another would show a search the
      // player never paid for.
      if (m_awaited.take(cmd)) onSearch(data, len);
      break;
    case 172:
      // Only the answer to an attack asked for: another would open a
      // battle the player never chose.
      if (m_awaited.take(cmd)) onPick(data, len);
      break;
    default: break;
  }
}

// A reply that cannot be parsed or reports an error changes nothing. A good one replaces all slots
// and cards and restarts the countdown.
void GeneralSearchLayer::onSlots(const void* data, int len) {
  msg::get_general_search_info_reply reply;
  if (!baserequests::parsed(170, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  m_slots.Clear();
  for (const auto& slot : reply.search_status()) setSearchStatus(slot);
  m_slots.CopyFrom(reply.search_status());
  setSearchResult(reply.search_result());
  // Removing the old timer first means a repeated reply leaves one tick a second, not two.
  unschedule(kTick);
  schedule([this](float dt) { updateCD(dt); }, 1.0f, kTick);
}

void GeneralSearchLayer::onSearch(const void* data, int len) {
  msg::search_general_reply reply;
  if (!baserequests::parsed(171, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  setSearchStatus(reply.search_status());
  setSearchResult(reply.search_result());
  // The stored copy must follow the drawn one, as the touch handler and the countdown read the
  // stored count, price and time. A type that is not stored yet is not added.
  if (msg::general_search_info* stored = storedSlot(reply.search_status().type()))
    stored->CopyFrom(reply.search_status());
  // The player's resources are updated only while the home base exists, because its display is
  // refreshed along with them.
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) {
    IPublicData::setResource(reply.resource(), true);
    base->initUserInfo();
  }
  // Marks the slot searched last with its own picture and sets the others back to the plain one.
  for (int t = 0; t < kSlots; ++t) {
    if (m_pSlotButtons[t] == nullptr) continue;
    m_pSlotButtons[t]->loadTextureNormal(t == m_nLastSearch ? "tyan_hs_btn.png" : "tyan_ls_btn.png",
                                         engine::ui::Widget::TextureResType::PLIST);
  }
}

void GeneralSearchLayer::onPick(const void* data, int len) {
  msg::gb_pick_enemy_reply reply;
  if (!baserequests::parsed(172, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // One departure, however many grants come before it.
  if (m_bLeaving) {
    engine::log("GeneralSearchLayer: a second attack grant while the battle opens, ignored");
    return;
  }
  // Set before the battle data is written, so a later grant cannot overwrite it while the first
  // battle is opening.
  m_bLeaving = true;
  // All three shared values must be in place before the base is told to leave below. The mission
  // number here is the defender's user id.
  IPublicData::m_battle_info = reply.battle_info();
  IPublicData::m_nBattleType = BATTLE_GENERAL_SEARCH;
  IPublicData::m_nMission = reply.battle_info().def_user().uid();
  // The base does not read 172: it is told here to leave for the battle.
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  if (base == nullptr) {
    engine::log("GeneralSearchLayer: attack granted without a home base; no battle opens");
    return;
  }
  base->scheduleDelayRemove();
}

// Draws one slot's button and description from a record without storing it; the callers look after
// m_slots. A type with no button or text is skipped.
void GeneralSearchLayer::setSearchStatus(const msg::general_search_info& slot) {
  const int t = slot.type();
  if (engine::ui::Button* button = slotButton(t)) {
    // The slot is redrawn after searches and when its countdown ends, so the old labels have to go
    // or they would pile up.
    button->removeAllChildren();
    const engine::Size size = button->getContentSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    engine::Label* name = label(slot.name(), 34);
    name->setName("name_lab");
    button->addChild(name);
    // Without a search left the button shows its price. The anchors arrange three parts around one
    // centre point: the name above it, the cost to the lower left and the icon to the lower right.
    // With a search left the name alone is centred.
    if (slot.num() < 1) {
      name->setAnchorPoint(engine::Vec2(0.5f, 0));
      name->setPosition(centre);
      engine::Label* cost = label(ShareFunction::formatInt("%d", slot.cost()), 24);
      cost->setName("cost_lab");
      cost->setAnchorPoint(engine::Vec2(1, 1));
      cost->setPosition(centre);
      button->addChild(cost);
      engine::Sprite* icon = frameSprite("zjm_zs_tb.png");
      icon->setName("cost_icon");
      icon->setAnchorPoint(engine::Vec2(0, 1));
      icon->setScale(0.5f);
      icon->setPosition(centre);
      button->addChild(icon);
    } else {
      name->setPosition(centre);
    }
    // Lets selectEvent find the stored slot. The listener is also attached here, so a slot button
    // has no handler from this screen until its first record is drawn.
    setUserInt(button, t);
    button->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  }
  if (engine::ui::Text* desc = slotDescText(t)) desc->setString(slot.desc());
}

void GeneralSearchLayer::setSearchResult(
    const google::protobuf::RepeatedPtrField<msg::general_search_result>& results) {
  // The cards are always rebuilt as a whole; an empty result clears the list.
  m_pResultList->removeAllItems();
  for (const auto& result : results) m_pResultList->pushBackCustomItem(initCustomMode(result));
  m_pResultList->scrollToLeft(0.1f, false);
}

// Builds one result card. The portrait and skill icons are children of the frame, and the stars
// and name are children of the portrait, so the frame's scale of 0.7 shrinks them all. The button
// or label at the bottom belongs to the card itself and keeps its full size.
engine::ui::Widget* GeneralSearchLayer::initCustomMode(const msg::general_search_result& result) {
  const msg::general_info& g = result.ginfo();
  auto* card = engine::ui::Layout::create();
  card->setContentSize(engine::Size(uiScaled(420), uiScaled(800)));
  const engine::Size cardSize = card->getContentSize();

  engine::Sprite* frame = frameSpriteOrEmpty(ShareFunction::formatInt("box_%d.png", g.type()), kName);
  frame->setName("frame");
  frame->setAnchorPoint(engine::Vec2(0, 1));
  frame->setPosition(engine::Vec2(0, cardSize.height));
  frame->setScale(0.7f);
  card->addChild(frame, 10);
  const engine::Size frameSize = frame->getContentSize();
  engine::Sprite* portrait = frameSpriteOrEmpty(ShareFunction::formatInt("full_%d.png", g.gid()), kName);
  portrait->setName("portrait");
  portrait->setPosition(engine::Vec2(frameSize.width / 2, frameSize.height / 2));
  frame->addChild(portrait);

  // Five places, each the next 10 points above the top of the one before.
  const int filled = std::clamp(g.star(), 0, kStarPlaces);
  float y = 390;
  for (int k = 0; k < kStarPlaces; ++k) {
    // Types count from 0 and the pictures from 1, so type 0 uses star_fill_1.png. The sum
    // saturates at the top of the range.
    engine::Sprite* place =
        frameSprite(ShareFunction::formatInt("star_fill_%d.png", saturate::add(g.type(), 1)));
    place->setName("star_place");
    place->setPosition(engine::Vec2(100, y));
    portrait->addChild(place);
    if (k < filled) {
      engine::Sprite* star =
          frameSprite(ShareFunction::formatInt("star_%d.png", saturate::add(g.type(), 1)));
      star->setName("star");
      star->setPosition(place->getPosition());
      portrait->addChild(star, 1);
    }
    y += place->getContentSize().height + 10;
  }
  auto* title = engine::ui::Text::create(text(100, {g.level()}, {g.name()}), kFont, uiScaled(48));
  title->setName("name_text");
  title->setColor(engine::Color3B(255, 215, 0));
  title->setAnchorPoint(engine::Vec2(0.5f, 0));
  title->setPosition(engine::Vec2(portrait->getContentSize().width / 2, 50));
  portrait->addChild(title);

  float x = 40;
  for (const auto& skill : g.skills()) {
    // Empty skill slots carry no positive id and take up no room in the row.
    if (skill.id() <= 0) continue;
    const std::string picture = ShareFunction::formatInt("gskill_%d.png", skill.id());
    auto* icon = engine::ui::Button::create(picture, picture, picture, engine::ui::Widget::TextureResType::PLIST);
    icon->setName("btn_skill");
    icon->setAnchorPoint(engine::Vec2(0, 1));
    // The id travels as user data and the level as the tag; selectEvent hands both to the tip.
    setUserInt(icon, skill.id());
    icon->setTag(skill.level());
    icon->setScale(0.8f);
    icon->setPosition(engine::Vec2(x, -5));
    icon->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
    engine::Label* level = label(text(252, {skill.level()}), 38);
    level->setAnchorPoint(engine::Vec2(1, 0));
    level->setPosition(engine::Vec2(icon->getContentSize().width, 0));
    icon->addChild(level);
    frame->addChild(icon);
    // The bounding box includes the icon's scale, so the gap is right for the size on screen. A
    // picture 100 wide placed at 40 ends at 120 and the next starts at 125.
    x = icon->getBoundingBox().getMaxX() + 5;
  }

  // Only a result with status 0 can be attacked. Any other status puts a text where the button
  // would be.
  if (result.status() == 0) {
    if (CNodeButton* attack =
            CNodeButton::createCaptioned("tyan_hs_hb_btn.png", CMsgTxt::getMsgTxt(595), uiScaled(36),
                                         engine::Vec2(0.5f, 0), engine::Vec2(cardSize.width / 2, 0))) {
      // The result's id, not its place in the list, is what the attack request needs.
      setUserInt(attack, result.id());
      attack->setName("layout_btn");
      attack->addTouchEventListener(
          [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectItemEvent(sender, type); });
      card->addChild(attack, 1000);
    }
  } else {
    engine::Label* taken = label(CMsgTxt::getMsgTxt(596), 46);
    taken->setName("status_lab");
    taken->setAnchorPoint(engine::Vec2(0.5f, 0));
    taken->setPosition(engine::Vec2(cardSize.width / 2, 0));
    card->addChild(taken, 1000);
  }
  return card;
}

// Shared by the close button, the skill icons and the slot buttons, told apart by node name;
// anything that is neither of the first two is treated as a slot. It acts when the touch begins,
// and the end of a touch only removes a skill tip.
void GeneralSearchLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  using Touch = engine::ui::Widget::TouchEventType;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  if (type == Touch::ENDED || type == Touch::CANCELED) {
    // A skill tip shows only while its icon is held.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (engine::Node* tip = scene != nullptr ? scene->getChildByName("GSkillTipLayer") : nullptr)
      tip->removeFromParent();
    return;
  }
  if (type != Touch::BEGAN) return;
  const std::string& name = node->getName();
  if (name == "close_btn") {
    close();
    return;
  }
  if (name == "btn_skill") {
    GSkillTipLayer::createWithData(userInt(node), node->getTag());
    return;
  }
  const int t = userInt(node);
  msg::general_search_info* slot = storedSlot(t);
  // Covers a slot the server has not described.
  if (slot == nullptr) return;
  // A slot with a search left is used at once; otherwise the player is first asked to accept the
  // price.
  if (slot->num() >= 1) {
    search(t);
    return;
  }
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setLocalZOrder(kTipsZOrder);
  tips->setDesc(text(950, {slot->cost()}));
  tips->setBtnName(CMsgTxt::getMsgTxt(221));
  tips->setCancelBtnName(CMsgTxt::getMsgTxt(222));
  // The dialog may outlive the screen's place in the scene. The held reference keeps the object
  // valid until the callback is gone, and the parent check stops a search from a screen already
  // closed.
  auto keep = engine::hold(this);
  // Captures the type and not the slot pointer, because a new reply may rebuild m_slots while the
  // dialog is open.
  tips->setCallFunc([this, keep, t] {
    if (getParent() != nullptr) search(t);
  });
}

// Sends through m_awaited so that the reply to 171 is let in. The type is remembered for onSearch,
// which marks the button by it.
void GeneralSearchLayer::search(int type) {
  auto request = baserequests::WithIdentity<msg::search_general_send>();
  request.set_type(type);
  m_awaited.send(171, request);
  m_nLastSearch = type;
}

void GeneralSearchLayer::selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || node->getName() != "layout_btn") return;
  const int r = userInt(node);
  // Recorded before the soldier check, so the chosen result is known even if the warning opens and
  // attack is not called from here.
  m_nLastAttackResultID = r;
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  // The warning's go-on button asks for the attack itself.
  if (base != nullptr && base->IsShowSoldierNoEnoughTip(kName, false, r, 0, nullptr)) return;
  attack(r);
}

// Also the way in for the warning's go-on button, so it records the result id itself. Sending
// through m_awaited is what allows the reply to 172 to open a battle.
void GeneralSearchLayer::attack(int resultId) {
  m_nLastAttackResultID = resultId;
  auto request = baserequests::WithIdentity<msg::gb_pick_enemy_send>();
  request.set_result_id(resultId);
  m_awaited.send(172, request);
}

// Relies on being called once a second: each call takes one off, whatever time has really passed.
void GeneralSearchLayer::updateCD(float) {
  for (auto& slot : m_slots) {
    if (slot.cd() > 0) {
      slot.set_cd(slot.cd() - 1);
      // When the time runs out the slot gains one search without asking the server, and the redraw
      // takes the price off its button. A time of 1 becomes 0 and the count 1. A slot already at 0
      // does not come through here, so it gains nothing more.
      if (slot.cd() < 1) {
        slot.set_num(1);
        setSearchStatus(slot);
      }
    }
    engine::ui::Text* cost = slotCostText(slot.type());
    if (cost == nullptr) continue;
    // The text under the slot shows the time left while no search is available and the number of
    // searches otherwise.
    if (slot.num() < 1) {
      cost->setString(text(598, {}, {ShareFunction::formatTime4(slot.cd())}));
    } else {
      cost->setString(text(597, {slot.num()}));
    }
  }
}
