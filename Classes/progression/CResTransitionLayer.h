#pragma once
// The resource draw screen.
//
// So far what the home base uses: createWithConsumeInfos(prices, kind) adds
// it for draw kind 1 or 2 to the running scene under tag 1035 (name
// "CResTransitionLayer"); receMsg shows a draw's result and setBtnEnabled
// gives a resource's buttons back after a failed draw. Nothing is drawn yet;
// the calls are recorded, virtual so that tests can watch them. Main thread.
#include <vector>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"

class CResTransitionLayer : public engine::Layer {
 public:
  static CResTransitionLayer* createWithConsumeInfos(
      const msg::get_transform_res_consume_info_reply& prices, int kind);
  // The scene child with tag 1035 when it is a draw screen.
  static CResTransitionLayer* getResTransitionLayer();

  virtual void receMsg(const msg::transform_res_reply& result) { m_vecResults.push_back(result); }
  virtual void setBtnEnabled(int type) { m_vecEnabled.push_back(type); }

  int getKind() const { return m_nKind; }
  const msg::get_transform_res_consume_info_reply& getConsumeInfos() const { return m_prices; }
  const std::vector<msg::transform_res_reply>& results() const { return m_vecResults; }
  const std::vector<int>& enabledButtons() const { return m_vecEnabled; }

 protected:
  friend struct engine::Creator;
  CResTransitionLayer() = default;

 private:
  int m_nKind = 1;
  msg::get_transform_res_consume_info_reply m_prices;
  std::vector<msg::transform_res_reply> m_vecResults;
  std::vector<int> m_vecEnabled;
};
