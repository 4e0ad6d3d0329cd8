#pragma once
// The ranking window the world boss's damage ranking and the all-player
// war's ranking share: a 1390 x 1114 framed panel ("tymb_xxmb3_bg.png")
// centred and scaled to the screen, its close button "close_btn" (any touch
// on it closes), a vertical list of rows (1196 x 816, clipped, 5 between
// rows), a 0.25-s sideways unfold after which initUIInfo runs, the title
// "rank_title" (text 405) and a touch ending outside the panel that closes.
// The window is named `name`, at z-order 1024, added to the running scene by
// initWindow and swallows every touch. Main thread only.
#include <string>

#include "base/BaseRequests.h"
#include "engine/base/Size.h"
#include "engine/core/Log.h"
#include "engine/scene/Layer.h"
#include "session/IMsgProcess.h"
#include "widgets/ResourceType.h"

namespace engine {
class Label;
class Sprite;
namespace ui {
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

class RankWindow : public engine::Layer, public IMsgProcess {
 public:
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void runOpenAction();
  // The window's content or request, once it has unfolded.
  virtual void initUIInfo() = 0;

  // A reward icon: the resource's picture anchored at its bottom-left corner
  // with `amount` beside it.
  static engine::Sprite* createRes(RESOURCE_TYPE type, int amount);
  // A row of 1166 x 218 on "bossz_pmjl_bgk.png".
  static engine::ui::Layout* makeRow();
  // A label of the row's line: size 30, `anchor`, at (`x`, 194) of the row.
  static engine::Label* addRowText(engine::ui::Layout* row, const std::string& text,
                                   const char* name, float x, const engine::Vec2& anchor);

  engine::ui::Layout* getRootPanel() const { return m_pRootPanel; }
  engine::ui::ListView* getRankList() const { return m_pRankList; }

 protected:
  RankWindow() = default;
  // Builds the window and adds it to the running scene; false when the
  // engine layer cannot initialise.
  bool initWindow(const char* name);
  // The reply of this window's request: kept in `kept` when it parses; true
  // when it carries no error (the rows are due), an error going to the
  // protocol error. Nothing once the window has left the scene.
  template <class Reply>
  bool takeReply(int cmd, Reply& kept, const void* data, int len) {
    if (getParent() == nullptr) {
      engine::log("%s: message %d after the window left, ignored", getName().c_str(), cmd);
      return false;
    }
    Reply reply;
    if (!baserequests::parsed(cmd, reply, data, len)) return false;
    kept = reply;
    return !baserequests::failed(reply.reply());
  }
  // Empties the list and shows the one title.
  void resetRows();
  void closeSelf();

  engine::ui::Layout* m_pRootPanel = nullptr;
  engine::ui::ListView* m_pRankList = nullptr;
  engine::Size m_visibleSize;
  float m_fScale = 1;
};
