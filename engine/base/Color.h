/*
 * Plain value types for colours, with conversions between them that must be written out because
 * the single-argument constructors are explicit. Components are stored as given; the float
 * constructor does not clamp to 0..1.
 */
#pragma once
// Colours: 8-bit RGB, 8-bit RGBA and float RGBA (0..1).

#include <cstdint>

namespace engine {

// Declared ahead because Color3B's constructors refer to both types before they are defined.
struct Color4B;
struct Color4F;

struct Color3B {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;

  constexpr Color3B() = default;
  constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
  // Color3B has no alpha field, so converting to it loses the alpha; explicit keeps that from
  // happening silently.
  explicit Color3B(const Color4B& c);
  explicit Color3B(const Color4F& c);
  constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

  // Only declared here, as a class is still incomplete inside its own body and cannot hold a
  // constant of its own type by value there.
  static const Color3B WHITE;
  static const Color3B BLACK;
  static const Color3B RED;
  static const Color3B GREEN;
  static const Color3B BLUE;
  static const Color3B YELLOW;
  static const Color3B MAGENTA;
  static const Color3B ORANGE;
  // The engine's standard grey (166, 166, 166).
  static const Color3B GRAY;
};

struct Color4B {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  // The default has alpha 0 as well, so it differs from an opaque black (0, 0, 0, 255).
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
  constexpr Color4B(const Color3B& c, uint8_t aa) : r(c.r), g(c.g), b(c.b), a(aa) {}
  explicit Color4B(const Color4F& c);
  constexpr bool operator==(const Color4B& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
  constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

  static const Color4B WHITE;
  static const Color4B BLACK;
  static const Color4B RED;
  static const Color4B GREEN;
  static const Color4B BLUE;
  static const Color4B YELLOW;
  static const Color4B GRAY;
};

struct Color4F {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;

  constexpr Color4F() = default;
  constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
  // Without a second argument the alpha is 1, unlike Color4B's constructor from Color3B, which
  // requires one.
  explicit Color4F(const Color3B& c, float aa = 1.0f);
  explicit Color4F(const Color4B& c);
  // Exact float comparison: values that differ by a rounding error are unequal, and a colour with
  // a NaN component is not equal even to itself.
  constexpr bool operator==(const Color4F& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
  constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }

  static const Color4F WHITE;
  static const Color4F BLACK;
  static const Color4F RED;
  static const Color4F GREEN;
  static const Color4F BLUE;
  static const Color4F YELLOW;
  static const Color4F GRAY;
};

}  // namespace engine
