// Arbitrary bytes as each XML configuration that is not a table dump: the
// animation, skill, sound, entity (unit), weapon and dialogue configurations,
// each loaded and then asked for a few records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "data/CAnimationConfig.h"
#include "data/CSkillConfig.h"
#include "data/CSoundConfig.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "data/TalkConfig.h"

namespace {

template <typename Table, typename Loader>
void Load(Loader load) {
  auto* table = new Table();
  load(*table);
  table->release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static fuzzsupport::Folder writable("fuzz-xml-tables");
  fuzzsupport::Quiet();
  fuzzsupport::UseResources(writable);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Load<CAnimationConfig>([&](CAnimationConfig& t) {
    if (t.loadText(text, "animation.xml")) (void)t.isStay(1);
  });
  Load<CSkillConfig>([&](CSkillConfig& t) { t.loadText(text, "skill.xml"); });
  Load<CSoundConfig>([&](CSoundConfig& t) { t.loadText(text); });
  Load<CUnitConfig>([&](CUnitConfig& t) {
    std::vector<int> props;
    if (t.loadText(text, "entity.xml")) (void)t.GetUnitProp(1, props);
  });
  Load<CWeaponConfig>([&](CWeaponConfig& t) {
    engine::Vec2 offset;
    if (t.loadText(text, "weapon.xml")) (void)t.getWeaponPos(1, 0, offset);
  });
  Load<TalkConfig>([&](TalkConfig& t) {
    std::vector<TalkConfig::TALK_INFO> talk;
    if (t.loadText(text, "talk.xml")) (void)t.getTalkInfo(1, talk);
  });
  return 0;
}
