/*
 * Shows one legion, the player's own or another, with its details, its sorted members and the
 * actions open to the player. initUseData finds the controls; refreshUI then rebuilds the page
 * from IPublicData::m_legion_member_info and works out m_bIsMember, which decides the title, the
 * visible buttons and the mode of the quit button. That mode is kept as the button's user data and
 * read by selectEvent, so one button leaves, dismisses or applies. Leaving and dismissing ask for
 * confirmation first, while an application goes out at once.
 */
#include "legion/MyLegionLayer.h"

#include <algorithm>
#include <vector>

#include "base/BaseRequests.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/LegionAuthorityData.h"
#include "data/Resolution.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "legion/LegionDailyRecordLayer.h"
#include "legion/LegionEmailLayer.h"
#include "legion/LegionItemLayer.h"
#include "legion/LegionManagerLayer.h"
#include "legion/LegionRequests.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"
#include "widgets/SheetSprites.h"

namespace {

using Member = msg::get_legion_info_reply_legion_member_info;
const char* const kFont = "Microsoft YaHei";
constexpr int kFortress = 10013;
// The legion rank that askToQuit keeps from leaving while other members remain.
constexpr int kLeader = 3;

// Zero or less marks a member who is online; a positive value is the wall-clock second from which
// initCustomMode counts the time away.
bool online(const Member& m) { return m.last_time() <= 0; }

std::string txt(int id) { return CMsgTxt::getMsgTxt(id); }

// A message text used as a format with one text (the legion name).
std::string withText(int id, const std::string& text) {
  // If the text cannot be formatted it is used as it stands, so the question still appears, only
  // without the name.
  std::string out;
  if (!ShareFunction::formatIntsText(txt(id), {}, text, out)) return txt(id);
  return out;
}

// Taken from m_legion_info because m_legion_member_info, which fills the page, may describe
// another legion.
int ownRank() { return IPublicData::m_legion_info.rank(); }

LegionAuthorityData* authority() { return LegionAuthorityData::getLegionAuthorityData(); }

engine::Label* label(const std::string& text, const engine::Vec2& at) {
  engine::Label* l = engine::Label::createWithSystemFont(text, kFont, uiScaled(30));
  l->setPosition(engine::Vec2(uiScaled(at.x), uiScaled(at.y)));
  return l;
}

}  // namespace

// Sorts by higher legion rank, then online before offline, then higher level, then lower uid. An
// offline member of rank 3 precedes an online one of rank 2, and within a rank an online level 5
// precedes an offline level 40. The result must stay a strict order, as std::sort requires; the
// uid settles ties so that equal members do not change places between refreshes.
bool compare(const Member& a, const Member& b) {
  if (a.legion_rank() != b.legion_rank()) return a.legion_rank() > b.legion_rank();
  if (online(a) != online(b)) return online(a);
  if (a.lv() != b.lv()) return a.lv() > b.lv();
  return a.uid() < b.uid();
}

MyLegionLayer* MyLegionLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<MyLegionLayer>(
      [type](MyLegionLayer* layer) { return layer->initWithType(type); });
}

MyLegionLayer::~MyLegionLayer() {
  const std::string plist = sheet();
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
}

