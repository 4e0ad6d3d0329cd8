// The stage map's star bar: the current page's stars against what its
// stages can give, and the reward boxes along it (locked, claimable,
// claimed), claimed through command 48.
#include <cstdint>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CMsgTxt.h"
#include "data/CPveInfo.h"
#include "data/CPveStageRewardsXml.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "messages/msg.pb.h"
#include "widgets/CAnimation.h"
#include "widgets/CNodeButton.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kScreen = "PVELevelSelectLayer";
constexpr int kGlowAnimation = 590;
// The box's own tag marks that it was greyed (states only move forward).
constexpr int kGreyed = 1;

// The fallback covers a missing row, a missing column and a value that isn't a String, so a reward
// row absent from the table still yields usable numbers for its box.
int intField(engine::Dictionary* row, const char* key, int fallback) {
  if (row == nullptr) return fallback;
  auto* text = dynamic_cast<engine::String*>(row->objectForKey(key));
  return text != nullptr ? text->intValue() : fallback;
}

engine::Label* label(const std::string& text) {
  return engine::Label::createWithSystemFont(text, "Microsoft YaHei", 36 * uiScale());
}
}  // namespace

// The bar and its count label hang under "prog_bg" and are found again by name in
// updateRewardStage, so the names set here must match the look-ups there. A false return can come
// before or after the background has been added.
bool PVELevelSelectLayer::initStarBar() {
  UIConfig* ui = UIConfig::getUIConfig();
  engine::Vec2 anchor, offset;
  if (ui == nullptr || !ui->getUIInfo(kScreen, RESOLUTION, "star_bar_bg_sp", anchor, offset))
    return false;
  engine::Sprite* background = engine::Sprite::createWithSpriteFrameName("zdlx_pve_cjjd_bgk.png");
  if (background == nullptr) background = engine::Sprite::create();
  background->setAnchorPoint(anchor);
  background->setPosition(offset);
  background->setScale(0.9f);
  background->setName("prog_bg");
  addChild(background, 1000);

  engine::Sprite* fill = engine::Sprite::createWithSpriteFrameName("zdlx_pve_cjjd_jdt.png");
  if (fill == nullptr) fill = engine::Sprite::create();
  engine::ProgressTimer* bar = engine::ProgressTimer::create(fill);
  bar->setType(engine::ProgressTimer::Type::BAR);
  // Midpoint x 0 with a change rate of (1, 0) makes the fill grow from the left edge along its
  // width only, so its end lines up with the box positions, which are also measured from the left.
  bar->setMidpoint(engine::Vec2(0, 0.5f));
  bar->setBarChangeRate(engine::Vec2(1, 0));
  bar->setPercentage(0);
  bar->setAnchorPoint(engine::Vec2(0, 0.5f));
  bar->setPosition(engine::Vec2(0, background->getContentSize().height / 2));
  bar->setName("prog");
  // The user data holds the page number itself cast to a pointer, not an address; it must never be
  // dereferenced. updateRewardStage compares it with the current page to tell when the boxes
  // belong to another page.
  bar->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(m_pager.getCurrentPage())));
  background->addChild(bar);

  if (!ui->getUIInfo(kScreen, RESOLUTION, "star_max_lab", anchor, offset)) return false;
  engine::Label* count = label("");
  count->setAnchorPoint(anchor);
  count->setPosition(offset);
  count->setName("star_prog_lab");
  background->addChild(count);
  return true;
}

// The status is a bit mask with one bit per box. A page without an entry reads as 0, so none of
// its boxes counts as claimed.
int PVELevelSelectLayer::getCurrPageRewardsStatus() const {
  const int page = m_pager.getCurrentPage();
  for (const auto& entry : IPublicData::m_pve_list.rewards_status_list())
    if (entry.page() == page) return entry.status();
  return 0;
}

// Stage ids run on through the pages: page 2 gives last = 20 and first = 11. Stages absent from
// the mission list add nothing.
int PVELevelSelectLayer::getCurrPageTotalStars() const {
  const int last = m_pager.getCurrentPage() * kStagesPerPage;
  const int first = last - kStagesPerPage + 1;
  int total = 0;
  for (const auto& mission : IPublicData::m_pve_list.mission_list())
    if (mission.id() >= first && mission.id() <= last) total = saturate::add(total, mission.star());
  return total;
}

