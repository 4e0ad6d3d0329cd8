#pragma once
// The legion log (legion screen of type 4, "legiondailyrecord"). Opening
// asks for the log (76) and shows an empty list: a log kept from an earlier
// reply is not shown. The home base stores each successful reply and calls
// refreshUI, which rebuilds the list in the reply's order: one row per
// entry, its non-empty lines 50 apart (the row is 50 x lines + 20 high,
// unscaled), a separator and the entry's age (the arena records' age text)
// at the bottom right. Main thread only.
#include <string>

#include "legion/LegionBaseLayer.h"
#include "messages/msg.pb.h"

class LegionDailyRecordLayer : public LegionBaseLayer {
 public:
  // The screen, already in the running scene; null when the frame cannot
  // initialise.
  static LegionDailyRecordLayer* createWithType(LEGION_TYPE type);

  void initUseData() override;
  void refreshUI() override;
  engine::ui::Widget* initMode(const msg::get_legion_log_reply_legion_log& entry);
  // How long ago `time` (seconds since 1970) was, by the wall clock.
  static std::string getFormatTime(int64_t time);

  engine::ui::ListView* getLogList() const { return m_pListView; }

 protected:
  friend struct engine::Creator;
  LegionDailyRecordLayer() = default;
};
