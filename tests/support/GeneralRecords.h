#pragma once
// Records of generals as the server sends them (general_info with its four
// skill slots), for the general screens' tests and benchmarks.
#include <string>

#include "messages/msg.pb.h"

namespace testsupport {

inline msg::general_skill_info Slot(int slot, int id, int level, int openType = 0) {
  msg::general_skill_info s;
  s.set_slot(slot);
  s.set_id(id);
  s.set_level(level);
  s.set_open_type(openType);
  return s;
}

inline msg::general_info General(int id, int level, int stat = 100) {
  msg::general_info g;
  g.set_id(id);
  g.set_gid(id % 8 + 1);
  g.set_type(1);
  g.set_star(0);
  g.set_name("General " + std::to_string(id));
  g.set_atk(100 + id);
  g.set_def(50 + id);
  g.set_speed(10 + id);
  g.set_level(level);
  g.set_exp(1);
  g.set_stat(stat);
  g.set_desc("Born in the hills.");
  g.set_wash_diamond(30);
  *g.add_skills() = Slot(0, 1, 1);
  *g.add_skills() = Slot(1, 2, 2);
  *g.add_skills() = Slot(2, 0, 0);
  *g.add_skills() = Slot(3, 0, 0, 2);
  return g;
}

}  // namespace testsupport