void MyLegionLayer::initUseData() {
  m_pMemberList = dynamic_cast<engine::ui::ListView*>(seek("ListView_7"));
  m_pQuitBtn = dynamic_cast<engine::ui::Button*>(seek("lgquit_btn"));
  // The list and the quit button are required. The other controls may be missing, which is why
  // their uses check for null.
  if (m_pMemberList == nullptr || m_pQuitBtn == nullptr) {
    refuseInit("MyLegionLayer", m_pMemberList == nullptr ? "ListView_7" : "lgquit_btn");
    return;
  }
  // The margin is scaled in place, so running this again on the same list would scale it again.
  m_pMemberList->setItemsMargin(uiScaled(m_pMemberList->getItemsMargin()));
  m_pManagerBtn = seek("lgmanager_btn");
  m_pRecordBtn = seek("lgrecord_btn");
  m_pEmailBtn = seek("lgemail_btn");
  m_pTitle = dynamic_cast<engine::ui::Text*>(seek("title"));
  m_pName = dynamic_cast<engine::ui::Text*>(seek("legion_name"));
  m_pId = dynamic_cast<engine::ui::Text*>(seek("legion_id"));
  m_pPeople = dynamic_cast<engine::ui::Text*>(seek("legion_people"));
  m_pNotice = dynamic_cast<engine::ui::Text*>(seek("legion_gonggao"));
  auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) {
    selectEvent(sender, t);
  };
  for (engine::ui::Widget* button : {m_pManagerBtn, m_pRecordBtn, m_pEmailBtn}) {
    if (button == nullptr) continue;
    if (auto* b = dynamic_cast<engine::ui::Button*>(button)) b->setPressedActionEnabled(true);
    button->addTouchEventListener(handler);
  }
  // Remembered before any other picture is loaded, so setQuitMode can undo the one hadApply puts
  // on.
  m_sQuitPicture = m_pQuitBtn->getNormalTextureName();
  m_pQuitBtn->setPressedActionEnabled(true);
  m_pQuitBtn->setTouchEnabled(true);
  // A starting value only: refreshUI sets the mode that fits the legion shown.
  setUserInt(m_pQuitBtn, QUIT_LEAVE);
  m_pQuitBtn->addTouchEventListener(handler);
}

// Gives -1 when there is no button to hold a mode.
int MyLegionLayer::getQuitMode() const { return m_pQuitBtn != nullptr ? userInt(m_pQuitBtn) : -1; }

void MyLegionLayer::setLegionName(const std::string& name) {
  if (m_pName != nullptr) m_pName->setString(name);
}

void MyLegionLayer::setLegionID(int id) {
  if (m_pId != nullptr) m_pId->setString(ShareFunction::formatInt("%d", id));
}

void MyLegionLayer::setLegionPpulation(int count, int maximum) {
  std::string text;
  ShareFunction::formatInts("%d/%d", {count, maximum}, text);
  if (m_pPeople != nullptr) m_pPeople->setString(text);
}

void MyLegionLayer::setLegionGongGao(const std::string& notice) {
  if (m_pNotice != nullptr) m_pNotice->setString(notice);
}

// True when at least one living entity with name id 10013 has the player's uid as its camp. Dead
// ones do not count, and without a unit manager the answer is false.
bool MyLegionLayer::hasFortress() {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return false;
  for (CEntity* entity : units->getEntityByNameID(kFortress))
    if (entity->getCamp() == IPublicData::m_nUID && !entity->isDead()) return true;
  return false;
}

void MyLegionLayer::refreshUI() {
  if (m_pMemberList == nullptr) return;
  const msg::get_legion_info_reply& info = IPublicData::m_legion_member_info;
  // This points at one of the rows about to be removed, and the next row press would otherwise use
  // it after the row is gone.
  m_pSelectedItem = nullptr;
  m_pMemberList->removeAllItems();
  m_nMemberNum = info.members_size();
  m_nMaxMember = info.max_member();
  setLegionName(info.name());
  setLegionID(info.legion_id());
  setLegionPpulation(m_nMemberNum, m_nMaxMember);
  setLegionGongGao(info.notice());

  // The page may show another legion after the own one: membership is
  // worked out again from this reply alone.
  std::vector<Member> members(info.members().begin(), info.members().end());
  m_bIsMember = std::any_of(members.begin(), members.end(),
                            [](const Member& m) { return m.uid() == IPublicData::m_nUID; });
  if (m_pTitle != nullptr) m_pTitle->setString(txt(m_bIsMember ? 447 : 525));
  // Works on the copy, so the stored reply keeps its own order.
  std::sort(members.begin(), members.end(), compare);
  for (const Member& member : members) m_pMemberList->pushBackCustomItem(initCustomMode(member));
  m_pMemberList->refreshView();

  // Without a table the manager and email buttons stay hidden and dismissing is not offered.
  LegionAuthorityData* table = authority();
  const int own = ownRank();
  if (m_pManagerBtn != nullptr)
    m_pManagerBtn->setVisible(m_bIsMember && table != nullptr && table->getManageAuthority(own));
  if (m_pEmailBtn != nullptr)
    m_pEmailBtn->setVisible(m_bIsMember && table != nullptr && table->getNoticeSetAuthority(own));
  if (m_pRecordBtn != nullptr) m_pRecordBtn->setVisible(m_bIsMember);

  if (m_bIsMember) {
    // Dismissing needs both the authority and an otherwise empty legion. With one member left, an
    // authorised player gets title 496 and QUIT_DISMISS; with two it is 462 and QUIT_LEAVE, where
    // askToQuit still turns a leader away.
    const bool alone = table != nullptr && table->getDismissAuthority(own) && m_nMemberNum == 1;
    setQuitMode(alone ? QUIT_DISMISS : QUIT_LEAVE, alone ? 496 : 462, true);
  } else {
    // An outsider can press this only while in no legion and owning a living fortress; otherwise
    // the button shows the apply title but is grey and takes no touch.
    setQuitMode(QUIT_APPLY, 625, IPublicData::m_nLegion == 0 && hasFortress());
  }
}

