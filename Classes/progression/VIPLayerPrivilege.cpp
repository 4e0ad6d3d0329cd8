// The VIP screen's privilege view: one page per VIP level, each a column of
// lines naming the level's privileges with the table's figures in red.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data/CMsgTxt.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "progression/VIPLayer.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace {

constexpr char kFont[] = "Microsoft YaHei";
const engine::Color3B kRed(255, 0, 0);

// One line of a page: a fixed-text line (field null, middle text shown or
// formatted with the value) or a line of a table field.
struct Line {
  // Kinds that read a field: 1 prints its number, 2 puts the number into the middle text, 3 has no
  // middle part, 4 expands a list through listText. In a fixed-text line, 2 formats the value and
  // any other kind shows the middle text as it stands.
  int kind;
  int first;
  int middle;
  // Decides in buildPage which createVipDesLab overload draws the line. Only the overload that
  // takes a field treats a `last` below 1 as no closing text, so a line without one needs a field.
  const char* field;
  int last;
};

constexpr char kSpeed[] = "Fbattle_speed_mul";
constexpr char kBoss[] = "Fboss_battle_buy_times";
constexpr char kWorker[] = "Fworker";
constexpr char kFire[] = "Fconcentrated_fire_times";
constexpr char kPvp[] = "Fpvp_addition";
constexpr char kSearch[] = "Fgeneral_search_add";
constexpr char kCard[] = "Facc_card_add";
constexpr char kBook[] = "Fgeneral_expbook_add";

// The lines after the first four, by level.
std::vector<Line> levelLines(int level) {
  // Card and book share first text 860; only the field tells them apart when listText picks the
  // wording.
  const Line boss{1, 855, 0, kBoss, 871}, speed{2, 872, 874, kSpeed, 873},
      worker{1, 881, 0, kWorker, 856}, fire{1, 857, 0, kFire, 871}, pvp{1, 858, 0, kPvp, 882},
      search{4, 861, 0, kSearch, 0}, card{4, 860, 0, kCard, 0}, book{4, 860, 0, kBook, 0};
  switch (level) {
    case 1: return {{1, 872, 876, nullptr, 873}, speed, boss};
    case 2: return {{1, 872, 877, nullptr, 873}, worker, boss};
    case 3: return {{1, 872, 878, nullptr, 873}, {1, 872, 879, nullptr, 873}, speed, boss};
    case 4: return {{1, 872, 880, nullptr, 873}, fire};
    // The kind 3 line shows text 859 alone. Its field is never read from the table, but it must
    // not be null, or the fixed-text overload would also look up texts for middle 0 and last 0.
    case 5: return {pvp, boss, {3, 859, 0, kPvp, 0}};
    case 6: return {worker, speed, fire};
    case 8: return {pvp, boss};
    case 9: return {worker, fire};
    case 10: return {boss};
    case 11: return {boss, search, card};
    case 13: return {boss, search, book};
    case 14: return {search};
    case 15: return {search, card, book};
    // Levels without a case, such as 7 and 12, add nothing, so their pages end after the lines
    // buildPage writes itself.
    default: return {};
  }
}

// "a,b;c,d": each entry's piece and a blank.
std::string listText(const std::string& field, const std::string& value) {
  // For the search field "2,5;3,10" gives text 864 formatted with 5, then text 865 formatted with
  // 10, each followed by a blank. For another field the entry "2,5" gives text 942 and then the
  // amount text formatted with 5.
  std::vector<std::string> entries;
  ShareFunction::splitString(value.c_str(), ";", entries);
  std::string out;
  for (const std::string& entry : entries) {
    // An empty entry would otherwise parse as type 0 with amount 0 and print a piece of its own.
    if (entry.empty()) continue;
    char* rest = nullptr;
    // strtol stops at the first character that is no digit, so `rest` points at the comma when
    // there is one. "7" without a comma gives type 7 and amount 0; text that is no number gives
    // type 0.
    const long a = std::strtol(entry.c_str(), &rest, 10);
    long b = 0;
    if (rest != nullptr && *rest == ',') b = std::strtol(rest + 1, nullptr, 10);
    const int type = saturate::toInt(a), amount = saturate::toInt(b);
    if (field == kSearch) {
      out += ShareFunction::formatInt(CMsgTxt::getMsgTxt(saturate::add(862, type)), amount);
    } else {
      out += CMsgTxt::getMsgTxt(saturate::add(940, type));
      out += ShareFunction::formatInt(CMsgTxt::getMsgTxt(field == kCard ? 884 : 885), amount);
    }
    out += " ";
  }
  return out;
}

