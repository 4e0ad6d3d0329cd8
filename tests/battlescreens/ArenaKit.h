#pragma once
// The arena screens under test: the attack-screen fixture's tables and
// frames, the shipped placement table (the arena rows), the stored start
// reply built per test, and helpers to open the deployment and battle
// screens.

#include <memory>
#include <string>

#include "BattleScreenKit.h"
#include "battlescreens/CArenaBattleLayer.h"
#include "battlescreens/CArenaPreLayer.h"
#include "battlesim/CCombatUnit.h"
#include "data/UIConfig.h"
#include "engine/ui/Helper.h"
#include "support/LogCapture.h"
#include "support/NodeTree.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"

namespace battlescreens {

class ArenaTest : public BattleScreenTest {
 public:
  static constexpr int kOpponent = 900;

  ArenaTest() {
    ui = std::make_unique<UIConfig>();
    // The shipped table, not the widget fixture's one on the search path.
    EXPECT_TRUE(ui->initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
    m_pUIConfig = ui.get();
    IPublicData::m_arena_battle_info.Clear();
    IPublicData::m_arena_battle_info.mutable_enemy_info()->set_enemy_id(kOpponent);
    IPublicData::m_nJJCRank_cur = 0;
  }
  ~ArenaTest() override {
    // Screens go before the tables they read.
    const auto children = scene->getChildren();
    for (engine::Node* child : children) {
      if (dynamic_cast<CArenaBattleLayer*>(child) || dynamic_cast<CArenaPreLayer*>(child)) {
        child->removeFromParent();
      }
    }
    IPublicData::m_arena_battle_info.Clear();
    IPublicData::m_nJJCRank_cur = 0;
  }

  msg::start_arena_attack_reply& info() { return IPublicData::m_arena_battle_info; }
  static void troop(google::protobuf::RepeatedPtrField<msg::troop_info>* list, int id, int lv,
                    int num) {
    msg::troop_info* t = list->Add();
    t->set_id(id);
    t->set_lv(lv);
    t->set_num(num);
  }
  static msg::boss_status boss(int id, int lv, int uid, int skill = 0) {
    msg::boss_status b;
    b.set_id(id);
    b.set_lv(lv);
    b.set_hp(0);
    b.set_uid(uid);
    b.set_build_id(10015);
    if (skill > 0) {
      msg::boss_skill_info* s = b.add_skill_list();
      s->set_id(skill);
      s->set_lv(1);
    }
    return b;
  }

  CArenaPreLayer* openPre() {
    pre = CArenaPreLayer::create();
    EXPECT_NE(pre, nullptr);
    if (pre == nullptr) return nullptr;
    scene->addChild(pre);
    for (int i = 0; i < 30 && CTileMap::getTileMap() == nullptr; ++i) frames.step();
    return pre;
  }
  CArenaBattleLayer* openBattle(google::protobuf::RepeatedPtrField<msg::troop_info> troops,
                                google::protobuf::RepeatedPtrField<msg::boss_status> bosses) {
    arena = CArenaBattleLayer::createWithTroop(troops, bosses);
    EXPECT_NE(arena, nullptr);
    if (arena == nullptr) return nullptr;
    scene->addChild(arena, arena->getLocalZOrder(), LAYER_TAG_ARENA_BATTLE);
    for (int i = 0; i < 30 && CTileMap::getTileMap() == nullptr; ++i) frames.step();
    return arena;
  }
  CArenaBattleLayer* runningArena() const {
    return dynamic_cast<CArenaBattleLayer*>(scene->getChildByTag(LAYER_TAG_ARENA_BATTLE));
  }
  CNodeButton* widget(engine::Node* root, const std::string& name) const {
    return dynamic_cast<CNodeButton*>(testsupport::findByName(root, name));
  }
  // A tap in the middle of a button, through the touch injector.
  void tap(CNodeButton* button) {
    ASSERT_NE(button, nullptr);
    const engine::Size size = button->getContentSize();
    const engine::Vec2 at = button->convertToWorldSpace(
        engine::Vec2(size.width / 2, size.height / 2));
    touch.began(0, at);
    touch.ended(0, at);
  }
  // The combat units of a camp (buildings left out).
  std::vector<CEntity*> units(int camp, bool dead = false) const {
    std::vector<CEntity*> all, out;
    if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->getAllUnit(camp, all, dead);
    for (CEntity* e : all) {
      if (dynamic_cast<CCombatUnit*>(e) != nullptr) out.push_back(e);
    }
    return out;
  }

  std::unique_ptr<UIConfig> ui;
  CArenaPreLayer* pre = nullptr;
  CArenaBattleLayer* arena = nullptr;
};

}  // namespace battlescreens
