#pragma once
// The notice bar: a thin bar across the upper part of the screen in which
// server notices (chat type 4) and players' bugle messages (type 3) scroll
// from right to left, one at a time, notices first, four characters a
// second. It exists only while it has something to show: the home base
// creates it for a push that finds none (tag 1011 in the running scene),
// queues every further push of those kinds on it, and the bar removes
// itself once both queues are empty.
//
// Each queue keeps at most kQueueMax messages, as the player model's chat
// lists do: a message queued on a full queue drops the oldest one waiting
// (never the one scrolling), with one log line.
//
// Its picture "lb_gg_bg.png" comes from the sheet "ui/notice@<class>.plist";
// without it the bar scrolls over an empty area of its design size.
//
// Node tree: the layer (tag and z-order 1011) holds the clipper
// "notice_clipper" with the background "notice_bg" and, while a message
// scrolls, the container "notice_text" with the tag, name and content
// labels. Main thread only.
#include <deque>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"
#include "widgets/LayerTag.h"

class CSystemNoticeLayer : public engine::Layer {
 public:
  static constexpr int kTag = LAYER_TAG_SYSTEM_NOTICE;
  static constexpr size_t kQueueMax = 30;

  // The bar, not yet in a scene: the caller adds it to the running scene.
  static CSystemNoticeLayer* create();
  bool init() override;

  // Queues a bugle (3) or notice (4) message; other kinds are ignored.
  // Never starts a scroll.
  virtual void addMsg(const msg::msg_info& message);
  // Whether a message scrolls now.
  virtual bool isShowing() const { return m_bShowing; }
  // Scrolls the first notice, else the first bugle message; with both
  // queues empty the bar removes itself (next frame), unless a message
  // queued and shown before then cancels the removal.
  virtual void showNotices();
  // Starts one scroll; nothing while one runs.
  void textScroll(const msg::msg_info& message, int type);
  // The scrolled text leaves the bar (a removal action on it).
  void onActionTextScroll(engine::Node* node);
  // The end of a scroll: the shown message leaves its queue, the next one
  // starts (or the bar goes).
  void onActionFinish();

  size_t getNoticeCount() const { return m_notices.size(); }
  size_t getBugleCount() const { return m_bugles.size(); }
  int getCurrentType() const { return m_nCurType; }

 protected:
  friend struct engine::Creator;
  CSystemNoticeLayer() = default;

 private:
  void enqueue(std::deque<msg::msg_info>& queue, const msg::msg_info& message, int type);

  std::deque<msg::msg_info> m_notices;  // type 4, oldest first
  std::deque<msg::msg_info> m_bugles;   // type 3, oldest first
  bool m_bShowing = false;
  int m_nCurType = 0;
};