engine::Label* lineLabel(const std::string& text, const engine::Vec2& anchor) {
  engine::Label* l = engine::Label::createWithSystemFont(text, kFont, 36 * uiScale());
  l->setAnchorPoint(anchor);
  return l;
}

}  // namespace

// `position` is both input and output: its y moves down to this line while its x stays at the left
// margin, so the caller can pass the same variable on for the next line.
void VIPLayer::createVipDesLab(int kind, int value, int firstText, int middleText, int lastText,
                               int gap, const engine::Vec2& anchor, engine::Vec2& position,
                               engine::Node* page) {
  if (page == nullptr) return;
  engine::Label* first = lineLabel(CMsgTxt::getMsgTxt(firstText), anchor);
  // A gap of 0 keeps the line at the given position, as the top line of a page needs. Otherwise
  // the first label's height is added to the gap: y 500 with gap 10 and height 40 becomes 450.
  if (gap != 0) position.y -= gap + first->getContentSize().height;
  first->setPosition(position);
  page->addChild(first);
  const std::string text = kind == 2 ? ShareFunction::formatInt(CMsgTxt::getMsgTxt(middleText), value)
                                     : CMsgTxt::getMsgTxt(middleText);
  engine::Label* middle = lineLabel(text, anchor);
  middle->setColor(kRed);
  // Each part starts one label width after the part before it. With a shared anchor whose x is 0
  // the three labels join edge to edge.
  middle->setPosition(engine::Vec2(position.x + first->getContentSize().width, position.y));
  page->addChild(middle);
  engine::Label* last = lineLabel(CMsgTxt::getMsgTxt(lastText), anchor);
  last->setPosition(engine::Vec2(middle->getPosition().x + middle->getContentSize().width, position.y));
  page->addChild(last);
}

// The seventh argument, a string here and a vector in the other overload, selects between the two.
// This one reads its figure from the table row of `level`, and it may leave out the middle or the
// last label.
void VIPLayer::createVipDesLab(int kind, int level, int firstText, int middleText, int lastText,
                               int gap, const std::string& field, const engine::Vec2& anchor,
                               engine::Vec2& position, engine::Node* page) {
  if (page == nullptr) return;
  CVipInfoData* table = CVipInfoData::getVipInfoData();
  engine::Label* first = lineLabel(CMsgTxt::getMsgTxt(firstText), anchor);
  if (gap != 0) position.y -= gap + first->getContentSize().height;
  first->setPosition(position);
  page->addChild(first);
  // Runs along the line as labels are added, so the last label follows directly on the first when
  // kind 3 has no middle.
  float x = position.x + first->getContentSize().width;
  if (kind != 3) {
    // Without a table the figure is 0 and the line is still drawn, which keeps the spacing of the
    // lines below it.
    const int value = table != nullptr ? table->getValueByKey(level, field) : 0;
    std::string text;
    if (kind == 1)
      text = std::to_string(value);
    else if (kind == 2)
      text = ShareFunction::formatInt(CMsgTxt::getMsgTxt(middleText), value);
    else if (kind == 4)
      text = listText(field, table != nullptr ? table->getValueByKey2(level, field) : std::string());
    engine::Label* middle = lineLabel(text, anchor);
    middle->setColor(kRed);
    middle->setPosition(engine::Vec2(x, position.y));
    page->addChild(middle);
    x += middle->getContentSize().width;
  }
  if (lastText >= 1) {
    engine::Label* last = lineLabel(CMsgTxt::getMsgTxt(lastText), anchor);
    last->setPosition(engine::Vec2(x, position.y));
    page->addChild(last);
  }
}

// The frame's child list is the only record of the view, so null also means that it has not been
// built yet.
engine::ui::ScrollView* VIPLayer::pageView() const {
  return m_pFrame != nullptr ? dynamic_cast<engine::ui::ScrollView*>(m_pFrame->getChildByName("vip_info"))
                             : nullptr;
}

