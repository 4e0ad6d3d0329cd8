#pragma once
// The arena record list: one row per kept arena report
// (IPublicData::m_arena_report_list, newest first) with the outcome, the
// opponent, the change of position, how long ago it was and a playback
// button, from "ui/JJCBattleRecordLayer_1.ExportJson".
//
// Building it asks for the records (85); the global receiver calls
// refershUI when they arrive. Playback leaves for the report's replay: each
// row keeps its own copy of its report, so a report pushed (87) or a reply 85
// that reorders the kept list meanwhile cannot start another battle's
// replay. It swallows every touch; "close_btn" or a touch ending outside the
// panel closes it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "widgets/PopupPanel.h"
#include "messages/msg.pb.h"

namespace engine {
namespace ui {
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

class JJCBattleRecordLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "JJCBattleRecordLayer";

  // The list, named, with its request for the records sent; the caller adds
  // it to the running scene (the arena screen at z-order 1019). Null without
  // its layout.
  static JJCBattleRecordLayer* create();
  // The running scene's child named "JJCBattleRecordLayer", or null.
  static JJCBattleRecordLayer* getJJCBattleRecordLayer();

  ~JJCBattleRecordLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // Rebuilds every row from IPublicData::m_arena_report_list and scrolls to
  // the top.
  void refershUI();
  // One row: the report `index` of the kept list, copied into the row.
  engine::ui::Layout* initMode(const msg::arena_report& report, int index);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // How long ago `time` (seconds since 1970) was, by the wall clock: days and
  // hours, else hours and minutes, else minutes, with the closing word (texts
  // 701 to 704); under a minute, or in the future, one minute. Shared with
  // every list that shows the age of an entry.
  static std::string getFormatTime(int64_t time);
  static std::string getFormatTime(int64_t time, int64_t now);
  // The outcome and position-change icons of a report.
  static const char* resultIcon(int result, int type);
  static const char* changeIcon(int result, int type);

  // The row chosen: an index into IPublicData::m_arena_report_list (-1 for
  // none).
  void setSelectedIndex(int index) { m_nSelectedIndex = index; }
  int getSelectedIndex() const { return m_nSelectedIndex; }

  // Into the replay of the chosen report: this list, the arena screen, the
  // battle-mode menu and the home base remove themselves (as actions, at the
  // next frame), and the arena replay of the report is added to the running
  // scene. It plays the copy the playback press took; without one it reads
  // the kept list at the chosen index, and a chosen index outside the list
  // gets one log line and nothing opens or goes.
  void updateGoBattle(float dt);

  engine::ui::ListView* getRecordList() const { return m_pRecordList; }
  engine::ui::Widget* getPanel() const { return m_pPanel; }

 protected:
  friend struct engine::Creator;
  JJCBattleRecordLayer() = default;

 private:
  engine::ui::Widget* m_pPanel = nullptr;
  engine::ui::ListView* m_pRecordList = nullptr;  // "ListView_3"
  PopupPanel m_fit;  // the visible size and the panel's scales
  int m_nSelectedIndex = -1;
  // The report of each row as it was built, by row index.
  std::vector<msg::arena_report> m_rowReports;
  // The report the playback press chose, played by updateGoBattle.
  std::unique_ptr<msg::arena_report> m_pChosen;
  bool m_bLeaving = false;  // playback scheduled or the list closing
};
