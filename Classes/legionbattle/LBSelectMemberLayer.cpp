/*
 * Keeps one sorted copy of the members, m_members, behind the rows: a ticked box changes that copy
 * and the shown count, and the commit reads the team from it. Rows are built only once the panel's
 * content exists, and a list that comes earlier waits in m_members until initUIInfo. A commit runs
 * from chooseTeam through a confirmation pop-up to request 152. m_bSending is set from that send
 * until its reply, which blocks a second commit and marks which reply is expected.
 */
#include "legionbattle/LBSelectMemberLayer.h"

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Vec2;
using Plist = engine::ui::Widget::TextureResType;
using Touch = engine::ui::Widget::TouchEventType;

namespace {
const char* const kFont = "Microsoft YaHei";
const char* const kBox = "jtz_czmd_czxz_bgk.png";
const char* const kCross = "jtz_czmd_czxz_tb.png";

engine::ui::Text* label(const std::string& text, float size, const char* name) {
  auto* made = engine::ui::Text::create(text, kFont, size * uiScale());
  made->setName(name);
  return made;
}

std::string formatted(int text, const std::vector<int>& args) {
  std::string out;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(text), args, out);
  return out;
}
}  // namespace

LBSelectMemberLayer* LBSelectMemberLayer::createWithType(LEGIONBATTLE_TYPE type) {
  return engine::createWith<LBSelectMemberLayer>(
      [type](LBSelectMemberLayer* l) { return l->initWithType(type); });
}

LBSelectMemberLayer::~LBSelectMemberLayer() = default;

void LBSelectMemberLayer::setMemberInfo(const Members& members) { m_members = members; }

// Higher base level comes first, then higher build level. Equal members compare as true both ways,
// which sortMembers relies on to leave them in place; for the same reason this is not a strict
// ordering and must not be passed to std::sort.
bool LBSelectMemberLayer::compareMember(const msg::rb_member_info& a,
                                        const msg::rb_member_info& b) {
  if (a.base_lv() != b.base_lv()) return a.base_lv() > b.base_lv();
  return a.build_lv() >= b.build_lv();
}

// Each pass carries the weakest remaining member to the end, so the next pass can stop one place
// earlier, and a pass without a swap ends the work. Base levels 3, 5, 4 become 5, 4, 3 in the
// first pass, and the second finds nothing to swap. Lists of zero or one member skip the loop.
void LBSelectMemberLayer::sortMembers(Members& members) {
  const int n = members.size();
  for (int pass = 0; pass < n - 1; ++pass) {
    bool swapped = false;
    for (int j = 0; j < n - 1 - pass; ++j) {
      if (compareMember(members.Get(j), members.Get(j + 1))) continue;
      members.SwapElements(j, j + 1);
      swapped = true;
    }
    if (!swapped) break;
  }
}

void LBSelectMemberLayer::initUIInfo() {
  // The content needs the panel and must be built once only; an existing list marks it as built.
  if (m_pPanel == nullptr || m_pList != nullptr) return;
  const float s = uiScale();
  const engine::Size size = m_pPanel->getContentSize();
  const float mid = size.width / 2;
  engine::ui::Text* title = label(CMsgTxt::getMsgTxt(679), 50, "title_lab");
  title->setPosition(Vec2(mid, size.height - 70 * s));
  m_pPanel->addChild(title);
  engine::Sprite* line = frameSprite("tymb_fgx.png");
  line->setScale(0.81f);
  line->setPosition(Vec2(mid, size.height - 120 * s));
  m_pPanel->addChild(line);
  engine::ui::Text* legion = label(IPublicData::m_legion_info.name(), 36, "legion_lab");
  legion->setPosition(Vec2(mid, size.height - 165 * s));
  m_pPanel->addChild(legion);
  // The headings start at the left edge of a 1120-unit row centred in the panel. initMode uses the
  // same column offsets inside its rows, so a column moved here must be moved there too.
  const float left = (size.width - 1120 * s) / 2;
  const std::string heads[] = {"ID", CMsgTxt::getMsgTxt(680), CMsgTxt::getMsgTxt(681),
                               CMsgTxt::getMsgTxt(682)};
  const float columns[] = {40, 480, 760, 1040};
  for (int i = 0; i < 4; ++i) {
    engine::ui::Text* head = label(heads[i], 36, "head_lab");
    head->setAnchorPoint(Vec2(0, 0.5f));
    head->setPosition(Vec2(left + columns[i] * s, size.height - 225 * s));
    m_pPanel->addChild(head);
  }

  m_pList = engine::ui::ListView::create();
  m_pList->setName("member_list");
  m_pList->setContentSize(engine::Size(1216 * s, 440 * s));
  m_pList->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  m_pList->setClippingEnabled(true);
  m_pList->setItemsMargin(5 * s);
  m_pList->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  m_pList->setAnchorPoint(Vec2(0.5f, 0));
  m_pList->setPosition(Vec2(mid, 170 * s));
  m_pPanel->addChild(m_pList);

  m_pCommitBtn = engine::ui::Button::create("tyan_ls_btn.png", "tyan_ls_btn.png",
                                            "tyan_ls_btn.png", Plist::PLIST);
  m_pCommitBtn->setName("commit_btn");
  m_pCommitBtn->setPressedActionEnabled(true);
  m_pCommitBtn->setTitleFontName(kFont);
  m_pCommitBtn->setTitleFontSize(36 * s);
  m_pCommitBtn->setTitleText(CMsgTxt::getMsgTxt(683));
  m_pCommitBtn->setPosition(Vec2(mid, 90 * s));
  m_pCommitBtn->addTouchEventListener(
      [this](engine::Ref* sender, Touch type) { selectItemEvent(sender, type); });
  m_pPanel->addChild(m_pCommitBtn);
  // rebuild assigns its argument to m_members, so it is given a separate copy rather than the
  // member itself.
  const Members stored = m_members;
  rebuild(stored);
}