// Builds the pages and arrows on the first call; later calls show the same view again and only set
// its scroll position and arrows. The recharge list is hidden, not removed, and createShopItem
// does the reverse with this view.
void VIPLayer::createVipInfo() {
  if (m_pFrame == nullptr) return;
  if (engine::Node* list = m_pFrame->getChildByName("shop_item_list")) list->setVisible(false);
  engine::ui::ScrollView* view = pageView();
  if (view != nullptr) {
    view->setVisible(true);
  } else {
    UIConfig* ui = UIConfig::getUIConfig();
    if (ui == nullptr) return;
    engine::Vec2 anchor, offset;
    engine::Size size;
    // Leaving here adds nothing to the frame, so the next call tries the whole build again.
    if (!ui->getUIInfo("vip", RESOLUTION, "vip_listview", anchor, offset, size)) return;
    const int n = CVipInfoData::getMaxLv();
    view = engine::ui::ScrollView::create();
    view->setContentSize(size);
    view->setAnchorPoint(anchor);
    view->setPosition(engine::Vec2(DEFAULT_RESOLUTION.width / 2, offset.y));
    view->setBounceEnabled(true);
    // The screen's own swipe paging moves the pages.
    view->setTouchEnabled(false);
    view->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
    // One page width per level: 15 levels at width 600 make 9000. The lower bound of 1 keeps the
    // container a page wide when the table has no levels.
    view->setInnerContainerSize(engine::Size(size.width * std::max(n, 1), size.height));
    view->setName("vip_info");
    m_pFrame->addChild(view);
    m_nPageCount = n;
    // A VIP level above the table's highest opens the last page. Level 0 gives 0 here, which the
    // end of this method turns into page 1.
    m_nCurPage = std::min(IPublicData::m_nVipLv, n);
    m_pageSize = size;

    engine::Vec2 titleAnchor, titleOffset, lvAnchor, lvOffset, descAnchor, descOffset, itemAnchor,
        itemOffset;
    engine::Size lvSize, descSize, itemSize;
    engine::Rect itemRect;
    // "vip_info_item" is read twice on purpose: once for the panel's size and once for the
    // rectangle that createWithSpriteFrameName takes for the stretched picture.
    if (!ui->getUIInfo("vip", RESOLUTION, "vip_info_title_sp", titleAnchor, titleOffset) ||
        !ui->getUIInfo("vip", RESOLUTION, "vip_info_lv_sp", lvAnchor, lvOffset, lvSize) ||
        !ui->getUIInfo("vip", RESOLUTION, "vip_info_desc_lab", descAnchor, descOffset, descSize) ||
        !ui->getUIInfo("vip", RESOLUTION, "vip_info_item", itemAnchor, itemOffset, itemSize) ||
        !ui->getUIInfo("vip", RESOLUTION, "vip_info_item", itemAnchor, itemOffset, itemRect))
      return;
    // Pages are spaced by whole units: a width of 640.5 gives a step of 640, so the first two
    // centres lie at 320.25 and 960.25.
    const int t = saturate::truncToInt(size.width);
    for (int i = 1; i <= n; ++i) {
      engine::Scale9Sprite* panel = engine::Scale9Sprite::createWithSpriteFrameName("vip_xx_bg.png", itemRect);
      // A plain panel stands in for a missing picture, so the page's title and lines still have a
      // parent.
      if (panel == nullptr) panel = engine::Scale9Sprite::create();
      panel->setContentSize(itemSize);
      panel->setTag(i);
      panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      panel->setPosition(engine::Vec2(size.width / 2 + static_cast<float>(t) * (i - 1), size.height / 2));
      view->addChild(panel);
      const engine::Size p = panel->getContentSize();
      engine::Sprite* title = frameSprite("vip_bt_tb.png");
      title->setAnchorPoint(titleAnchor);
      title->setPosition(engine::Vec2(titleOffset.x, p.height - titleOffset.y));
      title->setScale(0.5f);
      panel->addChild(title);
      // Level 7 gives the single digit 7, level 12 gives 1 and 2. The `% 10` on the tens keeps
      // each value within 0 to 9, which the digit picture's name relies on.
      std::vector<int> digits = i < 10 ? std::vector<int>{i} : std::vector<int>{i / 10 % 10, i % 10};
      engine::Vec2 at(lvOffset.x, p.height - lvOffset.y);
      for (int d : digits) {
        engine::Sprite* digit = frameSprite(ShareFunction::formatInt("tytb_vip_lv_%d.png", d));
        digit->setAnchorPoint(lvAnchor);
        digit->setScale(0.7f);
        digit->setPosition(at);
        panel->addChild(digit);
        at.x += lvSize.width;
      }
      // The loop has already stepped past the last digit, so this leaves one digit's width blank
      // before the word. With offset 100 and width 20, level 12 has digits at 100 and 120 and the
      // word at 160.
      at.x += lvSize.width;
      engine::Sprite* word = frameSprite("vip_tq_wz.png");
      word->setAnchorPoint(lvAnchor);
      word->setPosition(at);
      panel->addChild(word);
      buildPage(i, panel, descAnchor, engine::Vec2(p.width / 2 - descOffset.x, p.height - descOffset.y),
                saturate::truncToInt(descSize.height));
    }
    engine::Vec2 arrowAnchor, arrowOffset;
    if (!ui->getUIInfo("vip", RESOLUTION, "direction_btn", arrowAnchor, arrowOffset)) return;
    const engine::Vec2 v = view->getPosition();
    // The arrows belong to the frame, not to the view, so they stay in place while the pages
    // scroll. One picture serves both, mirrored for the left.
    for (bool left : {true, false}) {
      const char* picture = "zdlx_pve_right_tb.png";
      engine::ui::Button* arrow =
          engine::ui::Button::create(picture, picture, picture, engine::ui::Widget::TextureResType::PLIST);
      arrow->setName(left ? "left_btn" : "right_btn");
      arrow->setFlippedX(left);
      arrow->setAnchorPoint(engine::Vec2(left ? 1.f : 0.f, 0.5f));
      // Each arrow's inner edge lies the offset away from the view's side: for a view centred at
      // 320 with width 600 and offset 10, at 10 and 630.
      arrow->setPosition(engine::Vec2(left ? v.x - size.width / 2 - arrowOffset.x
                                           : v.x + size.width / 2 + arrowOffset.x,
                                      v.y + size.height / 2));
      arrow->setPressedActionEnabled(true);
      arrow->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        selectEvent(sender, type);
      });
      m_pFrame->addChild(arrow);
    }
  }
  // Reached with 0 by a player without VIP or when the table has no levels; page 1 is then chosen.
  // A page that is already set is kept when the view is shown again.
  if (m_nCurPage == 0) m_nCurPage = std::min(std::max(IPublicData::m_nVipLv, 1), std::max(m_nPageCount, 1));
  view->jumpToPercentHorizontal(static_cast<float>(pagePercent(m_nCurPage)));
  updateVipInfoDirectionTip();
}

// `at` is the one cursor for the whole page: each createVipDesLab call lowers it, so the order of
// the calls is the order of the lines.
void VIPLayer::buildPage(int level, engine::Node* page, const engine::Vec2& anchor,
                         const engine::Vec2& start, int gap) {
  engine::Vec2 at = start;
  // From level 2 on the page opens with a line formatted with the level below, for example 4 on
  // page 5. It takes the top position with gap 0, so the next line uses gap 0 only on level 1.
  if (level >= 2) createVipDesLab(2, level - 1, 870, 875, 853, 0, anchor, at, page);
  createVipDesLab(1, level, 850, 0, 871, level == 1 ? 0 : gap, "Farena_buy_times", anchor, at, page);
  createVipDesLab(1, level, 851, 0, 871, gap, "Fstamina_buy_times", anchor, at, page);
  createVipDesLab(1, level, 852, 0, 871, gap, "Fsweep_free_times", anchor, at, page);
  for (const Line& line : levelLines(level)) {
    if (line.field == nullptr)
      createVipDesLab(line.kind, 0, line.first, line.middle, line.last, gap, anchor, at, page);
    else
      createVipDesLab(line.kind, level, line.first, line.middle, line.last, gap, line.field, anchor, at, page);
  }
}
