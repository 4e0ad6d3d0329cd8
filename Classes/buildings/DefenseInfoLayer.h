#pragma once
// The panel of the wall (30000) and the defence buildings (30001 to 30010):
// value lines from the building's table row on the information page, and
// the comparison with the next level on the upgrade page. 30009 and 30010
// show their ground and air values as seconds ("%.1fs", the table holding
// hundredths). With several walls selected the upgrade covers them all; the
// lines show the wall the panel opened on. No tag. Main thread only.
#include <string>

#include "buildings/BaseInfoLayer.h"

class DefenseInfoLayer : public BaseInfoLayer {
 public:
  static DefenseInfoLayer* createWithType(int entityId, int view);

  void createMSGLayer() override;
  void createLevelUpLayer() override;
  // One value line; `change` is next minus current (0: none).
  engine::Label* createList(const engine::Vec2& pos, const std::string& title,
                            const std::string& value, int change);
  // The same with a free third text (none when empty).
  engine::Label* createList(const engine::Vec2& pos, const std::string& title,
                            const std::string& value, const std::string& extra);

  // "%.1fs" of a table value in hundredths of a second; "+ %.1fs" / "- %.1fs"
  // of a change (empty for none).
  static std::string seconds(int hundredths);
  static std::string secondsChange(int hundredths);

 protected:
  friend struct engine::Creator;
  DefenseInfoLayer() = default;
};
