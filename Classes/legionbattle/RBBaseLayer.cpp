/*
 * Runs the legion base editor as one layer that adds itself to the running scene and asks for a
 * base's layout with request 144. The first good answer builds the header, store bar, map,
 * buildings and bosses, and the player's own base can then be edited by touch. A touch presses a
 * building, drags a selection or the map, or places a building from the store. Moves (145) and
 * placements (146) show on the device at once and wait in queues, and a refusal undoes the oldest
 * waiting one. The selection, the pressed building and the waiting records hold entity ids, looked
 * up again at each use, so a building removed meanwhile is skipped.
 */
#include "legionbattle/RBBaseLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/BaseRequests.h"
#include "base/BaseTileRules.h"
#include "base/CBaseLayer.h"
#include "base/CBuildingMenu.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "session/PlatformBridge.h"
#include "widgets/LayerTouch.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"
#include "widgets/WidgetSeek.h"

using engine::Vec2;
using Touch = engine::ui::Widget::TouchEventType;

namespace {
const char* const kFont = "Microsoft YaHei";
// Z-order of the header, the badges and the back button; the store bar stands at 10 and the map at
// the default order, so these stay above both.
constexpr int kUiZ = 1000;
// Error number of reply 144 after which the editor does not go back to the home base by itself.
constexpr int kRestartCode = 2005;

// Starting and cancelling the hold must name the same selector, so both take it from here.
engine::SEL_SCHEDULE holdTimer() {
  return static_cast<engine::SEL_SCHEDULE>(&RBBaseLayer::delaySelectUnit);
}

// The result serves twice: as the button's picture and as the node name storeButtonOf searches
// for. Kind 7 gives "jzzs_tb_7.png". A change of the pattern must keep both uses in step.
std::string storePicture(int kind) { return ShareFunction::formatInt("jzzs_tb_%d.png", kind); }
}  // namespace

// initWithUid puts the layer into the running scene, so the caller must not add it again.
RBBaseLayer* RBBaseLayer::createWithUid(int uid) {
  return engine::createWith<RBBaseLayer>([uid](RBBaseLayer* l) { return l->initWithUid(uid); });
}

RBBaseLayer::~RBBaseLayer() { engine::log("~RBBaseLayer"); }

// Prepares the simulation's manager, the listeners and the scene entry, then sends the layout
// request. Nothing of the base is visible yet: header, map and buildings wait for reply 144.
bool RBBaseLayer::initWithUid(int uid) {
  engine::log("before RBBaseLayer::init");
  if (!engine::Layer::init()) return false;
  // Stored before any answer so that isOwnBase can already tell whose base this is; reply 144
  // later replaces the whole message.
  m_baseReply.set_target_uid(uid);
  IPublicData::m_nBattleType = 0;
  m_pUnitMgr = CUnitMgr::create();
  addChild(m_pUnitMgr);
  // The manager is owned by the tree as a child, and this static pointer only refers to it. onExit
  // withdraws it again.
  CUnitMgr::m_pUnitMgr = m_pUnitMgr;

  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  LayerTouch touch;
  touch.attach(this, true);
  // Kept because the touch handlers switch its swallowing on and off while a finger is down.
  m_pTouchListener = touch.single;
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* e) {
    onKeyReleased(code, e);
  };
  dispatcher->addEventListenerWithSceneGraphPriority(keys, this);

  setTag(LAYER_TAG_RB_BATTLE);
  setName("RBBaseLayer");
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
    // The tag's value is also the z-order, and showError passes the same value to lift its dialog
    // above the editor.
    scene->addChild(this, LAYER_TAG_RB_BATTLE);
  } else {
    engine::log("RBBaseLayer: no running scene");
  }
  engine::AudioEngine::getInstance()->stopAllEffects();
  auto request = baserequests::WithIdentity<msg::get_rb_base_build_send>();
  request.set_target_uid(uid);
  // Sent after the layer has joined the scene, because msgRecvCallbacks ignores replies while the
  // editor has no parent.
  baserequests::Send(144, request);
  engine::log("after RBBaseLayer::init");
  return true;
}

void RBBaseLayer::onExit() {
  engine::Layer::onExit();
  // Something may still hold the editor once it has left: the battle
  // simulation's current manager and map must not be its any more.
  if (CUnitMgr::m_pUnitMgr == m_pUnitMgr) CUnitMgr::m_pUnitMgr = nullptr;
  if (m_pTileMap != nullptr) CTileMap::forgetCurrent(m_pTileMap);
  // A hold still counting when the editor leaves must not select a building afterwards.
  unschedule(holdTimer());
}

// Gate for all editing by touch. On another player's base the map can still be dragged, but
// touches press, select and place nothing, and the store bar stays hidden.
bool RBBaseLayer::isOwnBase() const { return m_baseReply.target_uid() == IPublicData::m_nUID; }

// ---- replies ------------------------------------------------------------------

void RBBaseLayer::showError(const msg::msg_reply& reply) {
  // Above the editor: at the dialogs' own z-order they would lie beneath it,
  // and it swallows every touch.
  ShareFunction::protocolError(reply.err_no(), reply.err_msg(), LAYER_TAG_RB_BATTLE);
}

