/*
 * Keeps a process-wide list of named callbacks and runs them, sorted, on request.
 */
#include "engine/core/EngineReset.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

struct Entry {
  std::string name;
  EngineReset::Hook hook;
  int order;
  long sequence;
};

std::vector<Entry>& entries() {
  // Allocated once and never deleted, so the list outlives static objects whose destructors may
  // still reach it at exit.
  static std::vector<Entry>* list = new std::vector<Entry>();
  return *list;
}

long g_sequence = 0;

}  // namespace

void EngineReset::registerHook(const std::string& name, Hook hook, int order) {
  for (Entry& e : entries()) {
    // The sequence number is left alone, so a replaced hook keeps its rank among equal orders even
    // though its order value may change.
    if (e.name == name) {
      e.hook = std::move(hook);
      e.order = order;
      return;
    }
  }
  entries().push_back(Entry{name, std::move(hook), order, g_sequence++});
}

void EngineReset::unregisterHook(const std::string& name) {
  auto& list = entries();
  list.erase(
      std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.name == name; }),
      list.end());
}

bool EngineReset::hasHook(const std::string& name) {
  for (const Entry& e : entries())
    if (e.name == name) return true;
  return false;
}

void EngineReset::runAll() {
  // Work on a copy: a hook may register or replace hooks.
  std::vector<Entry> ordered = entries();
  // Lower order runs first; with orders 100, 0, 100 the second entry leads and the other two
  // follow by sequence.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  for (Entry& e : ordered)
    if (e.hook) e.hook();
}

}  // namespace engine
