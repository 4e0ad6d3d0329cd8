#pragma once
// The legion battle's attack-report list (kind TYPE_BATTLE_REPORT): one row
// per attack the player's legion made or suffered, newest first, under three
// tabs (every report, the own legion's attacks, the enemy's). The list is
// asked for once (143) when the content is built and kept; the tabs rebuild
// the rows from that copy. A row's play button asks for the attack's record
// (158) and plays it above this screen (LBPlaybackLayer).
//
// The report area, its tabs, the list and a row are built by static helpers
// from plain side data, so that other report screens (the all-player war's)
// draw the same rows from their own records. Main thread only.
#include <functional>
#include <string>

#include "legionbattle/LegionBattleBaseLayer.h"

namespace engine {
class Scale9Sprite;
namespace ui {
class ListView;
}  // namespace ui
}  // namespace engine

class LBBattleReportLayer : public LBPlaybackLayer {
 public:
  // The tabs; each one's widget name, title text and filter.
  enum REPROT_STATE { STATE_ALL = 0, STATE_MY = 1, STATE_ENEMY = 2 };

  // One side of an attack as a row shows it.
  struct ReportSide {
    std::string legion;    // the legion line (size 30)
    std::string nickname;  // the name line (size 36)
  };
  // What a row shows. `type` 1: the own side attacked (attacker on the
  // left); 0: the own side was attacked (defender on the left); any other
  // value reads as 1. With `play` the row has a "play_btn" holding `playId`
  // in its user data.
  struct ReportRow {
    int type = 1;
    ReportSide attacker;
    ReportSide defender;
    int star = 0;
    int percent = 0;
    int time = 0;  // seconds since 1970-01-01 UTC
    bool play = false;
    int playId = 0;
  };
  using TouchCallback = engine::ui::Widget::ccWidgetTouchCallback;

  static LBBattleReportLayer* createWithType(LEGIONBATTLE_TYPE type);
  static LBBattleReportLayer* create() { return createWithType(TYPE_BATTLE_REPORT); }

  bool initWithType(LEGIONBATTLE_TYPE type) override;
  void initUIInfo() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void switchState(REPROT_STATE state);
  void createReportList();
  void createListView();
  engine::ui::Layout* initMode(const msg::rb_attack_report_info& report);
  void sortReport();
  static bool compareReport(const msg::rb_attack_report_info& a,
                            const msg::rb_attack_report_info& b);
  // Orders `reports` newest first by exchanging neighbours: a pair with the
  // same time is exchanged each time it is compared, which fixes where
  // equal times end (all equal: reversed).
  static void sortReports(google::protobuf::RepeatedPtrField<msg::rb_attack_report_info>& reports);

  // ---- shared with the other report screens -------------------------------
  // The side data of a legion-battle report.
  static ReportRow rowOf(const msg::rb_attack_report_info& report);
  // A row of 1204 x 158 design units; `onPlay` is the play button's callback.
  static engine::ui::Layout* buildRow(const ReportRow& row, const TouchCallback& onPlay);
  // The report area (1244 x 630, hidden) with its tab-bar strips, added to
  // `panel` at its lower left.
  static engine::Scale9Sprite* buildReportArea(engine::Node* panel);
  // The tab of `state` ("all_btn", "my_btn", "enemy_btn") on the area's top
  // edge, selected or not.
  static engine::ui::Button* buildTab(engine::Node* area, REPROT_STATE state, bool selected,
                                      const TouchCallback& onTouch);
  static void setTabSelected(engine::ui::Button* tab, bool selected);
  // The state a touched tab stands for, by its name; false for a node that
  // is no tab.
  static bool tabState(const std::string& name, REPROT_STATE& state);
  // The three tabs of a report screen, built together, "all" selected.
  struct Tabs {
    engine::ui::Button* all = nullptr;
    engine::ui::Button* my = nullptr;
    engine::ui::Button* enemy = nullptr;
    bool built() const { return all != nullptr; }
    void build(engine::Node* area, const TouchCallback& onTouch);
    // A screen's unfold: shows `area` and builds the tabs on it, once (a
    // second build would stack them); false, doing nothing, when the area
    // is missing or the tabs stand already.
    bool openOnce(engine::Node* area, const TouchCallback& onTouch);
    void select(REPROT_STATE state) const;
  };
  // The list of rows (1224 x 590) inside the area.
  static engine::ui::ListView* buildList(engine::Node* area);
  // The empty-list label (text 728, named "empty_lab") centred on the area;
  // one only.
  static void showEmptyLabel(engine::Node* area);
  // The filter of a tab on a row's type: true when the row is shown.
  static bool tabShows(REPROT_STATE state, int type);
  static std::string getLogoName(int attacker, int stars);
  // The local time of day, "%H:%M".
  static std::string formatTime(int time);

  REPROT_STATE getState() const { return m_nState; }
  const msg::get_rb_attack_report_reply& getReports() const { return m_reports; }
  engine::ui::ListView* getList() const { return m_pList; }
  engine::Scale9Sprite* getReportArea() const { return m_pReportArea; }
  int getListBuilds() const { return m_nListBuilds; }

 protected:
  friend struct engine::Creator;
  LBBattleReportLayer() = default;

 private:
  engine::Scale9Sprite* m_pReportArea = nullptr;
  engine::ui::ListView* m_pList = nullptr;
  Tabs m_tabs;
  REPROT_STATE m_nState = STATE_ALL;
  msg::get_rb_attack_report_reply m_reports;
  int m_nListBuilds = 0;
};