// Handles the three replies of the editor: 144 builds the base, 145 settles a move, 146 settles a
// placement. Other commands are left alone.
void RBBaseLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 144 && cmd != 145 && cmd != 146) return;
  // Replies reach the editor only while it stands in the scene.
  if (getParent() == nullptr) {
    engine::log("RBBaseLayer: reply %d after the editor left, ignored", cmd);
    return;
  }
  // True means the full reply could not be read, and the caller then returns before it touches the
  // base or the waiting queues.
  auto unparsed = [&](google::protobuf::MessageLite& reply) {
    if (baserequests::parsedOrLog(cmd, reply, data, len, "parseError")) return false;
    msg::msg_reply bare;
    baserequests::parsedOrLog(cmd, bare, data, len, nullptr);
    return true;
  };
  switch (cmd) {
    case 144: {
      msg::get_rb_base_build_reply reply;
      if (unparsed(reply)) return;
      if (reply.reply().err_no() != 0) {
        engine::log("base_info_reply reply.err_no() != 0");
        showError(reply.reply());
        // An empty editor's only way out would be quitting: it goes back to
        // the home base as its back button does (a restart takes over alone).
        if (reply.reply().err_no() != kRestartCode && !m_bBuilt) {
          // The way back runs as an action, not in the middle of the reply's handling. The held
          // reference keeps the layer alive for the lambda, and the parent check skips the return
          // if the editor has left by then.
          auto self = engine::hold(this);
          runAction(engine::CallFunc::create([this, self] {
            if (getParent() != nullptr) returnBase();
          }));
        }
        return;
      }
      // The base is built once; a second layout would stack a second map.
      if (m_bBuilt) {
        engine::log("RBBaseLayer: a second base layout ignored");
        return;
      }
      // Must be stored before initLayer, which reads the name, level, VIP level and rank from it
      // and asks isOwnBase whether to show the store bar.
      m_baseReply = reply;
      m_bBuilt = true;
      // The order matters: initBuidlings hangs the scrolling store list into the bar that
      // initLayer creates.
      initLayer();
      initBuidlings(reply);
      return;
    }
    case 145: {
      msg::build_move_reply reply;
      if (unparsed(reply)) return;
      onMoveReply(reply);
      return;
    }
    case 146: {
      msg::rb_build_place_reply reply;
      if (unparsed(reply)) return;
      onPlaceReply(reply);
      return;
    }
    default:
      return;
  }
}

// Settles the oldest waiting move. Replies are matched by order alone: with moves A and B sent,
// the first reply 145 belongs to A and the second to B. A refusal puts A's buildings back; a
// success redraws the blocked area.
void RBBaseLayer::onMoveReply(const msg::build_move_reply& reply) {
  // A move nobody awaits (a repeated or stray reply) has nothing to undo or
  // confirm.
  if (m_pendingMoves.empty()) {
    engine::log("RBBaseLayer: reply 145 with no move waiting, ignored");
    return;
  }
  // Copied, not referenced, since pop_front destroys the queue's element.
  const MoveRecord record = m_pendingMoves.front();
  m_pendingMoves.pop_front();
  if (reply.reply().err_no() != 0) {
    showError(reply.reply());
    // The server keeps the layout before the move: so does the device.
    for (const auto& [id, before] : record.moved) {
      CBuildingUnit* building = CUnitMgr::buildingById(id);
      if (building == nullptr) continue;
      // The building may have been picked up again since the request went out, so that newer move
      // is ended before the old position is restored.
      if (building->isMoving()) buildingBackPosition(building, record.moved.size() > 1);
      building->moveStart(true);
      // `before` is a map position, not a tile. The building goes through a normal move back to it
      // and ends there if it fits.
      building->moveBuilding(before, false);
      if (building->canBerth()) {
        building->moveEnd(record.moved.size() > 1);
      } else {
        engine::log("RBBaseLayer: building %d cannot go back to its tile", id);
        building->backPosition(record.moved.size() > 1);
      }
      const int kind = building->getNameID();
      // A boss follows its building back as well, or it would stay beside the refused place.
      if (basetiles::isBossBuilding(kind)) bossFollowBuilding(building);
    }
    return;
  }
  if (m_pTileMap == nullptr || m_pUnitMgr == nullptr) return;
  // The blocked area is rebuilt from nothing: cleared, then added again building by building, so
  // no trace of the old tiles remains. Buildings still in the planning state add nothing.
  m_pTileMap->clearUnable();
  std::vector<CEntity*> mine;
  m_pUnitMgr->getAllUnit(IPublicData::m_nUID, mine, false);
  for (CEntity* entity : mine) {
    auto* building = dynamic_cast<CBuildingUnit*>(entity);
    if (building != nullptr && !building->isPlanBuild()) building->createUnableArea();
  }
  m_pTileMap->showUnable(true);
}

