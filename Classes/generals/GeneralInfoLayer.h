#pragma once
// The general building's panel (10020). So far the least of it: it opens on
// a building and a page under its own name in the running scene, and the
// redraws the home base's general replies ask of the open panel are
// recorded (nothing is drawn yet; virtual, so that tests can watch them).
// Main thread only.
#include <vector>

#include "buildings/BaseInfoLayer.h"
#include "messages/msg.pb.h"

class GeneralInfoLayer : public BaseInfoLayer {
 public:
  static GeneralInfoLayer* createWithType(int entityId, int view);
  // The running scene's general panel, or null.
  static GeneralInfoLayer* getGeneralInfoLayer();

  // The whole general list (reply 184).
  virtual void resfreshUI(const msg::get_general_info_reply& reply) { m_vecLists.push_back(reply); }
  // One general (replies 177, 181, 183).
  virtual void resfreshGeneral(const msg::general_info& general) {
    m_vecGenerals.push_back(general);
  }
  // A general's new state (reply 179).
  virtual void changeState(msg::general_set_stat_reply& reply) { m_vecStates.push_back(reply); }
  // The count of a skill book after a skill was set (reply 181).
  virtual void updateSkillbookNum(const msg::general_skill& book) { m_vecBooks.push_back(book); }

  const std::vector<msg::get_general_info_reply>& shownLists() const { return m_vecLists; }
  const std::vector<msg::general_info>& shownGenerals() const { return m_vecGenerals; }
  const std::vector<msg::general_set_stat_reply>& states() const { return m_vecStates; }
  const std::vector<msg::general_skill>& books() const { return m_vecBooks; }

 private:
  std::vector<msg::get_general_info_reply> m_vecLists;
  std::vector<msg::general_info> m_vecGenerals;
  std::vector<msg::general_set_stat_reply> m_vecStates;
  std::vector<msg::general_skill> m_vecBooks;
};
