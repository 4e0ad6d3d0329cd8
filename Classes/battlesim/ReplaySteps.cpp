/*
 * Copies a recorded step list into an entity's own list while filtering it, then serves that list
 * as a queue whose head is the next step. Filtering happens once, in copyChecked; the other
 * methods rely on it and look only at type and time.
 */
#include "battlesim/ReplaySteps.h"

#include <cmath>

#include "battlesim/CTileMap.h"
#include "battlesim/EntityAction.h"
#include "engine/core/Log.h"

namespace {

bool usable(const msg::entity_action& step, const CTileMap* map) {
  if (!std::isfinite(step.time()) || !std::isfinite(step.posx()) || !std::isfinite(step.posy()) ||
      !std::isfinite(step.target_posx()) || !std::isfinite(step.target_posy())) {
    return false;
  }
  return map == nullptr || map->isLicitTile(engine::Vec2(step.posx(), step.posy()));
}

}  // namespace

void ReplaySteps::copyChecked(const List& in, List& out, int entityId) {
  // Clearing out would also empty in when both are the same list, so the steps are copied first.
  if (&in == &out) {
    const List copy = in;  // an entity handed its own steps again
    copyChecked(copy, out, entityId);
    return;
  }
  out.Clear();
  const CTileMap* map = CTileMap::getTileMap();
  int bad = 0;
  int cut = 0;
  for (const msg::entity_action& step : in) {
    if (!usable(step, map)) {
      ++bad;
    } else if (out.size() >= kMaxSteps) {
      ++cut;
    } else {
      *out.Add() = step;
    }
  }
  if (bad > 0 || cut > 0) {
    engine::log("replay steps of entity %d: %d unusable, %d beyond %d left out", entityId, bad, cut,
                kMaxSteps);
  }
}

bool ReplaySteps::hasDeath(const List& list) {
  for (const msg::entity_action& step : list) {
    if (step.type() == ACTION_DEAD) return true;
  }
  return false;
}

void ReplaySteps::dropHead(List& list) {
  if (!list.empty()) list.DeleteSubrange(0, 1);
}

bool ReplaySteps::giveWay(List& list, float clock, int entityId) {
  // A lone head is kept however late it is. At clock 40, a second step of time 41 is due and the
  // head goes; with time 39 it stays.
  if (list.size() < 2 || !isDue(list.Get(1), clock)) return false;
  engine::log("replay step of type %d of entity %d given up", list.Get(0).type(), entityId);
  dropHead(list);
  return true;
}
