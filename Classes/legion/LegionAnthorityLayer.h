#pragma once
// The rank authority table, read-only: eleven rows, one per column of the
// legion authority table, each a caption and the column's value for the
// ranks 3, 2, 1 and 0 from left to right ("Famounts" "0" reads text 539, a
// flag "1" reads text 538 in orange, any other flag nothing; a rank the
// table lacks leaves its column empty). Built once when it opens, above
// the settings. Main thread only.
#include <string>

#include "legion/LegionBaseLayer.h"

namespace engine {
class Label;
}  // namespace engine

class LegionAnthorityLayer : public LegionBaseLayer {
 public:
  static LegionAnthorityLayer* createWithType(LEGION_TYPE type);

  void initUseData() override;
  engine::ui::Widget* initMode(int caption, const std::string& column);
  static void initLabel(const std::string& column, const std::string& value, engine::Label* label);

  engine::ui::ListView* getListView() const { return m_pListView; }

 protected:
  friend struct engine::Creator;
  LegionAnthorityLayer() = default;
};