// Only ids that CPveInfo knows are counted, three stars each, so a last page with 4 configured
// stages gives 12 and not 30. A result of 0 is possible, and updateRewardStage tests for it before
// dividing.
int PVELevelSelectLayer::getCurrPageMaxStars() const {
  CPveInfo* stages = CPveInfo::getPveInfo();
  if (stages == nullptr) return 0;
  const int last = m_pager.getCurrentPage() * kStagesPerPage;
  int count = 0;
  for (int id = last - kStagesPerPage + 1; id <= last; ++id) count += stages->getInfo(id) != nullptr;
  return 3 * count;
}

bool PVELevelSelectLayer::isCanGetStageReward(int status, int stage) {
  // Bits 0 to 30 only: a box beyond them reads as claimed rather than
  // shifting past the int.
  if (stage < 1 || stage > 31) return false;
  // Box n uses bit n - 1, and a set bit means claimed. With status 5 (binary 101) boxes 1 and 3
  // are claimed and box 2 is not. The stars are not looked at here; updateRewardStage checks them
  // first.
  return (static_cast<unsigned>(status) & (1u << (stage - 1))) == 0;
}

// Changes the shared list in IPublicData, which getCurrPageRewardsStatus reads. Both take the
// first entry with the page, so a refresh after this call sees the new status.
void PVELevelSelectLayer::setRewardsStatusByPage(int status, int page) {
  auto* list = IPublicData::m_pve_list.mutable_rewards_status_list();
  for (int i = 0; i < list->size(); ++i) {
    if (list->Get(i).page() == page) {
      list->Mutable(i)->set_status(status);
      return;
    }
  }
  // A page the list did not hold yet: without its entry the claimed box
  // would stay claimable until the next stage list.
  auto* entry = list->Add();
  entry->set_page(page);
  entry->set_status(status);
}

