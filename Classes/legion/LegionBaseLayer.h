#pragma once
// The common frame of the legion screens. No legion screen receives server
// messages: the home base's receiver stores each legion reply in the player
// model and then finds the open screen of a kind (getLegionLayerByType) to
// redraw it (refreshUI), closes it with a remove-self action, or opens the
// legion page. So far the least of the frame: it takes its kind's node name
// and z-order and places itself in the running scene. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class LegionBaseLayer : public engine::Layer {
 public:
  enum LEGION_TYPE {
    TYPE_MYLEGION = 0,           // the legion page
    TYPE_LEGIONBUILD = 1,        // found a legion
    TYPE_LEGIONSEARCH = 2,       // search and join
    TYPE_LEGIONMANAGER = 3,      // settings
    TYPE_LEGIONDAILYRECORD = 4,  // log
    TYPE_LEGIONSENDMSG = 5,      // notice mail
    TYPE_LEGIONAUTHORITY = 6,    // rank authority table
  };

  // The node name a screen of that kind carries among the running scene's
  // children; empty for a value that is not a kind.
  static const char* nodeName(int type);
  // The running scene's direct child of that kind, or null (also for a
  // value that is not a kind).
  static LegionBaseLayer* getLegionLayerByType(int type);
  // A bare frame of a kind, already in the running scene; null when it
  // cannot initialise or no scene runs.
  static LegionBaseLayer* createWithType(LEGION_TYPE type);

  // Names the frame after its kind, lets the screen fill itself
  // (initUseData) and adds it to the running scene: the legion page at
  // z-order 1023, the screens opened from it at 1024, above it.
  virtual bool initWithType(LEGION_TYPE type);
  // Called once from initWithType, before the frame joins the scene.
  virtual void initUseData() {}
  // Redraws the screen from the stored legion replies; the frame itself has
  // nothing to draw and says so in the log.
  virtual void refreshUI();

  int getType() const { return m_nType; }

 protected:
  friend struct engine::Creator;
  LegionBaseLayer() = default;

  int m_nType = TYPE_MYLEGION;
};
