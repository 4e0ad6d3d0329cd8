#pragma once
// The legion-battle screens' common frame and the entry screen.
//
// LegionBattleBaseLayer builds the framed window every legion-battle screen
// lives in: a dimmed full-screen layer named after its kind (z-order 1023),
// a centred nine-sliced panel scaled to the screen, a close button for most
// kinds, and a swallowing touch listener that closes the screen when a touch
// ends outside the panel. The panel unfolds sideways over 0.25 s
// (runOpenAction), after which the screen builds its content (initUIInfo).
// A screen is created by its class's createWithType, which adds it to the
// running scene; the creator never adds it anywhere.
//
// LBFirstLayer is the entry screen: it asks for the legion battle's state
// (140), keeps it in IPublicData::m_rb_info_data, shows the phase and its
// countdown, and opens the member selection, the result, the rules and the
// camp. The home base's one-second tick drives its updateTime. Main thread
// only.
#include <cstdint>
#include <string>

#include "base/BaseRequests.h"
#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

namespace engine {
namespace ui {
class Button;
class Layout;
class Text;
}  // namespace ui
class Sprite;
}  // namespace engine

class LegionBattleBaseLayer : public engine::Layer {
 public:
  // Which screen; each enumerator's own text is its screen's node name.
  enum LEGIONBATTLE_TYPE {
    TYPE_FIRST = 0,
    TYPE_SELECT = 1,
    TYPE_BATTLE_RESOULT = 2,
    TYPE_BATTLEINFO = 3,
    TYPE_BATTLE_REPORT = 4,
    TYPE_OTHER = 5,
  };
  using TYPE = LEGIONBATTLE_TYPE;
  // The phase of the player's legion battle (get_rb_info_reply.status).
  enum BATTLE_STATE { STATE_NONE = 0, STATE_FIRST = 1, STATE_SECOND = 2, STATE_THIRD = 3 };

  // The node name of a kind; "" outside 0 to 5.
  static const char* typeName(int type);
  // The running scene's child named after `type`, or null.
  static LegionBattleBaseLayer* getLegionBattleLayerByType(LEGIONBATTLE_TYPE type);
  // The three sheets every legion-battle screen draws on, at RESOLUTION.
  static void loadSheets();
  static void unloadSheets();

  // Builds the frame and adds the layer to the running scene; types 0, 1
  // and 4 start unfolding at once, 2 and 3 stay hidden until the screen
  // calls runOpenAction. False when the layer cannot initialise or no scene
  // runs.
  virtual bool initWithType(LEGIONBATTLE_TYPE type);
  // The screen's content; runs once at the end of each runOpenAction.
  virtual void initUIInfo() = 0;
  // The 0.25-s sideways unfold (with a fade-in), then initUIInfo.
  void runOpenAction();

  LEGIONBATTLE_TYPE getType() const { return m_nType; }
  engine::ui::Layout* getPanel() const { return m_pPanel; }
  engine::ui::Button* getCloseButton() const { return m_pCloseBtn; }
  float getFrameScale() const { return m_fScale; }
  // True while the screen stands in a scene.
  bool isShown() const { return getParent() != nullptr; }

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

 protected:
  LegionBattleBaseLayer() = default;
  // Removes the screen with the next action step (once).
  void closeSelf();

  engine::ui::Layout* m_pPanel = nullptr;  // owned by the tree
  LEGIONBATTLE_TYPE m_nType = TYPE_OTHER;
  engine::Size m_visibleSize;
  float m_fScale = 1;

 private:
  engine::ui::Button* m_pCloseBtn = nullptr;
};

class LBFirstLayer : public LegionBattleBaseLayer, public IMsgProcess {
 public:
  static LBFirstLayer* createWithType(LEGIONBATTLE_TYPE type);
  static LBFirstLayer* create() { return createWithType(TYPE_FIRST); }
  ~LBFirstLayer() override;

  void initUIInfo() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  // The one-second step. The seconds left come from the last reply's
  // deadline on the monotonic clock, so ticks missed while the home base
  // was away (a fight, a replay, the editor) leave no lag behind.
  void updateTime();
  void updateState();
  // "00:00:00" below 0, else "%.2d:%.2d:%.2d" (hours may have more digits).
  static std::string formatTime(long seconds);
  static void sortLegionBattleNum();
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  int getState() const { return m_nState; }
  int getCountDown() const { return m_nCountDown; }
  int getTimeStepCount() const { return m_nTimeSteps; }
  engine::ui::Button* getGoButton() const { return m_pGoBtn; }
  engine::Sprite* getStatusBoard() const { return m_pStatusBoard; }
  engine::ui::Text* getTipLabel() const { return m_pTipLab; }
  engine::ui::Text* getWordsLabel() const { return m_pWordsLab; }
  engine::ui::Text* getTimeLabel() const { return m_pTimeLab; }

 protected:
  friend struct engine::Creator;
  LBFirstLayer() = default;

 private:
  void sendInfoRequest();
  void onInfo(const msg::get_rb_info_reply& reply);
  void onMemberList(const msg::get_rb_member_list_reply& reply);
  void refreshTip();

  engine::ui::Button* m_pGoBtn = nullptr;
  engine::Sprite* m_pStatusBoard = nullptr;
  int m_nState = 0;
  int m_nCountDown = -1;
  int64_t m_nDeadlineMs = 0;  // monotonic end of the phase, with a countdown
  int m_nTimeSteps = 0;
  engine::ui::Text* m_pTipLab = nullptr;
  engine::ui::Text* m_pWordsLab = nullptr;
  engine::ui::Text* m_pTimeLab = nullptr;
  baserequests::Awaited m_awaited{"LBFirstLayer"};  // the member lists asked
};

// What the attack-report list and the base-information screen share: the
// reply 158 (a legion-battle attack's report with its record beside it)
// kept and played after the loading transition. A reply with an error goes
// to the protocol error; one that does not parse changes nothing.
class LBPlaybackLayer : public LegionBattleBaseLayer, public IMsgProcess {
 public:
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void initUIInfo() override {}
  // Asks for the record of attack report `id`; `targetUid` is the player's
  // own legion id (158). Only the answer to a request of this screen opens
  // a replay.
  void requestPlayback(int id, int targetUid);
  // The home base goes and the replay opens (it adds itself to the scene);
  // this screen stays open below it.
  void startPlayback();
  const msg::get_playback_info_reply& getPlayback() const { return m_playback; }

 protected:
  LBPlaybackLayer() = default;

 private:
  msg::get_playback_info_reply m_playback;
  bool m_bPlaybackPending = false;
  baserequests::Awaited m_playbacksAsked{"LBPlaybackLayer"};  // the records asked
};
