#pragma once
// The world-boss screen: one boss at a time (picture, name, description,
// skills, attempts left and best damage or remaining HP), paging through the
// boss list with the two arrows, buying attempts (163), the rules pop-up with
// the damage rewards, the damage ranking and the start of a fight (161).
//
// The list: the world boss 1000001 from 160 (asked for when the 0.25 s
// opening ends), the extra bosses from 166 (asked for when the player pages
// past the end); an extra boss's remaining HP is kept masked. On a start
// reply, behind the transition, startBB removes the home base and opens the
// fight screen with the boss's remaining HP. One fight at a time: a start
// reply while a fight is opening or open is dropped (one log line). The
// screen stays on the scene under the fight (z-order 1023) and is the only
// receiver of 165, which ends a running fight. Once it has left the scene it
// acts on no reply.
//
// The current index stays within 0 .. the list's size: at the size (paged
// past the end, waiting for 166) the battle, rules and ranking buttons do
// nothing. The purchase dialog buys for the boss it was opened for. A start
// or purchase reply is taken only while one of its own is out (another gets
// one line). Main thread only.

#include <string>
#include <vector>

#include "base/BaseRequests.h"
#include "battlesim/IntEncrpt.h"
#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

namespace engine {
class Label;
class Sprite;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace engine

class WorldBossLayer : public engine::Layer, public IMsgProcess {
 public:
  using Entry = msg::get_bb_info_ex_reply_bb_info_ex;
  static constexpr int kWorldBoss = 1000001;
  static constexpr const char* kName = "WorldBossLayer";
  // Skill slots on the panel: two rows of four.
  static constexpr int kSkillSlots = 8;

  static WorldBossLayer* create();
  // The running scene's child named "WorldBossLayer", or null.
  static WorldBossLayer* getWorldBossLayer();
  ~WorldBossLayer() override;
  // Builds the frame, adds the screen to the running scene and starts the
  // opening; the content and request 160 follow when the opening ends.
  bool init() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  void runOpenAction();
  // The panel's content; sends 160.
  void initUIInfo();
  // Shows one boss list entry.
  void initData(const Entry& entry);
  // Every button of the panel, told apart by name.
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void createSkillInfo(engine::Node* icon, int skillId);
  void createRuleLayer();

  // The select arrows: moves the current index by `step`; past the end of
  // the list it asks for the extra bosses (166) and stays at the size.
  void selectBoss(int step);
  // The battle button: the purchase dialog without attempts, else the
  // troops check and 161 for the current boss.
  void startBattle();
  // Asks to fight boss `bossId` (161): the battle button and the home
  // base's troops-low dialog go on through here, so that the screen takes
  // the answer as its own.
  void sendStart(int bossId);
  // Run by the transition after a successful 161.
  void startBB();

  const std::vector<Entry>& getBossList() const { return m_vecBosses; }
  int getCurIndex() const { return m_nCurIndex; }
  // The remaining HP handed to the fight for an entry: 0 for the world boss.
  int handedHp(const Entry& entry) const;
  const msg::start_bb_attack_reply& getStartReply() const { return m_startReply; }

  engine::ui::Layout* getRootPanel() const { return m_pRootPanel; }
  engine::Node* getSkillPopup() const { return m_pSkillInfo; }
  engine::Label* getTimesLabel() const { return m_pTimesLab; }
  engine::Label* getHpLabel() const { return m_pHpLab; }
  engine::Label* getNameLabel() const { return m_pNameLab; }
  engine::Label* getDescLabel() const { return m_pDescLab; }
  const std::vector<engine::Sprite*>& getSkillSlots() const { return m_vecSkillBg; }
  engine::Sprite* getBossPicture() const { return m_pBossSp; }
  engine::ui::Button* getButton(const std::string& name) const;

 protected:
  friend struct engine::Creator;
  WorldBossLayer() = default;

 private:
  bool inList() const {
    return m_nCurIndex >= 0 && m_nCurIndex < static_cast<int>(m_vecBosses.size());
  }
  Entry* findEntry(int bossId);
  // Redraws the entry at the current index when it is there and the content
  // is built.
  void showCurrent();
  void offerPurchase(const Entry& entry);

  engine::ui::Layout* m_pRootPanel = nullptr;
  engine::Node* m_pSkillInfo = nullptr;
  engine::Label* m_pTimesLab = nullptr;
  engine::Label* m_pHpLab = nullptr;
  engine::Label* m_pNameLab = nullptr;
  engine::Label* m_pDescLab = nullptr;
  std::vector<engine::Sprite*> m_vecSkillBg;
  engine::Sprite* m_pBossSp = nullptr;
  engine::Size m_visibleSize;
  float m_fScale = 1;
  std::vector<Entry> m_vecBosses;
  int m_nCurIndex = 0;
  msg::start_bb_attack_reply m_startReply;
  IntEncrpt* m_pEncrpt = nullptr;

  // The panel's buttons, made by initUIInfo.
  engine::ui::Button* m_pBattleBtn = nullptr;
  engine::ui::Button* m_pRankBtn = nullptr;
  engine::ui::Button* m_pRuleBtn = nullptr;
  engine::ui::Button* m_pLeftBtn = nullptr;
  engine::ui::Button* m_pRightBtn = nullptr;
  engine::ui::Button* m_pCloseBtn = nullptr;
  // The sheets init loaded, its own and the shared one; the destructor
  // gives each back.
  std::vector<std::string> m_vecSheets;
  // A start reply was taken and its transition has not opened the fight yet.
  bool m_bFightOpening = false;
  // The starts and purchases sent: only their answers change the attempts,
  // the resources or open a fight.
  baserequests::Awaited m_awaited{"WorldBossLayer"};
};