// Settles the oldest waiting placement, matched by order like the moves. A success just ends the
// new building's selection; a refusal removes the building and restores the store entry and its
// count.
void RBBaseLayer::onPlaceReply(const msg::rb_build_place_reply& reply) {
  // A refusal nobody awaits would remove a standing building the server
  // still holds: only the one just placed goes.
  if (m_pendingPlaces.empty()) {
    engine::log("RBBaseLayer: reply 146 with no placement waiting, ignored");
    return;
  }
  const PlaceRecord record = m_pendingPlaces.front();
  m_pendingPlaces.pop_front();
  if (reply.reply().err_no() != 0) {
    CBuildingUnit* placed = CUnitMgr::buildingById(record.entityId);
    if (placed != nullptr) {
      // The selection and the pressed id let go of the building before the manager removes it.
      m_vecSelect.erase(std::remove(m_vecSelect.begin(), m_vecSelect.end(), placed->getEntityID()),
                        m_vecSelect.end());
      if (m_nPressedId == placed->getEntityID()) m_nPressedId = 0;
      if (m_pUnitMgr != nullptr) m_pUnitMgr->removeUnit(placed);
    }
    m_vecSelect.clear();
    showError(reply.reply());
    // The refused building goes back into the store, and its button counts
    // it again.
    const int at = std::min(std::max(record.index, 0), m_unplaced.size());
    *m_unplaced.Add() = record.entry;
    // Add puts the entry last, and the swaps walk it back to its old index. With A, C, D in the
    // store and B refused at index 1, the list goes A C D B, A C B D, A B C D. The index is
    // clamped first, because the store may have shrunk since the placement.
    for (int i = m_unplaced.size() - 1; i > at; --i) m_unplaced.SwapElements(i, i - 1);
    // The button is still there even if its count had fallen to 0, because itemNumSet greys it and
    // does not remove it.
    if (CNodeButton* button = storeButtonOf(record.entry.type())) {
      itemNumSet(button, itemNumGet(button) + 1);
    }
    return;
  }
  setUnitSelect(nullptr);
  if (m_pTileMap != nullptr) m_pTileMap->showUnable(true);
}

// ---- header, store bar, back button -------------------------------------------

CNodeButton* RBBaseLayer::createBtn(const char* picture, int textId, const Vec2& anchor,
                                    const Vec2& position) {
  return CNodeButton::createCaptioned(picture, CMsgTxt::getMsgTxt(textId), 42 * uiScale(), anchor,
                                      position);
}

// Builds everything that lies over the map: header, VIP and medal badges, store bar and back
// button. It needs m_baseReply filled, and initBuidlings relies on the bar it leaves in
// m_pStoreBar.
void RBBaseLayer::initLayer() {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float scale = screenScale(visible);
  // Two scales are at work: `scale` is set on the nodes that hang directly on the layer, while `s`
  // sizes the fonts and offsets inside them.
  const float s = uiScale();
  UIConfig* ui = UIConfig::getUIConfig();
  if (ui != nullptr) {
    const std::string plist = ui->getPlist("battle", RESOLUTION);
    if (!plist.empty()) m_sheets.take(plist, "RBBaseLayer");
  }
  // A missing placement leaves the anchor and offset of the one before.
  auto place = [](const char* item, Vec2& anchor, Vec2& offset) {
    UIConfig::Placement p;
    if (!seekPlacement("battle", item, p, "RBBaseLayer")) return;
    anchor = p.anchor;
    offset = p.offset;
  };

  Vec2 anchor;
  Vec2 offset;
  place("zjm_yhxx_tb_2", anchor, offset);
  auto* header = engine::ui::Button::create("zjm_yhxx_tb.png", "zjm_yhxx_tb.png",
                                            "zjm_yhxx_tb.png",
                                            engine::ui::Widget::TextureResType::PLIST);
  header->setName("btn_exp");
  header->setAnchorPoint(anchor);
  // Vertical offsets count from the top edge: a visible height of 1080 with an offset of -10 puts
  // the header at 1070.
  header->setPosition(Vec2(offset.x, visible.height + offset.y));
  header->setScale(scale);
  addChild(header, kUiZ);
  engine::Sprite* bar = frameSprite("zjm_jdt_bg.png");
  bar->setAnchorPoint(Vec2(0, 0));
  bar->setPosition(Vec2(160 * s, 52 * s));
  header->addChild(bar, kUiZ);
  engine::Sprite* frame = frameSprite("zjm_jdt_bg_zk.png");
  frame->setAnchorPoint(Vec2(0, 0));
  frame->setPosition(Vec2(-9 * s, 0));
  bar->addChild(frame, 10);
  auto* name = engine::ui::Text::create(m_baseReply.target_name(), kFont, 30 * s);
  name->setName("name_lab");
  name->setAnchorPoint(Vec2(0, 0.5f));
  name->setPosition(Vec2(14 * s, bar->getContentSize().height / 2));
  bar->addChild(name, kUiZ);
  auto* level = engine::ui::Text::create(ShareFunction::formatInt("%d", m_baseReply.target_lv()),
                                         kFont, 55 * s);
  level->setName("lv_lab");
  level->setPosition(Vec2(72 * s, 80 * s));
  header->addChild(level);

  // Makes a picture with a text on it and hangs it on the layer; no press callback is set, so a
  // badge merely shows its value. A picture button that cannot be made is left out and the rest of
  // the screen still builds.
  auto badge = [&](const char* picture, const char* nodeName, const std::string& text,
                   const Vec2& at, const Vec2& badgeAnchor) {
    CNodeButton* button = CNodeButton::create(frameSprite(picture), nullptr, nullptr);
    if (button == nullptr) return;
    button->setName(nodeName);
    button->setAnchorPoint(badgeAnchor);
    button->setPosition(at);
    button->setScale(scale);
    addChild(button, kUiZ);
    auto* label = engine::ui::Text::create(text, kFont, 30 * s);
    label->setName("badge_lab");
    label->setPosition(Vec2(70 * s, 16 * s));
    button->addChild(label);
  };
  std::string vip;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(252), {m_baseReply.target_vip()}, vip);
  // The VIP badge takes the header's own placement and stands 350 to its right.
  badge("gncd_vip_btn.png", "btn_vip", vip, Vec2(offset.x + 350, visible.height + offset.y),
        anchor);
  Vec2 medalAnchor;
  Vec2 medalOffset;
  place("medal", medalAnchor, medalOffset);
  CMilitaryRankXml* ranks = CMilitaryRankXml::getMilitaryRankXml();
  // Without the rank table the medal is shown with an empty text.
  badge("gncd_xz_btn.png", "btn_medal",
        ranks != nullptr ? ranks->getMilitaryRankInfo(m_baseReply.target_rank()).name : "",
        Vec2(medalOffset.x, visible.height + medalOffset.y), medalAnchor);

  Vec2 barAnchor;
  Vec2 barOffset;
  place("zd_dw_fzk_left", barAnchor, barOffset);
  // Here the placement's offset is not a position: it marks the corner of the 1 by 1 area of the
  // picture that stretches when the bar is widened.
  m_pStoreBar = engine::Scale9Sprite::createWithSpriteFrameName(
      "zd_dw_fzk.png", engine::Rect(barOffset.x, barOffset.y, 1, 1));
  if (m_pStoreBar == nullptr) {
    engine::log("RBBaseLayer: no picture zd_dw_fzk.png");
    // An empty bar stands in for the missing picture, so the code below and the back button can
    // use m_pStoreBar without a check.
    m_pStoreBar = engine::Scale9Sprite::create();
  }
  m_pStoreBar->setName("store_bar");
  m_pStoreBar->setAnchorPoint(Vec2(0, 0));
  m_pStoreBar->setScale(scale);
  m_pStoreBar->setPosition(Vec2(20, 0));
  // The height stays the picture's own and only the width is set: 1920 visible gives 1880, which
  // leaves 20 at either side at scale 1.
  m_pStoreBar->setContentSize(
      engine::Size(visible.width - 40, m_pStoreBar->getContentSize().height));
  addChild(m_pStoreBar, 10);
  // Hidden but still created, because the back button's height on the screen is taken from it.
  if (!isOwnBase()) m_pStoreBar->setVisible(false);

  // The bounding box includes the bar's scale, so the button stands 10 above the bar as it is
  // drawn, not above its unscaled height.
  CNodeButton* back = createBtn("tyan_ls_hb_btn.png", 181, Vec2(0, 0),
                                Vec2(20, m_pStoreBar->getBoundingBox().size.height + 10));
  if (back != nullptr) {
    back->setName("btn_end");
    back->addTouchEventListener(
        [this](engine::Ref* sender, Touch type) { selectEvent(sender, type); });
    back->setScale(scale);
    addChild(back, kUiZ);
  }
}

