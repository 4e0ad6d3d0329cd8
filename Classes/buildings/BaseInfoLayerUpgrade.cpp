// The upgrade page's controls of every building panel: the headquarters
// gate, the upgrade and finish-now buttons, the resource badge, the checks of
// a press and the two requests (31 for one building, 29 for several walls).
#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "buildings/BaseInfoLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "progression/VipRecallLayer.h"
#include "session/ComService.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/ResourceType.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Vec2;

namespace {
// The building kind that gateLevel measures by IPublicData::m_nLv instead of the castle level. It
// also keeps its upgrade buttons below the required level and gets its own tip and reminder on a
// press.
constexpr int kHeadquarters = 10000;
// Goes with the amount into CTipsLayer::setCost, for finishing now and for buying missing gold or
// steel.
constexpr int kDiamondType = 5;

// The first part of a cost that is at least 1, as an index into the order
// gold, steel, diamond, army, boss, skill, oil, freeze, mind; -1 for none.
int firstPart(const msg::resource_info& c, int* amount) {
  // The positions are a contract: getResPic and getResPoint switch on the index, and getUpButton
  // tests for 2, the diamonds. A part inserted or moved here has to be moved there too.
  const int parts[] = {c.gold(),       c.steel(),       c.diamond(),
                       c.army_point(), c.boss_point(),  c.skill_point(),
                       c.oil(),        c.freeze_point(), c.mind_point()};
  for (int i = 0; i < 9; ++i) {
    if (parts[i] >= 1) {
      if (amount != nullptr) *amount = parts[i];
      return i;
    }
  }
  if (amount != nullptr) *amount = 0;
  return -1;
}

// Without a base layer the level counts as 0, so every building but the headquarters fails a
// requirement of 1 or more.
int gateLevel(int nameId) {
  if (nameId == kHeadquarters) return IPublicData::m_nLv;
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  return base != nullptr ? base->getCastleLv() : 0;
}

// The table row of the level being upgraded to, which holds both the required level and the cost.
// Without a table the row is a default MapRow.
MapRow nextRow(int nameId, int level) {
  CBuildingData* table = CBuildingData::getBuildingData();
  return table != nullptr ? table->getInfo(nameId, level + 1) : MapRow();
}

// Multiplies in 64 bits and clamps to the int range, so the callers' casts to int cannot wrap:
// 1,500,000 times 2,000 is 3,000,000,000 and comes back as 2,147,483,647.
long long times(long long a, long long n) {
  return std::clamp<long long>(a * n, INT32_MIN, INT32_MAX);
}
}  // namespace

int BaseInfoLayer::getResAmount(const msg::resource_info& cost) {
  int amount = 0;
  firstPart(cost, &amount);
  return amount;
}

// Parts 2 to 5 share one picture, although getResPoint reads a different stock for each of them. A
// cost of nothing gives an empty name, which callers must test before making a sprite.
std::string BaseInfoLayer::getResPic(const msg::resource_info& cost) {
  switch (firstPart(cost, nullptr)) {
    case 0: return "zjm_hj_tb.png";
    case 1: return "zjm_gt_tb.png";
    case 2: case 3: case 4: case 5: return "zjm_zs_tb.png";
    case 6: return "zjm_dzyj_tb.png";
    case 7: return "zjm_jhsp_tb.png";
    case 8: return "zjm_mhsp_tb.png";
    default: return std::string();
  }
}

// The stock of the resource whose picture the badge shows, in the same order.
int BaseInfoLayer::getResPoint(const msg::resource_info& cost) {
  switch (firstPart(cost, nullptr)) {
    case 0: return IPublicData::m_nGold;
    case 1: return IPublicData::m_nSteel;
    case 2: return IPublicData::m_nDiamond;
    case 3: return IPublicData::m_nArmy_point;
    case 4: return IPublicData::m_nBoss_point;
    case 5: return IPublicData::m_nSkill_point;
    case 6: return IPublicData::m_nAtomic;
    case 7: return IPublicData::m_nFreeze_point;
    case 8: return IPublicData::m_nMind_point;
    default: return 0;
  }
}

