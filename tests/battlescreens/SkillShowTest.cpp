// General-skill shows, frame-stepped: the queues play one show after the
// other and record each for the replay; badges line up under their
// general's icon; the icon frame is coloured by the general's type.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "BattleScreenKit.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"

namespace battlescreens {
namespace {

using SRB = StartRecordBuilder;

// Queues general-skill shows on a recording battle, steps the frames and reads back the queues,
// the replay records and the nodes under the general's icon. Attacker and defender have separate
// queues; a show is recorded when it starts playing, which needs a started battle, and stays in
// its queue until it ends. Tests therefore open a battle first, and whether they queue before or
// after BattleStart() decides when a show plays. A new target arrives as a serialized reply to a
// search.
class SkillShow : public BattleScreenTest {
 public:
  static constexpr int kGid = 31;
  // Opens a battle whose single attacking general is kGid at level 3; the type is a parameter
  // because it decides the colour of the icon frame.
  RecordingBattle* openWithGeneral(int type = 2) {
    msg::battle_start_info record =
        plainBase().troop(SRB::kTank, 1, 3).attackGeneral(kGid, 0, 0, 0).build();
    record.mutable_attack_general(0)->set_type(type);
    record.mutable_attack_general(0)->set_level(3);
    return open(record);
  }
  // Icons are named by player and general id joined with an underscore, so the name here ends in
  // "_31". Tests assert that the icon exists before they reach into it.
  engine::Node* icon() const {
    return battle->getGeneralBar()->getChildByName(std::to_string(kPlayer) + "_" +
                                                   std::to_string(kGid));
  }
};

TEST_F(SkillShow, TwoSkillsInOneFramePlayOneAndAHalfSecondsApartAndADuplicateOnce) {
  openWithGeneral();
  battle->BattleStart();
  battle->addSkillShow(kPlayer, 4, kGid);
  battle->addSkillShow(kPlayer, 5, kGid);
  battle->addSkillShow(kPlayer, 4, kGid);  // waits or plays already: dropped
  // The battle already runs, so the first show starts and is recorded at once, while the queue
  // below still holds both it and the waiting one.
  ASSERT_EQ(battle->getGSkillRecords().size(), 1u);
  EXPECT_FLOAT_EQ(battle->getGSkillRecords()[0].time(), CBattleBaseLayer::kBattleTime);
  EXPECT_EQ(battle->getGSkillRecords()[0].gid(), kGid);
  EXPECT_EQ(battle->getShows(false).size(), 2u);
  // 1.45 s is just short of the 1.5 s a show lasts, and the next 0.1 s crosses it, which pins the
  // second start between the two steps.
  frames.advance(1.45);
  EXPECT_EQ(battle->getGSkillRecords().size(), 1u);
  frames.advance(0.1);
  ASSERT_EQ(battle->getGSkillRecords().size(), 2u);
  EXPECT_EQ(battle->getGSkillRecords()[1].skill_id(), 5);
  // Records carry the time left in the battle, not the time passed: 180 - 1.5 = 178.5, with 0.05
  // allowed for frame steps.
  EXPECT_NEAR(battle->getGSkillRecords()[1].time(), CBattleBaseLayer::kBattleTime - 1.5, 0.05);
  frames.advance(2);
  EXPECT_EQ(battle->getGSkillRecords().size(), 2u);
  EXPECT_TRUE(battle->getShows(false).empty());
  // Both end records carry them.
  battle->BattleEnd(false, true);
  EXPECT_EQ(battle->endRecords.at(0).replay().gskills_size(), 2);
}

TEST_F(SkillShow, ShowQueuedInTheCountdownPlaysAtTheStartWithTime180) {
  openWithGeneral();
  battle->addSkillShow(kPlayer, 4, kGid);
  battle->addSkillShow(kDefender, 6, 0);
  // Time passing before the start must not play or record anything. BattleStart() then starts both
  // queues in the same call, so both records carry the full battle time.
  frames.advance(3);
  EXPECT_TRUE(battle->getGSkillRecords().empty());
  battle->BattleStart();
  ASSERT_EQ(battle->getGSkillRecords().size(), 2u);
  // The defender's first, then the attacker's.
  EXPECT_EQ(battle->getGSkillRecords()[0].uid(), kDefender);
  EXPECT_EQ(battle->getGSkillRecords()[1].uid(), kPlayer);
  EXPECT_FLOAT_EQ(battle->getGSkillRecords()[1].time(), 180);
}

TEST_F(SkillShow, ThirdBadgeLinesUpUnderTheGeneralsIcon) {
  openWithGeneral();
  ASSERT_NE(icon(), nullptr);
  battle->BattleStart();
  for (int skill : {4, 5, 6}) battle->addSkillShow(kPlayer, skill, kGid);
  // Three shows of 1.5 s take 4.5 s, so the last has ended by now and left its badge, tagged with
  // the skill id.
  frames.advance(5.5);
  engine::Node* third = icon()->getChildByTag(6);
  ASSERT_NE(third, nullptr);
  ASSERT_NE(icon()->getChildByTag(4), nullptr);
  // The content size ignores the node's own scale, so the width is scaled by hand and cut to a
  // whole number. A width of 100 would give w = 30 and x = 2 * 32 - 15 = 49.
  const int w = static_cast<int>(third->getContentSize().width * 0.3f);
  EXPECT_FLOAT_EQ(third->getPositionX(), static_cast<float>(2 * (w + 2) - w / 2));
  EXPECT_FLOAT_EQ(third->getScaleX(), 0.3f);
  EXPECT_EQ(third->getChildrenCount(), 0u);  // the name stays behind
  // The same skill again ends without a second badge.
  battle->addSkillShow(kPlayer, 4, kGid);
  // Counted while the repeated show is still playing; 2 s is enough for it to end, and the count
  // must stay the same.
  const size_t badges = icon()->getChildrenCount();
  frames.advance(2);
  EXPECT_EQ(icon()->getChildrenCount(), badges);
}

TEST_F(SkillShow, IconFrameColourByType) {
  struct Row {
    int type;
    float r, g, b, a;
  };
  // Type 0 gives a white border, type 3 magenta and type 5 a fully transparent one; the fill is
  // transparent for all three.
  for (const Row& row : {Row{0, 1, 1, 1, 1}, Row{3, 1, 0, 1, 1}, Row{5, 0, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "type " << row.type);
    openWithGeneral(row.type);
    ASSERT_NE(icon(), nullptr);
    engine::DrawNode* frame = nullptr;
    for (engine::Node* child : icon()->getChildren()) {
      if (auto* d = dynamic_cast<engine::DrawNode*>(child)) frame = d;
    }
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getPolygons().size(), 1u);
    const auto& p = frame->getPolygons()[0];
    EXPECT_FLOAT_EQ(p.borderColor.r, row.r);
    EXPECT_FLOAT_EQ(p.borderColor.g, row.g);
    EXPECT_FLOAT_EQ(p.borderColor.b, row.b);
    EXPECT_FLOAT_EQ(p.borderColor.a, row.a);
    EXPECT_FLOAT_EQ(p.fill.a, 0);
    // Each round opens its own battle, so the old layer is taken down and the pointer cleared
    // before the next one.
    battle->removeFromParent();
    battle = nullptr;
  }
}

// Text 100 takes the name from the server as text, never as a format.
TEST_F(SkillShow, CardNameFromTheServerIsNeverAFormat) {
  msg::battle_start_info record =
      plainBase().troop(SRB::kTank, 1, 3).attackGeneral(kGid, 0, 0, 0).build();
  record.mutable_attack_general(0)->set_name("%n%s%d");
  record.mutable_attack_general(0)->set_level(3);
  open(record);
  battle->BattleStart();
  std::vector<std::string> texts;
  // Declared as std::function because the lambda calls itself through the captured variable. It
  // collects the text of every label at any depth below the bar.
  std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
    if (auto* label = dynamic_cast<engine::Label*>(n)) texts.push_back(label->getString());
    for (engine::Node* c : n->getChildren()) walk(c);
  };
  walk(battle->getGeneralBar());
  // The conversion marks must come out letter for letter, with only the level filled in behind
  // them.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "%n%s%d Lv.3"), texts.end());
}

TEST_F(SkillShow, NewTargetEmptiesBothQueues) {
  openWithGeneral();
  battle->addSkillShow(kDefender, 6, 0);
  msg::pick_enemy_random_reply reply;
  reply.mutable_reply()->set_err_no(0);
  *reply.mutable_battle_info() = plainBase().defender(170).troop(SRB::kTank, 1, 3).build();
  std::string body = reply.SerializeAsString();
  battle->searchNext();  // the search the new target answers
  // The reply goes in as raw bytes with an explicit length, since serialized data may contain zero
  // bytes.
  battle->msgRecvCallbacks(40, body.data(), static_cast<int>(body.size()));
  battle->addSkillShow(170, 6, 0);
  battle->BattleStart();
  // The new defender's show plays, not the old one's.
  ASSERT_EQ(battle->getGSkillRecords().size(), 1u);
  EXPECT_EQ(battle->getGSkillRecords()[0].uid(), 170);
}

TEST_F(SkillShow, ShowPlayingWhenANewTargetComesLeavesTheNewShowsQueued) {
  openWithGeneral();
  battle->BattleStart();
  battle->addSkillShow(kDefender, 6, 0);  // plays now
  ASSERT_EQ(battle->getGSkillRecords().size(), 1u);
  msg::pick_enemy_random_reply reply;
  reply.mutable_reply()->set_err_no(0);
  *reply.mutable_battle_info() = plainBase().defender(170).troop(SRB::kTank, 1, 3).build();
  std::string body = reply.SerializeAsString();
  battle->searchNext();  // the search the new target answers
  battle->msgRecvCallbacks(40, body.data(), static_cast<int>(body.size()));
  battle->addSkillShow(170, 7, 0);  // waits for the new battle's start
  // Longer than the 1.5 s of the interrupted show, so its end would fall in here; it must neither
  // start the queued show nor remove it.
  frames.advance(2);
  ASSERT_EQ(battle->getShows(true).size(), 1u);
  EXPECT_EQ(battle->getShows(true).front().skillId, 7);
  // The show recorded before the search is gone too: the new battle begins with an empty list.
  EXPECT_TRUE(battle->getGSkillRecords().empty());
}

}  // namespace
}  // namespace battlescreens