void RBBaseLayer::selectEvent(engine::Ref* sender, Touch type) {
  if (type != Touch::ENDED || getParent() == nullptr) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || node->getName() != "btn_end") return;
  // One way back: a second press while the transition runs starts nothing.
  if (ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION) != nullptr) return;
  // The callback runs later, from the transition; the held reference keeps the layer alive until
  // then, and the parent check covers an editor that has left in the meantime.
  auto self = engine::hold(this);
  CTransitionLayer::createWithCallback([this, self] {
    if (getParent() != nullptr) returnBase();
  });
}

// Leaves the editor for the home base. It must run while the layer still stands in a scene, which
// is why both callers check the parent first.
void RBBaseLayer::returnBase() {
  IPublicData::resetData();
  // Leaving the scene would free the editor in the middle of its own call.
  retain();
  autorelease();
  // The removal runs onExit, which withdraws this editor's manager and map as the current ones
  // before the home base is created.
  removeFromParent();
  CBaseLayer::create();
}

// ---- the base -------------------------------------------------------------------

void RBBaseLayer::initBuidlings(const msg::get_rb_base_build_reply& reply) {
  // Builds the map first, since buildings need it to turn tiles into map positions; then come
  // buildings, bosses, the store list and the user info. Without a map none of that can be placed,
  // so the method stops here.
  m_pTileMap = CTileMap::createWithMap(reply.map_index(), "base@%d.tmx", 1.0f, true);
  if (m_pTileMap == nullptr) {
    engine::log("RBBaseLayer: no map %d", reply.map_index());
    return;
  }
  addChild(m_pTileMap);
  IPublicData::m_nMaxTroops = 0;
  m_pTileMap->clearUnable();
  for (const msg::build_info& build : reply.build_place_list()) {
    // The owner is the player's own id even on another player's base, so it does not tell whose
    // base is shown; isOwnBase does. onMoveReply collects the buildings under the same id.
    CEntity* made = m_pUnitMgr->createBuildingUnit(
        IPublicData::m_nUID, build.type(), build.lv(),
        m_pTileMap->convertTileToMapCoord(Vec2(static_cast<float>(build.posx()),
                                               static_cast<float>(build.posy()))),
        build.id(), true);
    if (made == nullptr) {
      engine::log("RBBaseLayer: building %d (kind %d) not made", build.id(), build.type());
      continue;
    }
    if (made->getType() == basetiles::kUnitWall && build.flag() > 0) {
      if (CAnimation* flag = CAnimation::createAnimation(91, Vec2(0, 0))) {
        flag->setName("wall_flag");
        made->addChild(flag, 2000);
      }
    }
  }
  // Bosses come after the buildings, because a boss is placed by the kind of building it belongs
  // to.
  for (const msg::boss_status& boss : reply.bosses()) buildBoss(boss.build_id(), boss.id(), boss.lv());
  setCurSelectItem(nullptr);
  // On another player's base m_pTroopView stays null and m_unplaced empty, so there is nothing to
  // pick or place.
  if (isOwnBase() && m_pStoreBar != nullptr) {
    const engine::Size bar = m_pStoreBar->getContentSize();
    m_pTroopView = engine::ui::ScrollView::create();
    m_pTroopView->setName("troop_view");
    m_pTroopView->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
    m_pTroopView->setContentSize(engine::Size(bar.width - 60, bar.height));
    m_pTroopView->setAnchorPoint(Vec2(0, 0));
    m_pTroopView->setPosition(Vec2(0, 0));
    m_pTroopView->setBounceEnabled(false);
    m_pTroopView->setTouchEnabled(true);
    m_pStoreBar->addChild(m_pTroopView, 100);
    Vec2 at(45, bar.height / 2);
    for (const auto& entry : reply.build_store_list()) {
      const std::string picture = storePicture(entry.type());
      // One button stands for all entries of a kind. Entries of kinds 3, 3 and 5 give two buttons
      // with the counts 2 and 1, and a shared button keeps the level of its first entry.
      if (CNodeButton* shared = storeButtonOf(entry.type())) {
        itemNumSet(shared, itemNumGet(shared) + 1);
      } else if (CNodeButton* button = createTroopBtn(picture.c_str(), entry.type(), entry.lv(), 1)) {
        button->setPressCallback([this](engine::Ref* sender) { selectItemEvent(sender); });
        button->setAnchorPoint(Vec2(0, 0.5f));
        button->setPosition(at);
        // Buttons line up by their real width: after one of width 120 at x 45, with uiScale 1, the
        // next starts at 45 + 120 + 37 = 202.
        at.x += button->getContentSize().width + 37 * uiScale();
        m_pTroopView->addChild(button);
        itemNumSet(button, 1);
      }
      std::string sheet;
      CUnitConfig* config = CUnitConfig::getUnitConfig();
      if (config != nullptr && config->GetUnitFrame(entry.type(), sheet) && !sheet.empty()) {
        // Loaded now so that the building's pictures are at hand when it is placed from the store.
        loadSheet(sheet);
      }
    }
    // The full list with ids and levels, in the server's order; the buttons know just kind and
    // count. placeBuild takes entries out and a refusal puts them back.
    m_unplaced = reply.build_store_list();
    if (!m_unplaced.empty()) {
      // This marker shows that something is left to place; placeBuild removes it when the store
      // runs empty.
      if (CAnimation* fresh = CAnimation::createAnimation(86, Vec2(0, 0))) {
        fresh->setAnchorPoint(Vec2(0, 1));
        fresh->setPosition(Vec2(20, bar.height - 20));
        fresh->setName("new_build");
        m_pStoreBar->addChild(fresh, kUiZ);
      }
    }
  }
  initUserInfo();
  // A transition still running is ended last, once the base behind it is complete.
  if (auto* transition =
          dynamic_cast<CTransitionLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION))) {
    transition->stopTrans();
  }
}

