/*
 * Shows one arena opponent with its troops and lets the player attack it. initWithArenaInfo copies
 * the opponent, fills the texts, turns the troops and bosses into cells with cellsOf and lays them
 * out row by row through initMode and troopsSpriteItem; only then does it enter the running scene
 * and report itself open. Presses arrive in selectEvent, which either closes the pop-up or runs
 * challenge, whose checks must pass before the attack is sent. m_bClosing makes the closing happen
 * once, and m_bReported pairs the open report with the close report in the destructor.
 */
#include "arena/JJCEnemyMsgLayer.h"

#include <algorithm>
#include <unordered_map>

#include "base/CBaseLayer.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "session/CCommonHandleMsg.h"
#include "widgets/CPromptMsg.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/LuaFunc.h"
#include "widgets/PopupPanel.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/WidgetSeek.h"

using engine::Vec2;

namespace {
const char* const kLayout = "ui/JJCEnemyMsgLayer_1.ExportJson";
const char* const kFont = "Microsoft YaHei";
constexpr int kBattleTag = 10;
}  // namespace

JJCEnemyMsgLayer* JJCEnemyMsgLayer::createWithArenaInfo(const msg::arena_info& info) {
  return engine::createWith<JJCEnemyMsgLayer>(
      [&](JJCEnemyMsgLayer* layer) { return layer->initWithArenaInfo(info); });
}

JJCEnemyMsgLayer* JJCEnemyMsgLayer::getJJCEnemyMsgLayer() {
  return ScreenOpener::findInRunningScene<JJCEnemyMsgLayer>(kName);
}

// A pop-up that failed while being built never reported itself open, so it must not report a close
// either.
JJCEnemyMsgLayer::~JJCEnemyMsgLayer() {
  if (!m_bReported) return;
  LuaFunc::callLayerClose(LAYER_TAG_JJC_ENEMY);
  ShareFunction::SoundPlay(110, false);
}

std::vector<msg::troop_info> JJCEnemyMsgLayer::cellsOf(const msg::arena_info& info) {
  std::vector<msg::troop_info> cells;
  // Where each kind's cell stands: one look-up per troop, however many kinds
  // the server lists.
  std::unordered_map<int, size_t> cellOfKind;
  for (const msg::troop_info& troop : info.troops()) {
    // emplace records the index the next cell would get, and does so only for a kind not seen
    // before; otherwise it returns the index already kept. Troops 3 x5, 7 x2, 3 x4 thus become two
    // cells in order of first sight: 3 with 9 and 7 with 2.
    const auto [at, added] = cellOfKind.emplace(troop.id(), cells.size());
    if (added) {
      cells.push_back(troop);
    } else {
      msg::troop_info& same = cells[at->second];
      // The sum saturates, so large counts from the server cannot overflow. Level and other fields
      // stay those of the first entry.
      same.set_num(saturate::add(same.num(), troop.num()));
    }
  }
  // Bosses are never merged.
  for (const msg::boss_status& boss : info.bosses()) {
    // The map is not consulted here, so a boss keeps its own cell even when its id equals a
    // troop's or another boss's.
    msg::troop_info cell;
    cell.set_id(boss.id());
    cell.set_lv(boss.lv());
    cell.set_num(1);
    cells.push_back(cell);
  }
  return cells;
}

