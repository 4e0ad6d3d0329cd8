/*
 * Shows the targets the server lists and turns a tap on one of them into a battle. init builds the
 * frame, asks for the list with 291 and adds the camp to the running scene; the answer goes
 * through msgRecvCallbacks to createBaseByList, which redraws the pages. A tap reaches
 * selectItemEvent, which sends 297, and the accepted answer leaves the battle data in IPublicData
 * for attackRBBase to read when the transition calls back. m_bPickPending covers the time from the
 * request to its answer and m_bFightPending the time from there to that callback, so a second pick
 * cannot start in between.
 */
#include "war/AllPvpCampLayer.h"

#include <cstdint>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "session/CTransitionLayer.h"
#include "war/AllPVPBattleLayer.h"
#include "war/AllPVPBattleReportLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/PageViewLayer.h"
#include "widgets/PanelFrame.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Vec2;
using Touch = engine::ui::Widget::TouchEventType;

namespace {
const char* const kFont = "Microsoft YaHei";
const char* const kSheets[] = {"LegionBattleBaseLayer", "LegionBattleBaseLayer1"};
const engine::Color3B kGreen(0, 255, 0);

// Without a UI configuration the path is empty; both loops over kSheets skip an empty path.
std::string sheetOf(const char* key) {
  UIConfig* ui = UIConfig::getUIConfig();
  return ui != nullptr ? ui->getPlist(key, RESOLUTION) : std::string();
}

engine::ui::Text* greenLabel(const std::string& text, const char* name, const Vec2& at) {
  auto* label = engine::ui::Text::create(text, kFont, 36 * uiScale());
  label->setName(name);
  label->setColor(kGreen);
  label->setPosition(at);
  return label;
}
}  // namespace

AllPvpCampLayer* AllPvpCampLayer::m_pThis = nullptr;

// The pointer create() returns is not needed here, because init itself puts the camp into the
// running scene.
void AllPvpCampLayer::startCreateAllPvpCampLayer() {
  CTransitionLayer::createWithCallback([] { AllPvpCampLayer::create(); });
}

AllPvpCampLayer* AllPvpCampLayer::create() { return engine::createNode<AllPvpCampLayer>(); }

AllPvpCampLayer::~AllPvpCampLayer() {
  for (const char* key : kSheets) {
    const std::string plist = sheetOf(key);
    if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
  }
  // A newer camp may have taken over m_pThis in its own init; the end of an older one must not
  // clear that pointer.
  if (m_pThis == this) m_pThis = nullptr;
}

// A slot outside 0 to 4 gives Vec2::ZERO instead of reading past the table.
engine::Vec2 AllPvpCampLayer::slotPosition(int slot) {
  static const Vec2 kSlots[CampView::kPerPage] = {
      {728, 519}, {543, 80}, {1183, 701}, {139, 547}, {1403, 206}};
  return slot >= 0 && slot < CampView::kPerPage ? kSlots[slot] : Vec2::ZERO;
}

bool AllPvpCampLayer::init() {
  if (!engine::Layer::init()) return false;
  // Tested before anything is loaded or sent, because the end of init adds the camp to this scene.
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) {
    engine::log("AllPvpCampLayer: no running scene");
    return false;
  }
  // The target buttons are created with TextureResType::PLIST, so the sheets have to be in the
  // frame cache before the first list is drawn.
  for (const char* key : kSheets) {
    const std::string plist = sheetOf(key);
    if (!plist.empty()) loadSheet(plist, kName);
  }
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  m_fScale = 1.0f;
  auto handler = [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); };
  CampView::Look look;
  look.pageSize = m_visibleSize;
  look.labelX = m_visibleSize.width / 2;
  const CampView::Parts parts = CampView::build(this, look, m_fScale, handler);
  m_pBgSprite = parts.background;
  m_pPageView = parts.pageView;
  m_pStateLabel = parts.stateLabel;
  m_pTimeLayout = parts.timeLayout;
  engine::ui::Button* refresh =
      CampView::makeButton("tyan_ls_hb_btn.png", "refresh_btn", 410, m_fScale, handler);
  // With the bottom-right corner as anchor, the button ends 80 from the right and 80 from the
  // bottom edge whatever its own size.
  refresh->setAnchorPoint(Vec2(1, 0));
  refresh->setPosition(Vec2(m_visibleSize.width - 80, 80));
  addChild(refresh, 10);

  sendList();
  ScreenOpener::addToRunningScene(this, LAYER_TAG_SCREEN_Z, getTag(), kName);
  // Set last, so a camp whose init failed is not handed out by getAllPvpCampLayer().
  m_pThis = this;
  return true;
}

void AllPvpCampLayer::sendList() {
  baserequests::Send(291, baserequests::WithIdentity<msg::get_allpvp_list_send>());
}

void AllPvpCampLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 291 && cmd != 297) return;
  // The object can outlive its place in the scene, for example while the transition below still
  // holds it; an answer arriving then must neither redraw nor start a fight.
  if (getParent() == nullptr) {
    engine::log("AllPvpCampLayer: reply %d after the camp left, ignored", cmd);
    return;
  }
  switch (cmd) {
    case 291: {
      msg::get_allpvp_list_reply reply;
      // On a reply that is unreadable or reports an error the targets already drawn stay as they
      // are.
      if (!baserequests::parsed(cmd, reply, data, len) || baserequests::failed(reply.reply())) {
        return;
      }
      createBaseByList(reply);
      return;
    }
    case 297: {
      // Only the answer to the pick sent: another would start a fight the
      // player never picked.
      if (!m_awaited.take(cmd)) return;
      // Any answer ends the pick in flight, one that does not parse too.
      m_bPickPending = false;
      msg::allpvp_pick_target_reply reply;
      if (!baserequests::parsed(cmd, reply, data, len)) return;
      if (reply.reply().err_no() != 0) {
        // Above the camp: at z 0 the dialog would stand under it.
        ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(),
                                     getLocalZOrder());
        return;
      }
      // One fight per pick: a repeated reply starts no second transition.
      if (m_bFightPending) return;
      m_bFightPending = true;
      // The reply is a local that ends with this case, while the battle starts only in the
      // transition's callback, so the data has to be stored before the transition is created.
      IPublicData::m_battle_info = reply.battle_info();
      IPublicData::m_nBattleType = BATTLE_ALLPVP;
      // Holds a reference, so that `this` is still valid when the transition calls back even if
      // the camp has been removed meanwhile. The parent test in the callback then skips the
      // battle.
      auto self = engine::hold(this);
      CTransitionLayer::createWithCallback([this, self] {
        // Cleared before the battle starts, since the camp stays below it and has to accept picks
        // again afterwards.
        m_bFightPending = false;
        if (getParent() != nullptr) attackRBBase();
      });
      return;
    }
    default:
      return;
  }
}

// Replaces all pages with those of `list`. The loops run to n, the count drawnTargets returns, and
// not to the list's own size. With n = 7 page 0 takes targets 0 to 4 and page 1 takes 5 and 6; a
// page 2 would start at 10, which is not below 7, so the loop ends.
void AllPvpCampLayer::createBaseByList(const msg::get_allpvp_list_reply& list) {
  if (m_pPageView == nullptr) return;
  m_pPageView->resetData();
  const int n = CampView::drawnTargets(list.target_list_size(), "AllPvpCampLayer");
  auto handler = [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); };
  for (int p = 0; p * CampView::kPerPage < n; ++p) {
    engine::ui::Layout* page = m_pPageView->addPageItem();
    for (int i = 0; i < CampView::kPerPage && p * CampView::kPerPage + i < n; ++i) {
      // Page and slot give the list index: p = 1 and i = 2 is target 7, drawn at slotPosition(2),
      // which is (1183, 701).
      const auto& target = list.target_list(p * CampView::kPerPage + i);
      const bool special = target.uid() == kSpecialTarget;
      const char* picture = special ? "jtz_wfzy_tb.png" : "jtz_dfzy_tb.png";
      auto* button = engine::ui::Button::create(picture, picture, picture,
                                                engine::ui::Widget::TextureResType::PLIST);
      button->setName("item_btn_building");
      // The button carries the target's uid; selectItemEvent reads it back as the target_id of the
      // pick.
      setUserInt(button, target.uid());
      button->setAnchorPoint(special ? Vec2(0, 0.5f) : Vec2(0, 0));
      if (special) button->setScale(1.5f);
      button->setPosition(slotPosition(i));
      button->setPressedActionEnabled(true);
      button->addTouchEventListener(handler);
      page->addChild(button, 10);
      // Both labels are children of the button, placed in its own space, so they move with it and
      // grow with the 1.5 scale of the special target.
      std::string who;
      ShareFunction::formatIntsText(
          CMsgTxt::getMsgTxt(1601), {target.lv()},
          std::vector<std::string>{target.nickname(),
                                   CMilitaryRankXml::getMilitaryRankName(target.rank())},
          who);
      button->addChild(greenLabel(who, "name_lab", Vec2(160, 300)));
      std::string from;
      ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(1600), {target.sid()},
                                    target.legion_name(), from);
      button->addChild(greenLabel(from, "legion_lab", Vec2(160, 350)));
    }
  }
  // No page was added above in this case; the placeholders stand at the same five positions real
  // targets would have.
  if (n == 0) {
    Vec2 slots[CampView::kPerPage];
    for (int i = 0; i < CampView::kPerPage; ++i) slots[i] = slotPosition(i);
    CampView::addPlaceholders(m_pPageView, "jtz_dfzy_tb.png", kGreen, Vec2(280, 20), m_fScale,
                              slots);
  }
}

// Without a state label, as before init has built the frame, the time row is left alone too.
void AllPvpCampLayer::updateRemainTime(const std::string& time) {
  if (m_pStateLabel == nullptr) return;
  m_pStateLabel->setString(CMsgTxt::getMsgTxt(677));
  refershRemainTime(time.c_str());
}

void AllPvpCampLayer::refershRemainTime(const char* time) {
  CampView::showTime(m_pTimeLayout, time);
}

void AllPvpCampLayer::selectItemEvent(engine::Ref* sender, Touch type) {
  auto* node = dynamic_cast<engine::Node*>(sender);
  // A touch can still be delivered after the camp has left its parent; it must not send requests
  // or open windows.
  if (node == nullptr || getParent() == nullptr) return;
  if (!m_drag.track(node, type)) return;
  const std::string& name = node->getName();
  if (name == "close_btn") {
    PanelFrame::closeSelf(this);
  } else if (name == "battle_report_btn") {
    AllPVPBattleReportLayer::create();
  } else if (name == "refresh_btn") {
    sendList();
  } else if (name == "item_btn_building") {
    // A touch that moved is a drag across the map and picks nothing. The two flags drop further
    // taps until the answer has come and the transition has called back.
    if (m_drag.moved || m_bPickPending || m_bFightPending) return;
    m_bPickPending = true;
    auto request = baserequests::WithIdentity<msg::allpvp_pick_target_send>();
    request.set_target_id(userInt(node));
    m_awaited.send(297, request);
  }
}

// Expects IPublicData's battle info and battle type to be set already, as the 297 branch does. The
// home base may be absent, in which case only the battle is created.
void AllPvpCampLayer::attackRBBase() {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  AllPVPBattleLayer::createWithData(IPublicData::m_battle_info);
}