// m_vecBoss is handed over here and again in bossFollowBuilding, which uses it to move a boss with
// its building.
void RBBaseLayer::buildBoss(int buildingKind, int bossKind, int level) {
  basetiles::placeBoss(m_pUnitMgr, m_vecBoss, buildingKind, bossKind, level);
}

CNodeButton* RBBaseLayer::createTroopBtn(const char* picture, int kind, int level, int count) {
  CNodeButton* button = CBattleBaseLayer::makeBarButton(picture, kind, level, count,
                                                        CBattleBaseLayer::bossBarLooks());
  if (button != nullptr) itemNumSet(button, count);
  return button;
}

// Null when the base is not the player's, or when the store listed no building of this kind.
CNodeButton* RBBaseLayer::storeButtonOf(int kind) const {
  if (m_pTroopView == nullptr) return nullptr;
  return dynamic_cast<CNodeButton*>(m_pTroopView->getChildByName(storePicture(kind)));
}

// The number is the integer kept on the "num" label, not its text. A missing label counts as 0,
// which is how a button that has run out reads.
int RBBaseLayer::itemNumGet(CNodeButton* button) {
  if (button == nullptr || button->getNodeNormal() == nullptr) return 0;
  engine::Node* num = button->getNodeNormal()->getChildByName("num");
  return num != nullptr ? userInt(num) : 0;
}

// Sets the stored number, the visible text and the greying together, so they cannot drift apart.
// Counts should be changed through here and not on the label.
void RBBaseLayer::itemNumSet(CNodeButton* button, int count) {
  if (button == nullptr || button->getNodeNormal() == nullptr) return;
  engine::Node* normal = button->getNodeNormal();
  auto* num = dynamic_cast<engine::ui::Text*>(normal->getChildByName("num"));
  if (num == nullptr && count > 0) {
    // A count given back after it reached 0: the label comes again.
    num = engine::ui::Text::create("", kFont, 36 * uiScale());
    num->setName("num");
    num->setAnchorPoint(Vec2(0, 1));
    num->setPosition(Vec2(0, normal->getContentSize().height));
    normal->addChild(num);
  }
  // Setting 0 on a button that has no label changes nothing.
  if (num == nullptr) return;
  setUserInt(num, count);
  if (count != 0) {
    num->setString(ShareFunction::formatInt("%d", count));
    ShareFunction::removeNodeGray(normal);
    return;
  }
  // Renamed at once: the label goes with the next action step, and the count
  // reads 0 from now on.
  num->setName("");
  num->runAction(engine::RemoveSelf::create());
  ShareFunction::addNodeGray(normal);
}

void RBBaseLayer::selectItemEvent(engine::Ref* sender) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node != nullptr) setCurSelectItem(node);
}

