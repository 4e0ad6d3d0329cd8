#pragma once
// The all-player war's entry screen, on the legion-battle frame (the same
// window, unfold, close button and outside-touch close) but named
// "AllPVPLayer" at z-order 1023.
//
// The home base creates it and hands it the seconds left in the war's
// phase (setTimeCD). After the unfold it asks for the player's war
// information (296) and keeps the last successful reply whole: the war's
// report screen reads its records from it (getBattleReport). It shows the
// status (text 1500 + status), the score, a countdown that asks again at 0,
// and offers the join (290, through a dialog), the camp while the war runs
// (status 2 to 9), the ranking and the rules. While it is open its
// one-second tick also drives the camp's time row.
//
// The three legion-battle sheets stay loaded when it goes: the camp and the
// reports draw on them. While it exists getAllPvpIntroLayer() returns it.
// Main thread only.
#include <string>

#include "engine/base/Create.h"
#include "legionbattle/LegionBattleBaseLayer.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

class AllPVPIntroLayer : public LegionBattleBaseLayer, public IMsgProcess {
 public:
  static constexpr const char* kName = "AllPVPLayer";
  static constexpr const char* kTick = "AllPVPIntroLayer_tick";

  static AllPVPIntroLayer* create();
  static AllPVPIntroLayer* getAllPvpIntroLayer() { return m_pThis; }
  ~AllPVPIntroLayer() override;
  bool init() override;

  // The seconds left in the war's phase; set right after create, shown with
  // the first reply.
  void setTimeCD(int seconds) { m_nTimeCD = seconds; }
  int getTimeCD() const { return m_nTimeCD; }
  // The last successful information reply (empty before the first).
  const msg::get_allpvp_info_reply* getBattleReport() const { return &m_info; }

  // "00:00:00" below 0, else "%.2d:%.2d:%.2d" (hours may have more digits).
  static std::string formatTime(long seconds);
  void initUIInfo() override;
  void updateState();
  void updateTime(float dt);
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void msgRecvCallbacks(int cmd, void* data, int len) override;

  int getStatus() const { return m_nStatus; }
  engine::ui::Button* getJoinButton() const { return m_pJoinBtn; }
  engine::Sprite* getStatusBoard() const { return m_pStatusBoard; }
  engine::ui::Text* getWordsLabel() const { return m_pWordsLab; }
  engine::ui::Text* getTimeLabel() const { return m_pTimeLab; }
  engine::ui::Text* getScoreLabel() const { return m_pScoreLab; }

 protected:
  friend struct engine::Creator;
  AllPVPIntroLayer() = default;

 private:
  static AllPVPIntroLayer* m_pThis;
  void sendInfoRequest();

  int m_nStatus = 0;
  int m_nTimeCD = 0;
  msg::get_allpvp_info_reply m_info;
  engine::ui::Button* m_pJoinBtn = nullptr;
  engine::Sprite* m_pStatusBoard = nullptr;
  engine::ui::Text* m_pWordsLab = nullptr;
  engine::ui::Text* m_pTimeLab = nullptr;
  engine::ui::Text* m_pScoreLab = nullptr;
};