// Fills the background with either the two buttons and the stock badge, or a red line naming the
// required level. The cost and time passed in are those of one building; the totals for several
// walls are worked out here.
void BaseInfoLayer::buildUpgradeControls(const msg::resource_info& baseCost, long long time) {
  if (m_pBg == nullptr) return;
  msg::resource_info cost = baseCost;
  const MapRow next = nextRow(m_nNameID, m_nBuildLv);
  const long long n = static_cast<long long>(m_vecBuildNum.size());
  // Several walls are paid for together, so the first filled part of gold, steel and diamond is
  // multiplied, and the time with it. Five pieces at 20,000 gold and a time of 60 become 100,000
  // gold and 300.
  if (n > 1) {
    if (cost.gold() >= 1) {
      cost.set_gold(static_cast<int>(times(cost.gold(), n)));
    } else if (cost.steel() >= 1) {
      cost.set_steel(static_cast<int>(times(cost.steel(), n)));
    } else if (cost.diamond() >= 1) {
      cost.set_diamond(static_cast<int>(times(cost.diamond(), n)));
    }
    time = times(time, n);
  }
  const int required = CBuildingData::getHeadLv(next);
  // The headquarters gets its buttons even when the level is too low; buildLvUp then answers the
  // press with a tip that leads to the level select layer.
  if (gateLevel(m_nNameID) >= required || m_nNameID == kHeadquarters) {
    long long price = 0;
    if (cost.gold() >= 1) price += CSysParam::goldToDiamond(cost.gold());
    if (cost.steel() >= 1) price += CSysParam::steelToDiamond(cost.steel());
    // A diamond part counts only when gold and steel added nothing to the price.
    if (price < 1 && cost.diamond() >= 1) price = cost.diamond();
    // The time is priced only on top of a gold, steel or diamond price, so a cost made of other
    // parts gets no finish-now button.
    if (price >= 1) {
      price += CSysParam::timeToDiamond(static_cast<int>(std::min<long long>(time, INT32_MAX)));
      msg::resource_info diamonds;
      diamonds.set_diamond(static_cast<int>(std::min<long long>(price, INT32_MAX)));
      auto handler = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) {
        buildLvUp(s, t);
      };
      if (CNodeButton* finish = getUpButton(590, diamonds, handler)) {
        Vec2 anchor;
        finish->setPosition(uiPos("accomplist_btn", &anchor));
        finish->setAnchorPoint(anchor);
        // buildLvUp tells the two buttons apart by these names, so a rename has to be made there
        // as well.
        finish->setName("accomplist_btn");
        m_pBg->addChild(finish);
      }
    }
    auto handler = [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { buildLvUp(s, t); };
    if (CNodeButton* up = getUpButton(591, cost, handler)) {
      Vec2 anchor;
      up->setPosition(uiPos("lvup_btn", &anchor));
      up->setAnchorPoint(anchor);
      up->setName("lvup_btn");
      up->setTag(888);
      m_pBg->addChild(up);
    }
    createResPart();
    return;
  }
  engine::Sprite* tip = frameSprite("tymb_ts_bgk.png");
  tip->setPosition(uiPos("tips_msg"));
  tip->setName("tips_msg");
  m_pBg->addChild(tip);
  // Only the size of this placement is used; the label itself is centred on the tip's picture.
  engine::Size box;
  uiPos("tip_lab", nullptr, &box);
  std::string text;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(72), {required}, text);
  engine::Label* lab = label(text, 36);
  lab->setColor(engine::Color3B(255, 0, 0));
  lab->setDimensions(box.width, box.height);
  lab->setMaxLineWidth(box.width);
  lab->setLineBreakWithoutSpace(true);
  lab->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
  lab->setPosition(Vec2(tip->getContentSize().width / 2, tip->getContentSize().height / 2));
  lab->setName("tip_lab");
  tip->addChild(lab);
}

// Builds a button from a caption and a cost, and leaves naming, placing and adding it to the
// caller. The picture and the number both follow the first filled part of the cost.
CNodeButton* BaseInfoLayer::getUpButton(int text, const msg::resource_info& cost,
                                        const TouchHandler& handler) {
  const std::string picture = getResPic(cost);
  int amount = 0;
  const int part = firstPart(cost, &amount);
  engine::Sprite* back = frameSprite(part == 2 ? "tyan_hs_hb_btn.png" : "tyan_ls_hb_btn.png");
  engine::Label* caption = label(CMsgTxt::getMsgTxt(text), 36);
  caption->setPosition(Vec2(162, 37) * uiScale());
  caption->setName("caption");
  back->addChild(caption);
  CNodeButton* button = CNodeButton::create(back, nullptr, nullptr);
  if (button == nullptr) return nullptr;
  button->addTouchEventListener(handler);
  // A cost of nothing has no amount to show; the press still goes through.
  if (part >= 0) {
    engine::Label* number = label(std::to_string(amount), 30);
    number->setName("cost");
    number->setAnchorPoint(Vec2(0, 0.5f));
    number->setPosition(Vec2(139, 79) * uiScale());
    int balance = 0;
    // Red marks a cost the player cannot pay. The diamond line comes after it and wins, so a
    // diamond price stays white whatever the stock.
    if (!IPublicData::isResEnough(cost, balance)) number->setColor(engine::Color3B(255, 0, 0));
    if (cost.diamond() >= 1) number->setColor(engine::Color3B(255, 255, 255));
    button->addChild(number);
  }
  // Stores the shown amount on the button. buildLvUp reads it back as the price, which is how the
  // total for several walls reaches the checks.
  setUserInt(button, amount);
  if (!picture.empty()) {
    engine::Sprite* icon = frameSprite(picture);
    icon->setAnchorPoint(Vec2::ZERO);
    icon->setPosition(Vec2(59, 47) * uiScale());
    icon->setName("res_pic");
    button->addChild(icon);
  }
  return button;
}