void LBSelectMemberLayer::refreshUI(const Members& members) {
  ++m_nRefreshes;
  // Before the content exists the list is only kept: initUIInfo builds it.
  if (m_pList == nullptr) {
    m_members = members;
    return;
  }
  rebuild(members);
}

// The counters are cleared before the rows are made, because initMode adds to m_nSelectNum for
// each member it ticks. Sorting also comes first, so that rows and m_members share one order.
void LBSelectMemberLayer::rebuild(const Members& members) {
  m_pList->removeAllItems();
  m_nSelectNum = 0;
  m_nTotalNum = 0;
  m_members = members;
  m_nTotalNum = m_members.size();
  sortMembers(m_members);
  // The loop passes references into m_members, since initMode writes the starting selection back
  // into the member.
  for (msg::rb_member_info& member : m_members) m_pList->pushBackCustomItem(initMode(member));
  // Made on the first rebuild and reused later; it takes its height from the commit button, which
  // must therefore exist already.
  if (m_pCountLab == nullptr) {
    m_pCountLab = label("", 36, "count_lab");
    m_pCountLab->setAnchorPoint(Vec2(0, 0.5f));
    m_pCountLab->setPosition(Vec2(120 * uiScale(), m_pCommitBtn->getPositionY()));
    m_pPanel->addChild(m_pCountLab);
  }
  showCount();
}

void LBSelectMemberLayer::showCount() {
  if (m_pCountLab != nullptr) m_pCountLab->setString(formatted(684, {m_nSelectNum, m_nTotalNum}));
}

// Makes one row and settles the member's starting selection: ticked for rank 2 and up, otherwise
// cleared, with the box greyed and locked and a red note beside it. Box and member.select() must
// agree, because the commit looks only at the member.
engine::ui::Layout* LBSelectMemberLayer::initMode(msg::rb_member_info& member) {
  const float s = uiScale();
  auto* row = engine::ui::Layout::create();
  row->setName("member_row");
  row->setContentSize(engine::Size(1120 * s, 76 * s));
  row->setClippingEnabled(true);
  const char* names[] = {"name_lab", "base_lab", "build_lab"};
  const std::string texts[] = {member.nickname(), std::to_string(member.base_lv()),
                               std::to_string(member.build_lv())};
  const float columns[] = {40, 480, 760};
  for (int i = 0; i < 3; ++i) {
    engine::ui::Text* text = label(texts[i], 36, names[i]);
    text->setAnchorPoint(Vec2(0, 0.5f));
    text->setPosition(Vec2(columns[i] * s, 38 * s));
    row->addChild(text);
  }
  auto* box = engine::ui::CheckBox::create(kBox, kBox, kCross, kBox, kCross, Plist::PLIST);
  box->setName("select_box");
  // The uid ties the box to its member, so CheckBoxChangeEvent needs no row index.
  setUserInt(box, member.uid());
  box->setPosition(Vec2(1070 * s, 38 * s));
  box->addEventListener([this](engine::Ref* sender, engine::ui::CheckBox::EventType type) {
    CheckBoxChangeEvent(sender, static_cast<int>(type));
  });
  row->addChild(box);
  // Only members above rank 1 may fight; the server's `select` is replaced.
  if (member.rank() > 1) {
    member.set_select(1);
    box->setSelected(true);
  } else {
    member.set_select(0);
    box->setSelected(false);
    box->setTouchEnabled(false);
    box->setBright(false);
    ShareFunction::addNodeGray(box);
    engine::ui::Text* low = label(CMsgTxt::getMsgTxt(1178), 30, "rank_lab");
    low->setTextColor(engine::Color4B(255, 0, 0, 255));
    low->setAnchorPoint(Vec2(1, 0.5f));
    low->setPosition(Vec2(1020 * s, 38 * s));
    row->addChild(low);
  }
  if (member.select() == 1) ++m_nSelectNum;
  return row;
}