bool JJCEnemyMsgLayer::initWithArenaInfo(const msg::arena_info& info) {
  if (!engine::Layer::init()) return false;
  // Checked before anything is built, since the pop-up places itself in that scene at the end.
  if (engine::Director::getInstance()->getRunningScene() == nullptr) {
    engine::log("JJCEnemyMsgLayer: no running scene");
    return false;
  }
  m_info = info;
  m_nEnemyId = info.enemy_id();
  // The troop icons and the cell picture come with the battle sheet.
  if (UIConfig* ui = UIConfig::getUIConfig()) m_sheets.take(ui->getPlist("battle", RESOLUTION), kName);
  // Offset from the centre by (50, 50), with no backdrop of its own.
  if (!m_fit.load(this, kLayout, kName, Vec2(50, 50))) return false;
  m_pPanel = m_fit.panel;
  const float s = uiScale();

  // The picture is the one required child: its box tells onTouchEnded what counts as outside. The
  // button, list and texts may be absent and are then skipped.
  m_pBg = seekWidget<engine::ui::ImageView>(m_pPanel, "Image_8", kName);
  if (m_pBg == nullptr) return false;
  m_pBg->setCapInsets(engine::Rect(85 * s, 85 * s, 60 * s, 60 * s));
  seekButton(m_pPanel, "close_btn", kName, this);
  m_pBattle = seekButton(m_pPanel, "battle", kName, this);
  // selectEvent goes by the button's name; the tag serves look-ups by tag.
  if (m_pBattle != nullptr) m_pBattle->setTag(kBattleTag);
  m_pTroopList = m_fit.seekList("ListView_12", kName);
  if (auto* name = seekWidget<engine::ui::Text>(m_pPanel, "name_lab", kName))
    name->setString(info.enemy_name());
  if (auto* legion = seekWidget<engine::ui::Text>(m_pPanel, "legion_lab", kName)) {
    // An opponent without a legion has the label hidden, so the layout's own text does not show.
    legion->setVisible(info.has_enemy_legion());
    if (info.has_enemy_legion()) legion->setString(info.enemy_legion().name());
  }
  if (auto* wins = seekWidget<engine::ui::Text>(m_pPanel, "win_lab", kName))
    wins->setString(ShareFunction::formatInt("%d", info.enemy_win()) + CMsgTxt::getMsgTxt(761));

  const std::vector<msg::troop_info> cells = cellsOf(info);
  // Division rounded up: 15 cells give (15 + 6) / 7 = 3 rows, and no cells give 0. With 20 rows as
  // the limit, the log line below starts at 141 cells.
  const size_t allRows = (cells.size() + kCellsPerRow - 1) / kCellsPerRow;
  const int rows = static_cast<int>(std::min<size_t>(allRows, kMaxRows));
  if (allRows > static_cast<size_t>(kMaxRows))
    engine::log("JJCEnemyMsgLayer: %zu troop cells, the first %d drawn", cells.size(),
                kMaxRows * kCellsPerRow);
  if (m_pTroopList != nullptr)
    for (int r = 0; r < rows; ++r) m_pTroopList->pushBackCustomItem(initMode(cells, r));

  // Entering the scene comes after every other step that can fail, so a half-built pop-up is never
  // on screen. The caller must not add the result a second time.
  if (ScreenOpener::addToRunningScene(this, LAYER_TAG_JJC_ENEMY, LAYER_TAG_JJC_ENEMY, kName) ==
      nullptr)
    return false;
  LayerTouch touches;
  touches.attach(this, true);
  // From here on the destructor owes the matching close report.
  m_bReported = true;
  LuaFunc::callLayerOpen(LAYER_TAG_JJC_ENEMY);
  return true;
}

engine::ui::Layout* JJCEnemyMsgLayer::initMode(const std::vector<msg::troop_info>& cells,
                                               int row) {
  const float s = uiScale();
  auto* line = engine::ui::Layout::create();
  line->setClippingEnabled(true);
  line->setContentSize(engine::Size(1085 * s, 137 * s));
  // The gap follows the interface scale only from RESOLUTION 2 upward, cut to whole units; below
  // that it is a plain 15.
  const int gap = RESOLUTION >= 2 ? static_cast<int>(15 * s) : 15;
  const size_t first = static_cast<size_t>(row) * kCellsPerRow;
  // The last row may be short: with 16 cells, row 2 runs from 14 up to min(21, 16) = 16 and holds
  // two.
  const size_t end = std::min(first + kCellsPerRow, cells.size());
  for (size_t i = first; i < end; ++i) {
    engine::Node* cell = troopsSpriteItem(cells[i]);
    const int c = static_cast<int>(i % kCellsPerRow);
    // Cells are anchored at their lower left corner, so each starts one width and one gap after
    // the previous: at width 100 and gap 15, the third stands at 230.
    cell->setPosition(Vec2(c * cell->getContentSize().width + c * gap, 0));
    line->addChild(cell);
  }
  return line;
}

