#pragma once
// Source and destination blend factors, with the standard graphics-library
// numeric values (the engine draws nothing, but sprites and particles keep and
// report the factors the game sets).

#include <cstdint>

namespace engine {

namespace blend {
constexpr uint32_t ZERO = 0;
constexpr uint32_t ONE = 1;
constexpr uint32_t SRC_COLOR = 0x0300;
constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr uint32_t DST_ALPHA = 0x0304;
constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
constexpr uint32_t DST_COLOR = 0x0306;
constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

struct BlendFunc {
  uint32_t src = blend::ONE;
  uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;

  constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

  // {ONE, ONE_MINUS_SRC_ALPHA}
  static const BlendFunc DEFAULT;
  static const BlendFunc ALPHA_PREMULTIPLIED;
  // {SRC_ALPHA, ONE_MINUS_SRC_ALPHA}
  static const BlendFunc ALPHA_NON_PREMULTIPLIED;
  // {SRC_ALPHA, ONE}
  static const BlendFunc ADDITIVE;
  // {ONE, ZERO}
  static const BlendFunc DISABLE;
};

}  // namespace engine

// The graphics-library names for the same factors, for code written against them.
#ifndef GL_ZERO
constexpr uint32_t GL_ZERO = engine::blend::ZERO;
constexpr uint32_t GL_ONE = engine::blend::ONE;
constexpr uint32_t GL_SRC_COLOR = engine::blend::SRC_COLOR;
constexpr uint32_t GL_ONE_MINUS_SRC_COLOR = engine::blend::ONE_MINUS_SRC_COLOR;
constexpr uint32_t GL_SRC_ALPHA = engine::blend::SRC_ALPHA;
constexpr uint32_t GL_ONE_MINUS_SRC_ALPHA = engine::blend::ONE_MINUS_SRC_ALPHA;
constexpr uint32_t GL_DST_ALPHA = engine::blend::DST_ALPHA;
constexpr uint32_t GL_ONE_MINUS_DST_ALPHA = engine::blend::ONE_MINUS_DST_ALPHA;
constexpr uint32_t GL_DST_COLOR = engine::blend::DST_COLOR;
constexpr uint32_t GL_ONE_MINUS_DST_COLOR = engine::blend::ONE_MINUS_DST_COLOR;
#endif
