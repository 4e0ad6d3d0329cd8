/*
 * Builds a small action menu for one member and turns the chosen action into a confirmed request.
 * createWithItem runs initWithItem, which reads the uid from the row, copies the matching member
 * out of the stored reply, asks offers() which actions apply and sizes the panel to fit them.
 * Every item reports to selectItemEvent, which tells them apart by node name and hands the rank
 * changes to sendMsg. The layer puts itself into the running scene during initialisation, so a
 * caller need not add it.
 */
#include "legion/LegionItemLayer.h"

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/LegionAuthorityData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "social/UserInfoLayer.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/PanelFrame.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {

const char* const kName = "LegionItemLayer";
const char* const kFont = "Microsoft YaHei";
constexpr int kCloseSound = 110;
constexpr int kLeader = 3;
constexpr int kDeputy = 2;

// The name is both the node name that selectItemEvent tests and the key by which offers() reports
// an action; text is the id of its label.
struct Offer {
  const char* name;
  int text;
};
// offers() picks entries by index and the panel follows this order, so reordering the rows changes
// which action each rule grants.
const Offer kOffers[] = {{"checkmsg_btn", 516}, {"uprank_btn", 475}, {"downrank_btn", 476}, {"out_btn", 477}};

std::string txt(int id) { return CMsgTxt::getMsgTxt(id); }

// When formatting fails, the raw template is returned, so the dialog still shows some text.
std::string formatted(int id, const std::vector<std::string>& texts) {
  std::string out;
  if (!ShareFunction::formatIntsText(txt(id), {}, texts, out)) return txt(id);
  return out;
}

}  // namespace

LegionItemLayer* LegionItemLayer::createWithItem(engine::Node* row, bool ownLegion) {
  return engine::createWith<LegionItemLayer>(
      [&](LegionItemLayer* layer) { return layer->initWithItem(row, ownLegion); });
}

LegionItemLayer* LegionItemLayer::getLegionItemLayer() {
  return ScreenOpener::findInRunningScene<LegionItemLayer>(kName);
}

// Takes the permissions from the authority table; without a table only the profile is left.
std::vector<std::string> LegionItemLayer::offers(int own, int target, bool ownLegion) {
  std::vector<std::string> out{kOffers[0].name};
  LegionAuthorityData* table = LegionAuthorityData::getLegionAuthorityData();
  if (!ownLegion || table == nullptr) return out;
  const bool alter = table->getPosChangeAuthority(own);
  // Nobody acts on a member of equal or higher rank, the leader included.
  const bool above = own > target;
  // A leader may promote anyone below; others only a member at least two ranks down, so that the
  // result stays below themselves. Own rank 2 and target 0 gives 2 > 1, allowed; target 1 gives 2
  // > 2, refused.
  if (alter && above && (own == kLeader || own > target + 1)) out.push_back(kOffers[1].name);
  // Rank 0 is the lowest, so there is nothing to demote it to.
  if (alter && above && target != 0) out.push_back(kOffers[2].name);
  if (table->getKickOutAuthority(own) && above) out.push_back(kOffers[3].name);
  return out;
}

LegionItemLayer::~LegionItemLayer() {
  // m_bShown is set only once the layer has joined the scene, so an initialisation that failed
  // early ends without the sound.
  if (m_bShown) ShareFunction::SoundPlay(kCloseSound, false);
}

