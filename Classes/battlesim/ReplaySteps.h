#pragma once
// The common handling of an entity's recorded replay steps (the list of
// msg::entity_action that a replay hands every entity, see EntityAction.h).
//
// A record comes from the server, so its numbers are not trusted: a step
// whose time or tiles are not finite numbers, or whose own tile lies off the
// current map, is left out when the list is taken over, and a list is cut to
// kMaxSteps steps (one log line says what was left out). A step is due once
// the replay clock (battle seconds left, counting down) has come down to its
// time: time >= clock.
//
// A step that cannot be carried out (a target id that is not registered, a
// kind of step the entity does not know) waits at the head of the list, as
// the target may be created later; it gives way, so that it never holds up
// the rest of the record for ever, once the step after it is due too.
//
// Main thread only.

#include <google/protobuf/repeated_field.h>

#include "messages/msg.pb.h"

class ReplaySteps {
 public:
  using List = google::protobuf::RepeatedPtrField<msg::entity_action>;

  // More steps than an entity can make in the longest battle.
  static constexpr int kMaxSteps = 10000;

  // Replaces `out` with the usable steps of `in`, in order, at most kMaxSteps;
  // logs one line naming the entity when steps were left out.
  static void copyChecked(const List& in, List& out, int entityId);
  static bool isDue(const msg::entity_action& step, float clock) { return step.time() >= clock; }
  // Whether a step of the list is a death.
  static bool hasDeath(const List& list);
  // Drops the head step (nothing on an empty list).
  static void dropHead(List& list);
  // The head cannot be carried out: dropped (with a log line) when the step
  // after it is due, else kept. Answers whether it was dropped.
  static bool giveWay(List& list, float clock, int entityId);
};