// Moves the highlight from the old store button to the new one. Null, or a node that is not a
// CNodeButton, clears the choice; choosing the current button again leaves it chosen.
void RBBaseLayer::setCurSelectItem(engine::Node* item) {
  auto* button = dynamic_cast<CNodeButton*>(item);
  if (button == m_pCurItem) return;
  auto highlight = [](CNodeButton* b, bool on) {
    if (b == nullptr || b->getNodeNormal() == nullptr) return;
    if (engine::Node* select = b->getNodeNormal()->getChildByName("select")) select->setVisible(on);
  };
  highlight(m_pCurItem, false);
  m_pCurItem = button;
  highlight(m_pCurItem, true);
}

// The back key asks the platform to quit and does not lead to the home base; that way is the
// "btn_end" button. The wall-clock time is stored first, before the quit dialogue can end the
// program.
void RBBaseLayer::onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event*) {
  if (code != engine::EventKeyboard::KeyCode::KEY_BACK &&
      code != engine::EventKeyboard::KeyCode::KEY_BACKSPACE)
    return;
  engine::UserDefault::getInstance()->setIntegerForKey(
      "offline_time", static_cast<int>(engine::Clock::wallSeconds()));
  PlatformBridge::getInstance()->doSdkQuit(true);
}

// ---- editing by touch ----------------------------------------------------------

std::vector<CBuildingUnit*> RBBaseLayer::getSelectUnits() const {
  // Ids whose building is gone are dropped, so the result can be shorter than m_vecSelect; the
  // order is kept.
  std::vector<CBuildingUnit*> out;
  for (int id : m_vecSelect)
    if (CBuildingUnit* building = CUnitMgr::buildingById(id)) out.push_back(building);
  return out;
}

// An id of 0 stands for nothing pressed.
CBuildingUnit* RBBaseLayer::getPressedUnit() const { return CUnitMgr::buildingById(m_nPressedId); }

CBuildingUnit* RBBaseLayer::trySelectUnit(const Vec2& tile) { return basetiles::trySelectUnit(tile); }

Vec2 RBBaseLayer::getAdjacentPos(const Vec2& tile, int direction) {
  return basetiles::getAdjacentPos(tile, direction);
}

Vec2 RBBaseLayer::randomRampartPos(const Vec2& tile) { return basetiles::randomRampartPos(tile); }

// Takes a position on the map, not on the screen, and selects whatever building covers its tile.
void RBBaseLayer::selectUnitByPosition(const Vec2& point) {
  if (m_pTileMap == nullptr || m_pUnitMgr == nullptr) return;
  setUnitSelect(m_pUnitMgr->getBuildingByTile(m_pTileMap->convertMapToTileCoord(point)));
}

// Decides what the finger holds. A building under it is pressed and starts the hold timer; failing
// that, a selected building close by is grabbed. With neither, m_nPressedId stays 0 and a move
// will drag the map.
bool RBBaseLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  m_vTouchPoint = touch->getLocation();
  m_nPressedId = 0;
  // The previous touch may have switched swallowing off in onTouchMoved, so each new touch starts
  // with it on.
  if (m_pTouchListener != nullptr) m_pTouchListener->setSwallowTouches(true);
  if (!isOwnBase() || m_pTileMap == nullptr) return true;
  const Vec2 tile = m_pTileMap->getTileCoordByScreen(m_vTouchPoint);
  if (CBuildingUnit* unit = trySelectUnit(tile)) {
    scheduleOnce(holdTimer(), kHoldSeconds);
    m_nPressedId = unit->getEntityID();
    return true;
  }
  // Lets the player catch a selected building with a touch slightly beside it. The first one in
  // selection order within kGrabDistance tiles is taken, not the nearest.
  for (CBuildingUnit* building : basetiles::endBounce(getSelectUnits())) {
    const Vec2 at = m_pTileMap->convertMapToTileCoord(building->getPosition());
    if (at.distance(tile) < kGrabDistance) {
      m_nPressedId = building->getEntityID();
      break;
    }
  }
  return true;
}

// Runs when the finger has rested for kHoldSeconds and selects the building without waiting for
// the lift. It looks the tile up again from the touch point, so a building removed meanwhile is
// not selected.
void RBBaseLayer::delaySelectUnit(float) {
  if (m_pTileMap == nullptr) return;
  if (CBuildingUnit* building = trySelectUnit(m_pTileMap->getTileCoordByScreen(m_vTouchPoint)))
    setUnitSelect(building);
}

// With nothing pressed the map follows the finger; with a building pressed dragPressed handles the
// movement.
void RBBaseLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
  if (m_pTileMap == nullptr) return;
  engine::Vec2 delta = touch->getDelta();
  CBuildingUnit* pressed = getPressedUnit();
  // Swallowed touches reach no all-at-once listener: while nothing is
  // pressed the moves go on to it, so that two fingers can zoom.
  if (m_pTouchListener != nullptr) m_pTouchListener->setSwallowTouches(pressed != nullptr);
  if (pressed == nullptr) {
    m_nPressedId = 0;
    // A trembling finger is no drag: while both parts of the step stay within the tolerance the
    // touch still counts as a tap, and its point follows the finger.
    if (std::fabs(delta.x) <= kRestTolerance && std::fabs(delta.y) <= kRestTolerance) {
      m_vTouchPoint = touch->getLocation();
      return;
    }
    m_pTileMap->updatePosition(delta);
    // Makes onTouchEnded treat the lift as the end of a drag, so it neither selects nor places.
    m_bMapDragged = true;
    unschedule(holdTimer());
    return;
  }
  const Vec2 target = m_pTileMap->getMapCoordByScreen(touch->getLocation());
  // A true result is noted as a map drag too, and the lift then sends no move.
  if (basetiles::dragPressed(m_pTileMap, basetiles::endBounce(getSelectUnits()), pressed, target, delta,
                             kPressedPan))
    m_bMapDragged = true;
}

