#pragma once
// Saturating int arithmetic: the one place for it.
//
// Amounts from tables, the server and scripts can be anything, and a signed
// int that overflows is undefined behaviour, so every sum, product or
// float-to-int cut that such an amount reaches goes through here. A result
// beyond the int range becomes the nearest end of the range; a float that is
// not a number becomes 0. Pure functions, any thread.

#include <climits>
#include <cmath>

namespace saturate {

// A wide value narrowed to int, the range saturating.
constexpr int toInt(long long value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// The fraction cut off toward zero; beyond the int range the nearest end;
// not-a-number gives 0.
inline int truncToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

// a + b and a * b, saturating (an int times an int always fits 64 bits).
constexpr int add(int a, long long b) {
  // b beyond ±2^62 would overflow the wide sum itself; it saturates first.
  if (b > static_cast<long long>(INT_MAX) * 2) return INT_MAX;
  if (b < static_cast<long long>(INT_MIN) * 2) return INT_MIN;
  return toInt(static_cast<long long>(a) + b);
}
constexpr int mul(int a, int b) { return toInt(static_cast<long long>(a) * b); }

}  // namespace saturate