// Runs the checks of a press in order: the level gate, then for finishing now the VIP right and a
// confirmation, or for an upgrade a free worker and the stock. Only a press that passes them, or a
// confirmed tip, reaches sendUpgrade.
void BaseInfoLayer::buildLvUp(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED || m_bClosing) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const MapRow next = nextRow(m_nNameID, m_nBuildLv);
  const int required = CBuildingData::getHeadLv(next);
  // The tips' callbacks capture this pointer, so the panel's memory outlives its removal from the
  // scene. They still ask isShown first, because a held panel may already be closed.
  std::shared_ptr<engine::Ref> self = engine::hold(this);
  if (gateLevel(m_nNameID) < required) {
    CTipsLayer* tips = CTipsLayer::create();
    if (tips == nullptr) return;
    tips->setTitle(CMsgTxt::getMsgTxt(52));
    if (m_nNameID == kHeadquarters) {
      std::string text;
      ShareFunction::formatInts(CMsgTxt::getMsgTxt(71), {required}, text);
      tips->setDesc(text);
      tips->setTwoBtnType();
      tips->setCallFunc([this, self] {
        if (!isShown()) return;
        PVELevelSelectLayer::create();
        m_bClosing = true;
        removeFromParent();
      });
    } else {
      tips->setDesc(CMsgTxt::getMsgTxt(26));
    }
    return;
  }
  // This is the table cost of one building, used only to see which resource is asked for. The sum
  // to compare is the button's amount, which already covers all the walls.
  msg::resource_info cost;
  CBuildingData::getCost(next, cost);
  const std::string& name = node->getName();
  const int amount = userInt(node);
  if (name == "accomplist_btn") {
    // The higher of the two levels decides, so a buff grants the right as well.
    const int vip = std::max(IPublicData::m_nVipLv, IPublicData::m_nVip_lv_buff);
    CVipInfoData* vips = CVipInfoData::getVipInfoData();
    if (vips == nullptr || !vips->getCanBuildUpFinish(vip)) {
      CPromptMsg::createMsg(821);
      return;
    }
    CTipsLayer* tips = CTipsLayer::create();
    if (tips == nullptr) return;
    std::string text;
    ShareFunction::formatInts(CMsgTxt::getMsgTxt(2), {amount}, text);
    tips->setTitle(CMsgTxt::getMsgTxt(52));
    tips->setDesc(text);
    tips->setCost(amount, kDiamondType);
    tips->setCallFunc([this, self] {
      if (isShown()) accomplistUnit();
    });
    return;
  }
  if (name != "lvup_btn") return;
  if (IPublicData::m_nCurWorker < 1) {
    CPromptMsg::createMsg(8);
    return;
  }
  // Only the shortfall is priced: with a price of 1,000 gold and 400 in stock, missing is 600 and
  // goldToDiamond gets 600.
  long long missing = 0;
  int price = 0;
  if (cost.gold() >= 1) {
    if (IPublicData::m_nGold < amount) {
      missing = static_cast<long long>(amount) - IPublicData::m_nGold;
      price = CSysParam::goldToDiamond(static_cast<int>(std::min<long long>(missing, INT32_MAX)));
    }
  } else if (cost.steel() >= 1) {
    if (IPublicData::m_nSteel < amount) {
      missing = static_cast<long long>(amount) - IPublicData::m_nSteel;
      price = CSysParam::steelToDiamond(static_cast<int>(std::min<long long>(missing, INT32_MAX)));
    }
  }
  if (missing >= 1) {
    CTipsLayer* tips = CTipsLayer::create();
    if (tips == nullptr) return;
    std::string text;
    ShareFunction::formatInts(CMsgTxt::getMsgTxt(2), {price}, text);
    tips->setTitle(CMsgTxt::getMsgTxt(3));
    tips->setDesc(text);
    tips->setCost(price, kDiamondType);
    // Confirming sends the ordinary upgrade, type 0; the diamond price is only shown, not put in
    // the request.
    tips->setCallFunc([this, self] {
      if (isShown()) upgradeUnit();
    });
    return;
  }
  // Here the difference may be negative, which means enough: a price of 50 against a stock of 80
  // gives -30 and the upgrade goes out. For the remaining kinds of cost missing is still 0.
  if (cost.freeze_point() >= 1) {
    missing = static_cast<long long>(amount) - IPublicData::m_nFreeze_point;
  } else if (cost.mind_point() >= 1) {
    missing = static_cast<long long>(amount) - IPublicData::m_nMind_point;
  }
  if (missing < 1) {
    upgradeUnit();
    return;
  }
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  std::string text;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(589), {amount}, text);
  tips->setTitle(CMsgTxt::getMsgTxt(3));
  tips->setDesc(text);
  tips->setBtnName(CMsgTxt::getMsgTxt(587));
  tips->setCancelBtnName(CMsgTxt::getMsgTxt(151));
  // This shortage cannot be bought off here: confirming calls getResTransInfo on the base layer
  // and closes the panel, with no upgrade request.
  tips->setCallFunc([this, self] {
    if (!isShown()) return;
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->getResTransInfo(2);
    m_bClosing = true;
    removeFromParent();
  });
}