// Zooming works only with nothing selected. The tiles under the fingers are left in
// m_vecFingerTiles, by which onTouchEnded recognises the lifts.
void RBBaseLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  if (!m_vecSelect.empty()) return;
  basetiles::pinch(touches, m_vecFingerTiles);
}

void RBBaseLayer::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

// Sorts out the lift in a fixed order: a pinch finger, the end of a map drag, the end of a
// building's move, a tap on a pressed building, and last a tap elsewhere, which places from the
// store or changes the selection.
void RBBaseLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (m_pTouchListener != nullptr) m_pTouchListener->setSwallowTouches(true);
  unschedule(holdTimer());
  if (m_pTileMap == nullptr) {
    m_bMapDragged = false;
    m_nPressedId = 0;
    return;
  }
  m_pTileMap->touchesEnded();
  const Vec2 tile = m_pTileMap->getTileCoordByScreen(touch->getLocation());
  auto pinch = std::find(m_vecFingerTiles.begin(), m_vecFingerTiles.end(), tile);
  // With two tiles noted, the first lift on one of them leaves one, the second lift leaves none,
  // and the next touch is an ordinary one. A lift on any other tile forgets the whole list.
  if (pinch != m_vecFingerTiles.end()) {
    // A lifted finger of a pinch taps nothing.
    m_vecFingerTiles.erase(pinch);
    return;
  }
  m_vecFingerTiles.clear();
  auto finish = [this] {
    m_bMapDragged = false;
    m_nPressedId = 0;
  };
  if (m_bMapDragged || !isOwnBase()) {
    finish();
    return;
  }
  CBuildingUnit* tapped = trySelectUnit(tile);
  CBuildingUnit* pressed = getPressedUnit();
  const std::vector<CBuildingUnit*> selected = basetiles::endBounce(getSelectUnits());
  if (pressed != nullptr) {
    const bool isSelected = std::find(selected.begin(), selected.end(), pressed) != selected.end();
    if (isSelected && pressed->isMoving()) {
      std::vector<Vec2> before;
      // The starting positions must be read before endGroupMove ends the moves; sendMoves keeps
      // them for undoing a refusal.
      for (CBuildingUnit* building : selected) before.push_back(building->getOriginPos());
      // Either every building ends its move where it stands, or all go back.
      const bool all = basetiles::endGroupMove(
          selected, [this](CBuildingUnit* building, bool group) { buildingBackPosition(building, group); });
      if (all) {
        // front() exists here, because the pressed building was found in `selected`.
        if (basetiles::isBossBuilding(selected.front()->getNameID())) bossFollowBuilding(selected.front());
        sendMoves(selected, before);
      }
      finish();
      return;
    }
    if (tapped != nullptr) {
      setUnitSelect(tapped);
      m_pTileMap->showUnable(true);
    }
    finish();
    return;
  }
  const int count = itemNumGet(m_pCurItem);
  // A chosen store button with stock left turns a tap on free ground into a placement. At a count
  // of 1 the tap places the last one and the button goes grey; the next tap selects or deselects
  // instead.
  if (m_pCurItem != nullptr && count >= 1) {
    placeBuild(userInt(m_pCurItem), m_pTileMap->getMapCoordByScreen(m_vTouchPoint));
    itemNumSet(m_pCurItem, count - 1);
  } else {
    setUnitSelect(tapped);
    if (tapped != nullptr) m_pTileMap->showUnable(true);
  }
  finish();
}

// Sends a group as one request with one record, so a single reply 145 confirms or undoes all of
// it. before[i] must belong to buildings[i].
void RBBaseLayer::sendMoves(const std::vector<CBuildingUnit*>& buildings,
                            const std::vector<Vec2>& before) {
  if (buildings.empty() || m_pTileMap == nullptr) return;
  auto request = baserequests::WithIdentity<msg::rb_build_move_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  MoveRecord record;
  for (size_t i = 0; i < buildings.size(); ++i) {
    CBuildingUnit* building = buildings[i];
    // The server is told whole tiles, while the record keeps map positions, which moveBuilding
    // takes back unchanged.
    const Vec2 at = m_pTileMap->convertMapToTileCoord(building->getPosition());
    msg::move_struct* move = request.add_moves();
    move->set_id(building->getEntityID());
    move->set_type(building->getNameID());
    move->set_posx(static_cast<int>(at.x));
    move->set_posy(static_cast<int>(at.y));
    record.moved.emplace_back(building->getEntityID(),
                              i < before.size() ? before[i] : building->getPosition());
  }
  // Queued in the same order as the requests go out, because onMoveReply pairs replies with
  // records by position.
  m_pendingMoves.push_back(record);
  baserequests::Send(145, request);
}

void RBBaseLayer::bossFollowBuilding(CBuildingUnit* building) {
  basetiles::bossFollow(m_pUnitMgr, m_vecBoss, building);
}