// Runs on a page turn and after a claim. Boxes are built once per page and then only switched
// between locked, claimable and claimed, so every step below must bear being repeated on a box
// that already has its decorations.
void PVELevelSelectLayer::updateRewardStage() {
  updateFlag();
  engine::Node* background = getChildByName("prog_bg");
  auto* bar = dynamic_cast<engine::ProgressTimer*>(
      background != nullptr ? background->getChildByName("prog") : nullptr);
  if (bar == nullptr) return;
  CPveStageRewardsXml* rewards = CPveStageRewardsXml::getPveStageRewardsXml();
  if (rewards == nullptr) return;
  const int page = m_pager.getCurrentPage();
  // Boxes are called "stage_1", "stage_2" and so on whatever the page. Without this clearing, the
  // look-up by name would find the old page's box and keep its position, amount and star need.
  if (static_cast<int>(reinterpret_cast<intptr_t>(bar->getUserData())) != page) {
    bar->removeAllChildren();
    bar->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(page)));
  }
  const int status = getCurrPageRewardsStatus();
  const int total = getCurrPageTotalStars();
  const int max = getCurrPageMaxStars();
  const int boxes = rewards->getMaxStageByPage(page);
  bar->setPercentage(max > 0 ? static_cast<float>(total) / static_cast<float>(max) * 100.0f : 0);
  if (auto* count = dynamic_cast<engine::Label*>(background->getChildByName("star_prog_lab"))) {
    std::string text;
    ShareFunction::formatInts("%d/%d", {total, max}, text);
    count->setString(text);
  }

  UIConfig* ui = UIConfig::getUIConfig();
  engine::Vec2 iconAnchor, iconAt, amountAnchor, amountAt, needAnchor, needAt, starAnchor, starAt;
  // The layout is read before any box is touched: if one item is missing, the bar and the count
  // are already up to date but the boxes stay as they were.
  if (ui == nullptr || !ui->getUIInfo(kScreen, RESOLUTION, "res_icon_sp", iconAnchor, iconAt) ||
      !ui->getUIInfo(kScreen, RESOLUTION, "res_num_lab", amountAnchor, amountAt) ||
      !ui->getUIInfo(kScreen, RESOLUTION, "stars_num_lab", needAnchor, needAt) ||
      !ui->getUIInfo(kScreen, RESOLUTION, "stars_sp", starAnchor, starAt))
    return;

  const engine::Size barSize = bar->getContentSize();
  for (int n = 1; n <= boxes; ++n) {
    engine::Dictionary* row = rewards->getPveStageRewardsDic(page, n);
    const int need = intField(row, "Fneed_stars", 0);
    const int kind = intField(row, "Fres_type", 3);
    const int amount = intField(row, "Fres_num", 0);
    const std::string name = ShareFunction::formatInt("stage_%d", n);
    auto* box = dynamic_cast<CNodeButton*>(bar->getChildByName(name));
    if (box == nullptr) {
      box = CNodeButton::create(engine::Sprite::createWithSpriteFrameName("zdlx_pve_cjjl_bgk.png"),
                                nullptr, nullptr);
      if (box == nullptr) continue;
      box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      // With no stars to give, every box stands at the left end.
      const float x = max > 0 ? barSize.width * static_cast<float>(need) / static_cast<float>(max) : 0;
      box->setPosition(engine::Vec2(x, barSize.height / 2));
      box->setName(name);
      box->setTag(0);
      box->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(n)));
      box->addTouchEventListener(
          [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            selectItemEvent(sender, type);
          });
      bar->addChild(box);
      static const char* const kIcons[] = {"zjm_gt_tb.png", "zjm_hj_tb.png", "zjm_zs_tb.png"};
      // The kind is 1-based, hence the index kind - 1. Any other kind leaves the box without an
      // icon, but it still gets its amount, need and star.
      if (kind >= 1 && kind <= 3) {
        if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(kIcons[kind - 1])) {
          icon->setAnchorPoint(iconAnchor);
          icon->setPosition(iconAt);
          icon->setName("res_icon_sp");
          box->addChild(icon, 2);
        }
      }
      engine::Label* amountLabel = label(ShareFunction::formatInt(CMsgTxt::getMsgTxt(966), amount));
      amountLabel->setAnchorPoint(amountAnchor);
      amountLabel->setPosition(amountAt);
      amountLabel->setName("res_num_lab");
      box->addChild(amountLabel, 3);
      engine::Label* needLabel = label(ShareFunction::formatInt("%d", need));
      needLabel->setAnchorPoint(needAnchor);
      needLabel->setPosition(needAt);
      needLabel->setName("stars_num_lab");
      box->addChild(needLabel, 4);
      if (engine::Sprite* star = engine::Sprite::createWithSpriteFrameName("zdlx_pve_xx.png")) {
        star->setAnchorPoint(starAnchor);
        star->setPosition(starAt);
        star->setName("stars_sp");
        box->addChild(star, 5);
      }
    }
    const engine::Vec2 centre(box->getContentSize().width / 2, box->getContentSize().height / 2);
    // Stars are tested before the claim bit, so a box short of stars is shown locked whatever the
    // status says. With a need of 15, a total of 14 locks it and 15 passes.
    if (total < need) {
      box->setTouchEnabled(false);
      box->setEnabled(false);
      // The tag keeps repeated refreshes from greying the same box twice, and lets the ungreying
      // below run only for a box that was greyed.
      if (box->getTag() != kGreyed) {
        ShareFunction::addNodeGray(box);
        box->setTag(kGreyed);
      }
      continue;
    }
    if (box->getTag() == kGreyed) {
      ShareFunction::removeNodeGray(box);
      box->setTag(0);
    }
    if (isCanGetStageReward(status, n)) {
      box->setEnabled(true);
      box->setTouchEnabled(true);
      // The look-up by name stops each refresh from stacking another glow. Z-order 1 puts it
      // beneath the icon, labels and star, which use 2 to 5.
      if (box->getChildByName("rewards_anim") == nullptr) {
        if (CAnimation* glow = CAnimation::createAnimation(kGlowAnimation, centre)) {
          glow->setName("rewards_anim");
          box->addChild(glow, 1);
        }
      }
      continue;
    }
    // A box just claimed still carries the glow from its claimable state, so that goes before the
    // mark is put on top at z-order 6.
    if (engine::Node* glow = box->getChildByName("rewards_anim")) glow->removeFromParent();
    if (box->getChildByName("claimed_sp") == nullptr) {
      if (engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName("zdlx_pve_jlylq_tb.png")) {
        mark->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        mark->setPosition(centre);
        mark->setName("claimed_sp");
        box->addChild(mark, 6);
      }
    }
    box->setTouchEnabled(false);
    box->setEnabled(false);
  }
}

// A reply that fails to parse or carries an error leaves resources and status untouched. The
// status must be stored before updateRewardStage, which reads it back from the list. It is filed
// under the reply's page, while the redraw is for the page now shown, so turning the page in
// between does not mix them up.
void PVELevelSelectLayer::onStageRewards(const void* data, int len) {
  msg::get_pve_prog_rewards_reply reply;
  if (!baserequests::parsed(48, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  IPublicData::setResource(reply.resource(), true);
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->initUserInfo();
  setRewardsStatusByPage(reply.status(), reply.page());
  updateRewardStage();
  updateRes(false);
}