// Sets everything that depends on the mode in one go, so no trace of the previous one is left.
// m_pQuitBtn must not be null.
void MyLegionLayer::setQuitMode(int mode, int title, bool touchable) {
  setUserInt(m_pQuitBtn, mode);
  m_pQuitBtn->setTitleText(txt(title));
  // The pictures and look of an earlier mode (applied, inert) do not stay.
  if (!m_sQuitPicture.empty())
    m_pQuitBtn->loadTextures(m_sQuitPicture, m_sQuitPicture, m_sQuitPicture,
                             engine::ui::Widget::TextureResType::PLIST);
  m_pQuitBtn->setTouchEnabled(touchable);
  if (touchable) {
    ShareFunction::removeNodeGray(m_pQuitBtn);
  } else {
    ShareFunction::addNodeGray(m_pQuitBtn);
  }
}

// Changes the button only on another legion's page. In the new mode a further press shows message
// 770 instead of sending again, until refreshUI sets the mode anew.
void MyLegionLayer::hadApply() {
  if (m_bIsMember || m_pQuitBtn == nullptr) return;
  m_pQuitBtn->loadTextures("tyan_hs_btn.png", "tyan_hs_btn.png", "tyan_hs_btn.png",
                           engine::ui::Widget::TextureResType::PLIST);
  m_pQuitBtn->setTitleText(txt(433));
  setUserInt(m_pQuitBtn, QUIT_APPLIED);
}

// Names only the largest whole unit and drops the rest: 90000 seconds gives 1 day and 7300 gives 2
// hours. Anything under a minute counts as 1 minute, and so does a negative span, which arises
// when last_time lies ahead of the local clock.
std::string MyLegionLayer::formatTime(long long s) {
  const long long days = s / 86400;
  const long long hours = s % 86400 / 3600;
  const long long minutes = s % 86400 % 3600 / 60;
  if (days >= 1) return std::to_string(days) + txt(701) + txt(704);
  if (hours >= 1) return std::to_string(hours) + txt(702) + txt(704);
  if (minutes >= 1) return std::to_string(minutes) + txt(703) + txt(704);
  return "1" + txt(703) + txt(704);
}

engine::ui::Widget* MyLegionLayer::initCustomMode(const Member& member) {
  auto* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(uiScaled(1092), uiScaled(117)));
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImage("jt_cylb_bg_n.png", engine::ui::Widget::TextureResType::PLIST);
  row->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("jt_cylb_bg_n"));
  row->setClippingEnabled(true);
  // selectEvent knows a member row by this name and reads the member's uid from the row's user
  // data.
  row->setName("layout_btn");
  row->setTouchEnabled(true);
  row->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
  setUserInt(row, member.uid());
  row->setAnchorPoint(engine::Vec2(0.75f, 0.5f));

  row->addChild(label(member.name(), engine::Vec2(236, 83)));
  row->addChild(label(ShareFunction::formatInt("%d", member.lv()), engine::Vec2(498, 58)));
  // The badge shows the member's rank, where 0 has none; the text further on names legion_rank, a
  // separate value.
  if (member.rank() != 0) {
    if (engine::Sprite* sprite =
            frameSpriteIfAny(ShareFunction::formatInt("jx_dj_xtb_%d.png", member.rank()), "MyLegionLayer")) {
      sprite->setPosition(engine::Vec2(uiScaled(646), uiScaled(58)));
      row->addChild(sprite);
    }
  }
  LegionAuthorityData* table = authority();
  row->addChild(label(table != nullptr ? table->getFname(member.legion_rank()) : "",
                      engine::Vec2(803, 58)));
  std::string activity = txt(454);
  // The same test as online: members at zero or less keep text 454, and the others show how long
  // ago they were active.
  if (member.last_time() > 0)
    activity = formatTime(engine::Clock::wallSeconds() - static_cast<long long>(member.last_time()));
  row->addChild(label(activity, engine::Vec2(974, 58)));
  return row;
}

void MyLegionLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::ui::Widget*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  // A second press opens no second screen of a kind.
  if (name == "lgmanager_btn") {
    if (getLegionLayerByType(TYPE_LEGIONMANAGER) == nullptr) LegionManagerLayer::createWithType(TYPE_LEGIONMANAGER);
  } else if (name == "lgrecord_btn") {
    if (getLegionLayerByType(TYPE_LEGIONDAILYRECORD) == nullptr)
      LegionDailyRecordLayer::createWithType(TYPE_LEGIONDAILYRECORD);
  } else if (name == "lgemail_btn") {
    if (getLegionLayerByType(TYPE_LEGIONSENDMSG) == nullptr) LegionEmailLayer::createWithType(TYPE_LEGIONSENDMSG);
  } else if (name == "lgquit_btn") {
    switch (userInt(node)) {
      case QUIT_LEAVE:
        askToQuit();
        break;
      case QUIT_DISMISS:
        askToDismiss();
        break;
      case QUIT_APPLY:
        apply();
        break;
      // QUIT_APPLIED ends here: the application has already gone out, so the player only gets a
      // message.
      default:
        CPromptMsg::createMsg(770);
        break;
    }
  } else if (name == "layout_btn") {
    // One row at a time is highlighted, so the earlier one gets its normal picture back first.
    // Pressing the same row again resets it and highlights it once more.
    if (m_pSelectedItem != nullptr) {
      if (auto* old = dynamic_cast<engine::ui::Layout*>(m_pSelectedItem)) {
        old->setBackGroundImage("jt_cylb_bg_n.png", engine::ui::Widget::TextureResType::PLIST);
        old->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("jt_cylb_bg_n"));
      }
    }
    m_pSelectedItem = node;
    if (auto* row = dynamic_cast<engine::ui::Layout*>(node)) {
      row->setBackGroundImage("jt_cylb_bg_s.png", engine::ui::Widget::TextureResType::PLIST);
      row->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("jt_cylb_bg_n"));
    }
    // The player's own row is only highlighted. Any other opens the item layer, unless one is
    // already open.
    if (userInt(node) != IPublicData::m_nUID && LegionItemLayer::getLegionItemLayer() == nullptr)
      LegionItemLayer::createWithItem(node, m_bIsMember);
  }
}

void MyLegionLayer::askToQuit() {
  // A leader of a legion of two or more gets message 479 and nothing is sent; a leader who is
  // alone goes on to the question.
  if (ownRank() == kLeader && m_nMemberNum >= 2) {
    CPromptMsg::createMsg(479);
    return;
  }
  CTipsLayer* tips = showTips(withText(480, IPublicData::m_legion_info.name()));
  if (tips == nullptr) return;
  // The id is copied when the question is asked, so the answer concerns that legion even if
  // m_nLegion changes meanwhile. The callback uses nothing of this page, which may be gone by
  // then.
  const int legion = IPublicData::m_nLegion;
  tips->setCallFunc([legion] { legionrequests::sendQuit(legion); });
}

void MyLegionLayer::askToDismiss() {
  CTipsLayer* tips = showTips(withText(481, IPublicData::m_legion_info.name()));
  if (tips == nullptr) return;
  const int legion = IPublicData::m_nLegion;
  tips->setCallFunc([legion] {
    legionrequests::sendDismiss(legion);
    // The page is looked up at the time of the answer instead of being captured, since it may have
    // closed while the question was open. If found, it closes without waiting for the reply.
    if (LegionBaseLayer* page = LegionBaseLayer::getLegionLayerByType(TYPE_MYLEGION))
      page->closeSelf();
  });
}

// The id comes from the legion on show; m_nLegion is the player's own and is 0 whenever refreshUI
// lets this button be pressed.
void MyLegionLayer::apply() {
  legionrequests::sendJoinApply(IPublicData::m_legion_member_info.legion_id());
}