// Ends the old selection completely, then selects `unit`; null just deselects. The menu closes
// first and the old buildings settle before the list is cleared, so none is left half moved.
void RBBaseLayer::setUnitSelect(CBuildingUnit* unit) {
  CBuildingMenu::removeMenu();
  const std::vector<CBuildingUnit*> selected = basetiles::endBounce(getSelectUnits());
  const bool several = m_vecSelect.size() > 1;
  // Buildings left moving (the menu's wall-run turn) settle here; those that
  // fit stay where they stand. When that puts any on a new tile the server
  // hears of every one that stays, in one move, as after a drag: a turned run
  // goes whole, its middle piece too.
  std::vector<CBuildingUnit*> settled;
  std::vector<Vec2> before;
  bool anyMoved = false;
  for (CBuildingUnit* old : selected) {
    // Asked before buildingBackPosition, which ends the move; the origin is read here for the same
    // reason.
    const bool stays = old->isMoving() && old->canBerth();
    if (stays) {
      before.push_back(old->getOriginPos());
      if (m_pTileMap != nullptr)
        anyMoved = anyMoved || m_pTileMap->convertMapToTileCoord(old->getOriginPos()) !=
                                   m_pTileMap->convertMapToTileCoord(old->getPosition());
    }
    buildingBackPosition(old, several);
    if (stays) settled.push_back(old);
    old->setSelect(false, false);
    old->setBaseInfoVisible(false);
  }
  m_vecSelect.clear();
  // Turning a run that ends on its old tiles sends nothing; one piece on a new tile is enough to
  // send all that stayed.
  if (anyMoved) sendMoves(settled, before);
  if (unit == nullptr) return;
  // A tap that collects a resource is used up by that: no menu opens and nothing is selected.
  if (unit->collectResource(false)) return;
  if (CBuildingMenu* menu = CBuildingMenu::create()) menu->initRBMenu(unit);
  unit->setSelect(true, false);
  unit->setBaseInfoVisible(true);
  m_vecSelect.push_back(unit->getEntityID());
  if (m_pTileMap != nullptr) {
    if (engine::Node* hand = m_pTileMap->findUIByName("skik_action")) hand->removeFromParent();
  }
  basetiles::bounce(unit);
}

// Replaces the list with a whole group, skipping nulls. It does not settle or unmark the buildings
// selected before, opens no menu and sends nothing.
void RBBaseLayer::setMultiSelect(std::vector<CBuildingUnit*> units) {
  m_vecSelect.clear();
  for (CBuildingUnit* building : units)
    if (building != nullptr) m_vecSelect.push_back(building->getEntityID());
  for (CBuildingUnit* building : units) {
    if (building == nullptr) continue;
    building->setSelect(true, true);
    basetiles::bounce(building);
  }
}

// Ends a move either way: where the building stands if it fits there, otherwise back at its
// origin. `multi` tells the building that it moves as part of a group.
void RBBaseLayer::buildingBackPosition(CBuildingUnit* unit, bool multi) {
  if (unit == nullptr) return;
  if (unit->canBerth())
    unit->moveEnd(multi);
  else
    unit->backPosition(multi);
}

void RBBaseLayer::moveBuildingUnit(CBuildingUnit* unit, const Vec2& point) {
  basetiles::moveBuildingUnit(unit, point);
}

// Takes the first store entry of this kind, creates its building near `point`, selects it and asks
// the server for it. The building stands at once; reply 146 confirms or removes it.
void RBBaseLayer::placeBuild(int kind, const Vec2& point) {
  int index = -1;
  // With kinds 5, 3, 3 in the store, kind 3 finds index 1, so equal kinds leave in list order.
  for (int i = 0; i < m_unplaced.size(); ++i) {
    if (m_unplaced.Get(i).type() == kind) {
      index = i;
      break;
    }
  }
  if (index >= 0 && m_pUnitMgr != nullptr && m_pTileMap != nullptr) {
    // A copy, because the entry is deleted from m_unplaced below while the record still needs it
    // for a refusal.
    const auto entry = m_unplaced.Get(index);
    auto* building = dynamic_cast<CBuildingUnit*>(m_pUnitMgr->createBuildingUnit(
        IPublicData::m_nUID, kind, entry.lv(), point, entry.id(), true));
    if (building == nullptr) {
      engine::log("RBBaseLayer: store building %d (kind %d) not made", entry.id(), kind);
    } else {
      // Must come before the new building joins m_vecSelect, as it clears that list.
      setUnitSelect(nullptr);
      building->setSelect(true, false);
      m_vecSelect.push_back(building->getEntityID());
      building->moveStart(false);
      Vec2 at;
      // The tapped tile may be taken, so a fitting one is sought around it. The tile sent is
      // therefore read back from the building and not from `point`.
      basetiles::berthNearby(building, m_pTileMap->convertMapToTileCoord(point), &at);
      const Vec2 tile = m_pTileMap->convertMapToTileCoord(building->getPosition());
      auto request = baserequests::WithIdentity<msg::rb_build_place_send>();
      request.set_legion_id(IPublicData::m_nLegion);
      request.set_id(building->getEntityID());
      request.set_posx(static_cast<int>(tile.x));
      request.set_posy(static_cast<int>(tile.y));
      // The id finds the building again on a refusal; the entry and its index restore the store as
      // it was.
      m_pendingPlaces.push_back(PlaceRecord{building->getEntityID(), entry, index});
      baserequests::Send(146, request);
      m_unplaced.DeleteSubrange(index, 1);
    }
  }
  if (m_unplaced.empty() && m_pStoreBar != nullptr) {
    if (engine::Node* fresh = m_pStoreBar->getChildByName("new_build")) fresh->removeFromParent();
  }
}