void LBSelectMemberLayer::CheckBoxChangeEvent(engine::Ref* sender, int type) {
  auto* box = dynamic_cast<engine::ui::CheckBox*>(sender);
  if (box == nullptr) return;
  const int uid = userInt(box);
  for (msg::rb_member_info& member : m_members) {
    if (member.uid() != uid) continue;
    const int select = type == static_cast<int>(engine::ui::CheckBox::EventType::SELECTED) ? 1 : 0;
    // The count moves only when the stored value really changes, so a repeated event for the same
    // state cannot count a member twice.
    if (member.select() != select) m_nSelectNum += select == 1 ? 1 : -1;
    member.set_select(select);
    showCount();
    return;
  }
}

// Rounds the number chosen down to an allowed size. With sizes 5, 10, 15: 3 chosen gives prompt
// 331, 10 gives team 10 with text 689, 7 gives team 5 with text 690 and arguments 10, 5, 5, and 20
// gives team 15 with text 691.
LBSelectMemberLayer::TeamChoice LBSelectMemberLayer::chooseTeam(
    int chosen, const google::protobuf::RepeatedField<int>& sizes) {
  TeamChoice choice;
  if (sizes.empty()) return choice;
  if (chosen < sizes.Get(0)) {
    choice.prompt = 331;
    return choice;
  }
  for (int i = 0; i < sizes.size(); ++i) {
    const int size = sizes.Get(i);
    if (size == chosen) {
      choice.team = chosen;
      choice.text = 689;
      choice.args = {chosen, chosen};
      return choice;
    }
    if (size > chosen) {
      // Index i - 1 exists here: the first size is not above the number chosen, or the check
      // before the loop would have returned, so i is at least 1.
      choice.team = sizes.Get(i - 1);
      choice.text = 690;
      choice.args = {size, choice.team, choice.team};
      return choice;
    }
    // Reached only when even the largest size is below the number chosen.
    if (i == sizes.size() - 1) {
      choice.team = size;
      choice.text = 691;
      choice.args = {size, size, size};
    }
  }
  return choice;
}

void LBSelectMemberLayer::selectItemEvent(engine::Ref* sender, Touch type) {
  if (type != Touch::ENDED || !isShown()) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || node->getName() != "commit_btn" || m_bSending) return;
  const TeamChoice choice = chooseTeam(m_nSelectNum, IPublicData::m_rb_info_data.rb_people());
  if (choice.prompt != 0) {
    CPromptMsg::createMsg(choice.prompt);
    return;
  }
  // Team 0 without a prompt means that no sizes are known, so there is nothing to confirm.
  if (choice.team == 0) return;
  // Kept in a field because the request is built later, when the pop-up calls back.
  m_nTeamSize = choice.team;
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) return;
  tips->setDesc(formatted(choice.text, choice.args));
  // The callback holds a reference to this layer, so the pointer stays valid if the screen is
  // closed while the pop-up is open. isShown() then decides whether the confirmation still counts.
  auto self = engine::hold(this);
  tips->setCallFunc([this, self] {
    if (isShown()) commitGoBattle();
  });
}

void LBSelectMemberLayer::commitGoBattle() {
  // Checked again because a second confirmation could arrive after the first has already sent its
  // request.
  if (m_bSending) return;
  // The team is built aside: the copy and its rows stay as shown, so that
  // after an error every row still counts.
  auto request = baserequests::WithIdentity<msg::confirm_rb_member_list_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  request.set_num(m_nTeamSize);
  int kept = 0;
  for (const msg::rb_member_info& member : m_members) {
    // Members are in display order, so the cut at the team size leaves out the weakest of those
    // chosen: with 7 ticked and a team of 5, the last two ticked are not sent.
    if (member.select() != 1 || kept >= m_nTeamSize) continue;
    *request.add_rb_member_list() = member;
    ++kept;
  }
  m_bSending = true;
  baserequests::Send(152, request);
}

void LBSelectMemberLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 152) return;
  if (!isShown()) {
    engine::log("LBSelectMemberLayer: reply 152 after the screen left, ignored");
    return;
  }
  // Only the answer to the confirmation sent: another would close the
  // selection and ask for the battle again.
  if (!m_bSending) {
    engine::log("LBSelectMemberLayer: reply 152 with no confirmation waiting, ignored");
    return;
  }
  msg::confirm_rb_member_list_reply reply;
  // Any answer, even one that does not parse, ends the wait for it.
  m_bSending = false;
  // A reply that cannot be parsed or reports an error leaves the screen open with its ticks
  // unchanged, and the commit can be tried again.
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  if (!isShown()) return;
  auto request = baserequests::WithIdentity<msg::get_rb_info_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  baserequests::Send(140, request);
  closeSelf();
}