void BaseInfoLayer::upgradeUnit() { sendUpgrade(0); }

void BaseInfoLayer::accomplistUnit() { sendUpgrade(1); }

// Both requests end here, with type 0 for a normal upgrade and 1 for finishing now. Sending sets
// m_bClosing, so a second press or a late confirmation sends nothing more.
void BaseInfoLayer::sendUpgrade(int type) {
  if (m_bClosing) return;
  // Checked again because a confirmation can come well after the press, when the last worker may
  // be taken. Finishing now needs no worker.
  if (type == 0 && IPublicData::m_nCurWorker < 1) {
    CPromptMsg::createMsg(8);
    return;
  }
  // An empty list or a single piece goes out as one building under m_nEntityID; the list of ids is
  // used from two pieces on.
  if (m_vecBuildNum.size() < 2) {
    auto request = baserequests::WithIdentity<msg::build_up_send>();
    request.set_id(m_nEntityID);
    request.set_type(type);
    if (m_nNameID == kHeadquarters && m_nBuildLv == 3 && IPublicData::m_nVipLv <= 2 &&
        IPublicData::m_nVip_lv_buff >= 1) {
      // The reminder sends or drops the request and closes this panel.
      if (VipRecallLayer* reminder = VipRecallLayer::create()) {
        m_bClosing = true;
        reminder->setCmdBuffer(request.SerializeAsString(), this);
      }
      return;
    }
    baserequests::Send(31, request);
  } else {
    auto request = baserequests::WithIdentity<msg::walls_up_send>();
    for (int id : m_vecBuildNum) request.add_id(id);
    request.set_type(type);
    baserequests::Send(29, request);
  }
  m_bClosing = true;
  // The removal is left to an action, as this usually runs inside the touch callback of a button
  // the panel owns.
  runAction(engine::RemoveSelf::create());
}

// Shows what the player owns of the resource the next level costs, not the price, so the number of
// walls plays no part.
void BaseInfoLayer::createResPart() {
  if (m_RootNode == nullptr) return;
  engine::Sprite* badge = frameSprite("tymb_zysl_bgk.png");
  Vec2 anchor;
  badge->setPosition(uiPos("res_part", &anchor));
  badge->setAnchorPoint(anchor);
  // Starts turned by 270 degrees, and the action below takes the same 270 back in a quarter of a
  // second, so the badge ends upright.
  badge->setRotation(270);
  badge->setName("res_part");
  m_RootNode->addChild(badge, -1);
  badge->runAction(engine::RotateBy::create(0.25f, -270));
  msg::resource_info cost;
  CBuildingData::getCost(nextRow(m_nNameID, m_nBuildLv), cost);
  const std::string picture = getResPic(cost);
  // A cost without a picture still gets a blank sprite, because the number below is placed by the
  // icon and added to it.
  m_pResIcon = picture.empty() ? engine::Sprite::create() : frameSprite(picture);
  m_pResIcon->setAnchorPoint(Vec2(0.5f, 0.5f));
  m_pResIcon->setPosition(uiPos("res_part_logo"));
  m_pResIcon->setName("res_part_logo");
  badge->addChild(m_pResIcon);
  m_pResNum = label(std::to_string(getResPoint(cost)), 36);
  m_pResNum->setAnchorPoint(Vec2(0, 0.5f));
  // In the icon's own space, 15 units past its right edge and at half its height: an icon of 40 by
  // 40 puts the number at (55, 20).
  m_pResNum->setPosition(Vec2(m_pResIcon->getContentSize().width + 15,
                              m_pResIcon->getContentSize().height / 2));
  m_pResNum->setName("res_num");
  m_pResIcon->addChild(m_pResNum);
}