bool LegionItemLayer::initWithItem(engine::Node* row, bool ownLegion) {
  if (!engine::Layer::init() || row == nullptr) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  m_fScaleX = DEFAULT_RESOLUTION.width > 0 ? m_visibleSize.width / DEFAULT_RESOLUTION.width : 1;
  m_fScaleY = DEFAULT_RESOLUTION.height > 0 ? m_visibleSize.height / DEFAULT_RESOLUTION.height : 1;
  // The smaller ratio lets the panel fit both ways: with ratios 2 and 1.5 it is drawn at 1.5. A
  // design size of zero falls back to 1 instead of dividing by it.
  m_fScale = m_fScaleX < m_fScaleY ? m_fScaleX : m_fScaleY;

  m_pPanel = engine::ui::Layout::create();
  m_pPanel->setBackGroundImageScale9Enabled(true);
  m_pPanel->setBackGroundImage("tymb_xxmb3_bg.png", engine::ui::Widget::TextureResType::PLIST);
  m_pPanel->setBackGroundImageCapInsets(
      engine::Rect(uiScaled(85), uiScaled(85), uiScaled(60), uiScaled(60)));
  m_pPanel->setContentSize(engine::Size(uiScaled(360), uiScaled(460)));
  m_pPanel->setScale(m_fScale);
  m_pPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // onTouchEnded closes the layer without testing the position, so the panel has to take the
  // touches that fall on it.
  m_pPanel->setTouchEnabled(true);
  addChild(m_pPanel);
  engine::Vec2 at = row->getPosition();
  if (engine::Node* parent = row->getParent()) at = parent->convertToWorldSpaceAR(at);
  m_pPanel->setPosition(at - engine::Director::getInstance()->getVisibleOrigin());

  m_nRowUid = userInt(row);
  for (const auto& member : IPublicData::m_legion_member_info.members()) {
    if (member.uid() == m_nRowUid) {
      m_memberInfo = member;
      m_bKnown = true;
      break;
    }
  }
  // A member the stored reply lacks gets only the profile: no rank change
  // may name a uid the server never listed.
  const std::vector<std::string> offered =
      offers(IPublicData::m_legion_info.rank(), m_memberInfo.legion_rank(), ownLegion && m_bKnown);

  std::vector<engine::ui::Text*> items;
  engine::ui::Text* out = nullptr;
  // All four labels are created, but only the offered ones go into items; "out_btn" is kept in any
  // case because its height serves as the common line height below.
  for (const Offer& offer : kOffers) {
    auto* text = engine::ui::Text::create(txt(offer.text), kFont, uiScaled(36));
    text->setName(offer.name);
    text->addTouchEventListener(
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectItemEvent(sender, t); });
    if (std::string(offer.name) == "out_btn") out = text;
    for (const std::string& name : offered)
      if (name == offer.name) items.push_back(text);
  }
  const int m = static_cast<int>(uiScaled(63));
  const int g = static_cast<int>(uiScaled(40));
  const float h = out->getContentSize().height;
  const float width = uiScaled(360);
  const int count = static_cast<int>(items.size());
  // Margins above and below, and a gap between items but none after the last. With m 63, g 40, h
  // 40 and four items: 126 + 320 - 40 = 406; the tops lie at 343, 263, 183 and 103, and the last
  // item ends at 63. The profile is always offered, so count is at least 1.
  const float height = 2.f * m + (h + g) * count - g;
  m_pPanel->setContentSize(engine::Size(width, height));
  for (int i = 0; i < count; ++i) {
    engine::ui::Text* item = items[i];
    item->setAnchorPoint(engine::Vec2(0.5f, 1));
    item->setPosition(engine::Vec2(width / 2, height - m - i * (h + g)));
    item->setTouchEnabled(true);
    m_pPanel->addChild(item);
    engine::Sprite* line = frameSprite("tymb_fgx.png");
    line->setAnchorPoint(engine::Vec2(0.5f, 1));
    line->setScaleX(0.2f);
    line->setPosition(engine::Vec2(item->getContentSize().width / 2, -uiScaled(3)));
    item->addChild(line);
  }

  scene->addChild(this, LAYER_TAG_POPUP_Z);
  setName(kName);
  m_bShown = true;
  setTouchMode(engine::Layer::TouchMode::ONE_BY_ONE);
  setSwallowsTouches(true);
  setTouchEnabled(true);
  return true;
}

bool LegionItemLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void LegionItemLayer::onTouchEnded(engine::Touch*, engine::Event*) { closeSelf(); }

void LegionItemLayer::closeSelf() { PanelFrame::closeSelf(this); }

void LegionItemLayer::selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  // A layer already taken out of the scene ignores late taps.
  if (node == nullptr || getParent() == nullptr) return;
  const std::string& name = node->getName();
  if (name == "checkmsg_btn") {
    UserInfoLayer::createWithFindUid(m_bKnown ? m_memberInfo.uid() : m_nRowUid);
  } else if (name == "uprank_btn") {
    sendMsg(CHANGE_PROMOTE);
  } else if (name == "downrank_btn") {
    sendMsg(CHANGE_DEMOTE);
  } else if (name == "out_btn") {
    sendMsg(CHANGE_EXPEL);
  }
}

void LegionItemLayer::sendMsg(int type) {
  if (!m_bKnown) return;
  const int rank = m_memberInfo.legion_rank();
  const std::string& name = m_memberInfo.name();
  std::string desc;
  if (type == CHANGE_PROMOTE) {
    // Rank names start at text 484 for rank 0, so 485 + rank names the next rank up: rank 1 gives
    // 486. A leader promoting a deputy gets text 489 instead, which takes only the name.
    desc = rank == kDeputy && IPublicData::m_legion_info.rank() == kLeader
               ? formatted(489, {name})
               : formatted(488, {name, txt(485 + rank)});
  } else if (type == CHANGE_DEMOTE) {
    // One rank down by the same numbering: rank 2 gives 485, the name of rank 1.
    desc = formatted(490, {name, txt(483 + rank)});
  } else {
    desc = formatted(491, {name});
  }
  CTipsLayer* tips = CTipsLayer::create();
  if (tips != nullptr) {
    tips->setTitle(txt(52));
    tips->setDesc(desc);
    const int target = m_memberInfo.uid();
    // Captures plain values and not the layer, which closes below while the dialog is still
    // waiting for an answer.
    tips->setCallFunc([target, type] {
      auto request = baserequests::WithIdentity<msg::change_legion_rank_send>();
      request.set_legion_id(IPublicData::m_nLegion);
      request.set_target_uid(target);
      request.set_type(type);
      baserequests::Send(74, request);
    });
  }
  closeSelf();
}