// Draws troops and bosses alike, as cellsOf has given both the same form. The cell is returned
// without a parent and initMode attaches it.
engine::Node* JJCEnemyMsgLayer::troopsSpriteItem(const msg::troop_info& troop) {
  const float s = uiScale();
  engine::Sprite* back = frameSprite("tymb_dwtb_xbgk_n.png");
  back->setAnchorPoint(Vec2::ZERO);
  back->setName("cell");
  const engine::Size size = back->getContentSize();
  // A kind without its icon is shown without it.
  engine::Sprite* icon = frameSpriteIfAny(ShareFunction::formatInt("dwzs_tb_%d.png", troop.id()), kName);
  if (icon != nullptr) {
    icon->setScale(0.35f);
    icon->setPosition(Vec2(size.width / 2, size.height / 2));
    icon->setName("icon");
    back->addChild(icon);
  }
  std::string levelText;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(252), {troop.lv()}, levelText);
  engine::Label* level = engine::Label::createWithSystemFont(levelText, kFont, 36 * s);
  // Anchoring at the label's lower right corner makes a longer level text grow to the left, inside
  // the cell; the count below is anchored at its upper left for the same reason.
  level->setAnchorPoint(Vec2(1, 0));
  level->setPosition(Vec2(size.width - 2, 2));
  level->setName("level");
  back->addChild(level);
  engine::Label* count =
      engine::Label::createWithSystemFont(ShareFunction::formatInt("%d", troop.num()), kFont, 36 * s);
  count->setAnchorPoint(Vec2(0, 1));
  count->setPosition(Vec2(0, size.height));
  count->setName("count");
  back->addChild(count);
  return back;
}

void JJCEnemyMsgLayer::setChallageBtnVisible(bool visible) {
  if (m_pBattle != nullptr) m_pBattle->setVisible(visible);
  const float s = uiScale();
  if (m_pBg != nullptr) {
    // The widget must stop taking its size from its texture first, or the size set next would not
    // hold. The new box also becomes the area outside which a touch closes the pop-up.
    m_pBg->ignoreContentAdaptWithSize(false);
    m_pBg->setContentSize(engine::Size(1196 * s, 550 * s));
  }
}

engine::Node* JJCEnemyMsgLayer::getUINode(int a, int b) {
  if (m_pPanel == nullptr) return nullptr;
  engine::Node* child = m_pPanel->getChildByTag(a);
  if (b == 0 || child == nullptr) return child;
  return child->getChildByTag(b);
}

// The checks run from cooldown to remaining attempts to low troops. Each one that stops the attack
// leaves the pop-up open, so the player can try again. Without a home base the troop check is
// skipped and the attack is sent directly.
void JJCEnemyMsgLayer::challenge() {
  if (IPublicData::m_nChallenge_cd > 0) {
    CPromptMsg::createMsg(45);
    return;
  }
  if (IPublicData::m_nNum_cur < 1) {
    CPromptMsg::createMsg(46);
    return;
  }
  if (CBaseLayer* base = CBaseLayer::getBaseLayer();
      base != nullptr && base->IsShowSoldierNoEnoughTip(kName, false, m_nEnemyId, 0, nullptr))
    return;
  CCommonHandleMsg::getInstance()->sendStartArenaAttack(m_nEnemyId);
  close();
}

void JJCEnemyMsgLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED || m_bClosing || getParent() == nullptr)
    return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  if (node->getName() == "close_btn") {
    close();
  } else if (node->getName() == "battle") {
    challenge();
  }
}

// Safe to call repeatedly, since only the first call starts the removal. The removal is an action,
// so the pop-up outlives the handler that called it.
void JJCEnemyMsgLayer::close() {
  if (m_bClosing) return;
  m_bClosing = true;
  runAction(engine::RemoveSelf::create());
}

bool JJCEnemyMsgLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void JJCEnemyMsgLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (touch == nullptr || m_pBg == nullptr || m_bClosing) return;
  // The picture's box is in its parent's space (the offset, scaled panel):
  // the point is taken there before the two are compared.
  engine::Node* parent = m_pBg->getParent();
  if (parent == nullptr) return;
  const Vec2 p = parent->convertToNodeSpace(touch->getLocation());
  // The end of the touch decides, not its start; a drag that leaves the picture closes the pop-up.
  if (!m_pBg->getBoundingBox().containsPoint(p)) close();
}
