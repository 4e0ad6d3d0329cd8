// Numbers that reach the battle map from scripts and the server (tiles,
// radii, patrol ranges, map points, path ends) must never crash, overflow or
// run without bound, whatever their value: not-a-number, infinities, huge
// magnitudes, negatives, fractions.
//
// Input: a small map (size from the first bytes), then a stream of calls, each
// an opcode byte followed by the floats and ints it needs.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>

#include "battlesim/CBattleRandom.h"
#include "battlesim/TileGrid.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  bool empty() const { return size == 0; }
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  float number() {
    float v = 0;
    if (size >= sizeof v) {
      std::memcpy(&v, data, sizeof v);
      data += sizeof v;
      size -= sizeof v;
    }
    return v;
  }
  int integer() {
    float v = number();
    return v > -1e6f && v < 1e6f ? static_cast<int>(v) : 0;
  }
  engine::Vec2 point() {
    float x = number();
    return engine::Vec2(x, number());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int width = 1 + in.byte() % 24;
  const int height = 1 + in.byte() % 24;
  auto grid = TileGrid::create(width, height, 64, 32, in.byte() % 2 == 0, {});
  if (grid == nullptr) return 0;
  CBattleRandom::seed(in.byte());
  std::deque<engine::Vec2> path;
  for (int calls = 0; calls < 64 && !in.empty(); ++calls) {
    switch (in.byte() % 10) {
      case 0:
        grid->setBlock(in.point());
        break;
      case 1:
        grid->setEnabledId(in.point(), TileGrid::TILE_DISABLED);
        break;
      case 2:
        grid->disableAround(in.point());
        break;
      case 3: {
        engine::Vec2 tile = in.point();
        grid->getBirthPoint(tile, static_cast<int>(in.byte()) - 8);
        break;
      }
      case 4: {
        engine::Vec2 centre = in.point();
        grid->getPatrolPoint(centre, in.point(), in.byte() % 2 == 0);
        break;
      }
      case 5: {
        engine::Vec2 tile = in.point();
        grid->isFree(tile, in.integer());
        break;
      }
      case 6: {
        engine::Vec2 from = in.point();
        grid->FindPathByMap(from, in.point(), path, in.byte() % 2 == 0, true);
        break;
      }
      case 7: {
        engine::Vec2 from = in.point();
        grid->FindDirectPath(from, in.point(), path);
        break;
      }
      case 8:
        grid->getOrderByPoint(in.point());
        break;
      default:
        grid->isOccupy(in.point(), nullptr);
        break;
    }
    if (path.size() > 4096) path.clear();
  }
  return 0;
}
