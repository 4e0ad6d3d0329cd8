#pragma once
// A scripted dialogue: the lines of one talk of the dialogue table, each
// with a speaker portrait ("dh_rw_%.2d.png") on the left or right and its
// text in a box along the bottom ("dh_nr_bg.png"). Each tap shows the next
// line; the tap after the last one ends the talk: callTalkOver(id) once,
// then the layer removes itself by an action (at the next action step).
//
// create() adds it to the running scene with tag and z 1027; its swallowing
// listener takes every touch, so nothing below hears one while it is shown.
// The "talk" sheet is loaded by init and unloaded by the destructor.
// Children by tag: 1 the text box, 2 the portrait, 3 the text.
//
// Main thread only.
#include <string>
#include <vector>

#include "data/TalkConfig.h"
#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"

class TalkLayer : public engine::Layer {
 public:
  static constexpr int kTag = 1027;
  static constexpr int kBoxTag = 1;
  static constexpr int kPortraitTag = 2;
  static constexpr int kTextTag = 3;

  static TalkLayer* create();
  // The sheet of the talk pictures for the current resolution (the UI
  // table's "talk" layer); empty without a UI table or an entry. Screens that
  // show one of its frames load it themselves, as this layer does.
  static std::string talkSheet();
  ~TalkLayer() override;
  bool init() override;

  // Starts talk `id`: its lines, then the first one at once. A talk without
  // lines ends inside this call.
  void setTalkID(int id);
  // The next line, or the end of the talk; nothing once it is over.
  void showTalk();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // -1 before setTalkID and from the end of the talk on.
  int getTalkID() const { return m_nTalkID; }
  size_t getLinesLeft() const { return m_vecLines.size(); }

 protected:
  friend struct engine::Creator;
  TalkLayer() = default;

 private:
  float m_fScale = 1.0f;
  engine::Size m_visibleSize;
  std::vector<TalkConfig::TALK_INFO> m_vecLines;
  int m_nTalkID = -1;
};
