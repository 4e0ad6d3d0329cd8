#pragma once
// The military rank list.
//
// So far its opening: createWithRankInfos(list) adds the screen with a copy
// of the list to the running scene (name "CMilitaryRankLayer"). Main thread.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "messages/msg.pb.h"

class CMilitaryRankLayer : public engine::Layer {
 public:
  static CMilitaryRankLayer* createWithRankInfos(const msg::get_rank_list_reply& list);
  static CMilitaryRankLayer* getMilitaryRankLayer();
  const msg::get_rank_list_reply& getRankInfos() const { return m_rankInfos; }

 protected:
  friend struct engine::Creator;
  CMilitaryRankLayer() = default;

 private:
  msg::get_rank_list_reply m_rankInfos;
};
