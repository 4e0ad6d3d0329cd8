#pragma once
// The attack screen under test: a CBattleLayer that records its start and
// end commands (and still sends them), on the sample map, with the tables
// of the start-record builder written into the writable path, 1/60 s frames
// and the touch injector.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlesim/CEntity.h"
#include "battlesim/CSkill.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/GeneralSkillImpl.h"
#include "data/CAnimationConfig.h"
#include "data/CBossData.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CGeneralSkillData.h"
#include "data/CMsgTxt.h"
#include "data/CSkillConfig.h"
#include "data/CSkillDataXml.h"
#include "data/CUnitConfig.h"
#include "data/CVipInfoData.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/base/Create.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/Helper.h"
#include "session/NetLoadingLayer.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/StartRecordBuilder.h"
#include "support/TouchInjector.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"

namespace battlescreens {

using testsupport::StartRecordBuilder;

class RecordingBattle : public CBattleLayer {
 public:
  static RecordingBattle* create() { return engine::createNode<RecordingBattle>(); }
  void SendStartCmd() override {
    ++starts;
    CBattleLayer::SendStartCmd();
  }
  void SendEndCmd() override {
    ++ends;
    endRecords.push_back(getEndRecord());
    CBattleLayer::SendEndCmd();
  }
  // What the purchase reply of the mode screens counts down.
  void setPurchasesLeft(int n) { m_nHitPurchasesLeft = n; }
  int starts = 0;
  int ends = 0;
  std::vector<msg::battle_end_info> endRecords;

 protected:
  friend struct engine::Creator;
  RecordingBattle() = default;
};

inline testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  options.permissiveFrames = true;
  return options;
}

// Members are public: table tests drive the fixture from their cases.
class BattleScreenTest : public ::testing::Test {
 public:
  static constexpr int kPlayer = 7;
  static constexpr int kDefender = 150;
  static constexpr float kFrame = testsupport::FrameStepper::kDefaultStep;

  BattleScreenTest() : env(resources()) {
    RESOLUTION = 1;
    DEFAULT_RESOLUTION = engine::Size(1280, 720);
    CEntity::clearEntityID();
    IPublicData::setSessionIdentity(kPlayer, "s");
    scene = env.runScene();
    // The animations' data and this folder's own tables and scripts, then
    // the tables written by each test, in front of the sample resources.
    engine::FileUtils::getInstance()->addSearchPath(GAME_FIXTURE_DIR "/widgets", true);
    engine::FileUtils::getInstance()->addSearchPath(GAME_FIXTURE_DIR "/battlescreens", true);
    engine::FileUtils::getInstance()->addSearchPath(env.writable().path(), true);
    env.writable().write("config/entity.xml", StartRecordBuilder::unitTable());
    env.writable().write("config/t_dict_buildings.xml", StartRecordBuilder::buildingTable());
    env.writable().write("config/t_dict_soldiers.xml", StartRecordBuilder::soldierTable());
    writeVip(1, 4, 1, 4);
    if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
    if (CCorpsData* corps = CCorpsData::create()) scene->addChild(corps);
    if (CBuildingData* table = CBuildingData::create()) scene->addChild(table);
    if (CAnimationConfig* animations = CAnimationConfig::create()) scene->addChild(animations);
    if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
    CPromptMsg::m_lLastTime = 0;
    IPublicData::m_nBattleType = BATTLE_PVP;
    IPublicData::m_nVipLv = 0;
    IPublicData::m_nVip_lv_buff = 0;
    IPublicData::m_legion_info.Clear();
    if (GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl()) skills->clearSkill();
  }
  ~BattleScreenTest() override {
    IPublicData::setSessionIdentity(0, "");
    IPublicData::m_battle_info.Clear();
    IPublicData::m_nBattleType = 0;
    IPublicData::m_nMission = 0;
    IPublicData::m_nVipLv = 0;
    IPublicData::m_nDiamond = 0;
    IPublicData::m_nTaskUI_Type = 0;
    IPublicData::m_legion_info.Clear();
    engine::Director::getInstance()->setTimeScale(1);
    if (GeneralSkillImpl* skills = GeneralSkillImpl::getGSkillImpl()) skills->clearSkill();
    RESOLUTION = 0;
    DEFAULT_RESOLUTION = engine::Size(0, 0);
  }

  void writeVip(int hits0, int speed0, int hits1, int speed1) {
    if (CVipInfoData* old = CVipInfoData::getVipInfoData()) old->removeFromParent();
    env.writable().write("config/t_dict_vip.xml",
                         StartRecordBuilder::vipTable(hits0, speed0, hits1, speed1));
    if (CVipInfoData* vip = CVipInfoData::create()) scene->addChild(vip);
  }
  void writeGeneralSkills(const std::vector<std::vector<int>>& rows) {
    env.writable().write("config/t_dict_general_skill.xml",
                         StartRecordBuilder::generalSkillTable(rows));
    if (CGeneralSkillData* table = CGeneralSkillData::create()) scene->addChild(table);
  }

  // The boss table: boss `id` with `hp` hit points.
  void writeBossTable(int id, int hp) {
    env.writable().write(
        "config/t_dict_hero_new.xml",
        StartRecordBuilder::dump({{{"Fid", std::to_string(id)}, {"Fblood", std::to_string(hp)}}}));
    if (CBossData* bosses = CBossData::create()) scene->addChild(bosses);
  }
  // Skill `id` without any cool-down (a passive skill), with the sample
  // resources' look of the skill.
  void writePassiveSkill(int id) {
    env.writable().write("config/t_dict_skill.xml",
                         StartRecordBuilder::dump({{{"Fid", std::to_string(id)},
                                                    {"Ftype", "2"},
                                                    {"Ffront_cd", "0"},
                                                    {"Fnormal_cd", "0"},
                                                    {"Fduration_time", "5"}}}));
    if (CSkillDataXml* skills = CSkillDataXml::create()) scene->addChild(skills);
    if (CSkillConfig* casts = CSkillConfig::create()) scene->addChild(casts);
  }
  // How many casts of skill `id` are on the tile map now.
  static int castsOnTheMap(int id) {
    int n = 0;
    for (engine::Node* child : CTileMap::getTileMap()->getChildren()) {
      auto* skill = dynamic_cast<CSkill*>(child);
      n += skill != nullptr && skill->getInfo().id == id;
    }
    return n;
  }

  // Opens the screen on this start record and steps past the 0.1 s build.
  RecordingBattle* open(const msg::battle_start_info& record, int type = BATTLE_PVP) {
    IPublicData::m_battle_info = record;
    IPublicData::m_nBattleType = type;
    battle = RecordingBattle::create();
    EXPECT_NE(battle, nullptr);
    if (battle == nullptr) return nullptr;
    scene->addChild(battle, CBattleLayer::kTag, CBattleLayer::kTag);
    // Up to the frame of the 0.1 s build, not past it.
    for (int i = 0; i < 30 && CTileMap::getTileMap() == nullptr; ++i) frames.step();
    return battle;
  }

  // A plain base: a headquarters and a store, defender uid 150. The
  // server's building ids are far from the local ids of placed troops.
  static StartRecordBuilder plainBase() {
    StartRecordBuilder b;
    b.defender(kDefender)
        .building(5001, StartRecordBuilder::kHeadquarters, 1, 20, 20)
        .store(5002, 1, 24, 24, 100, 50, 10);
    return b;
  }

  // The screen point over the centre of a tile.
  engine::Vec2 screenOf(const engine::Vec2& tile) const {
    CTileMap* map = CTileMap::getTileMap();
    return map->getMapNode()->convertToWorldSpace(map->convertTileToMapCoord(tile));
  }

  // The player buys a concentrated fire on `screen`: "btn_hit" pressed with
  // none in hand (a VIP table of no allowance), the purchase dialog's OK
  // tapped. Its reply (43) is then awaited.
  void askHitPurchase(CBattleBaseLayer* screen) {
    auto* hit = dynamic_cast<CNodeButton*>(screen->getBossPanel()->getChildByName("btn_hit"));
    ASSERT_NE(hit, nullptr);
    screen->selectEvent(hit, engine::ui::Widget::TouchEventType::ENDED);
    CTipsLayer* asked = childOf<CTipsLayer>();
    ASSERT_NE(asked, nullptr) << "the purchase dialog";
    frames.advance(0.2);  // past the dialog's unfold
    touch.tapNode(engine::ui::Helper::seekWidgetByName(asked, "ok_btn"));
    frames.step();
    ASSERT_EQ(childOf<CTipsLayer>(), nullptr) << "the dialog's OK was not taken";
  }

  // Skills 8 and 9 with a front cool-down of 2 s, a normal one of 30 s and
  // a clear of 5 and 7 diamonds.
  void skillTable() {
    env.writable().write(
        "config/t_dict_skill.xml",
        StartRecordBuilder::dump(
            {{{"Fid", "8"}, {"Ffront_cd", "2"}, {"Fnormal_cd", "30"}, {"Fclear_cd_cost", "5"}},
             {{"Fid", "9"}, {"Ffront_cd", "2"}, {"Fnormal_cd", "30"}, {"Fclear_cd_cost", "7"}}}));
    if (CSkillDataXml* skills = CSkillDataXml::create()) scene->addChild(skills);
  }
  // A skill item on `screen` in its normal cool-down whose paid clear was
  // asked for (the purchase dialog's OK tapped): its reply (49) is then
  // awaited. Skills of skillTable().
  SkillDispatchItem* askClearPurchase(CBattleBaseLayer* screen, int entityId, int skillId) {
    SkillDispatchItem* item = SkillDispatchItem::createItem(
        ("jn_xtu_" + std::to_string(skillId) + ".png").c_str(), entityId, skillId, 1, 1);
    EXPECT_NE(item, nullptr);
    if (item == nullptr) return nullptr;
    screen->addChild(item);
    frames.advance(2.1);
    item->startCD(false);
    screen->selectSkillEvent(item);
    CTipsLayer* asked = childOf<CTipsLayer>();
    EXPECT_NE(asked, nullptr) << "the clear's dialog";
    if (asked == nullptr) return item;
    touch.tapNode(engine::ui::Helper::seekWidgetByName(asked, "ok_btn"));
    frames.step();
    return item;
  }

  // The reply the wait overlay holds the touches for has come.
  static void replyArrived(int cmd) {
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(cmd);
  }

  // Prompts of picture number n on the scene now.
  int prompts(int n) const {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
        "pzts_" + std::to_string(n) + ".png");
    int count = 0;
    for (engine::Node* child : scene->getChildren()) {
      if (dynamic_cast<CPromptMsg*>(child) == nullptr) continue;
      for (engine::Node* content : child->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(content);
        if (sprite != nullptr && frame != nullptr && sprite->getSpriteFrame() == frame) ++count;
      }
    }
    return count;
  }

  template <class T>
  T* childOf() const {
    for (engine::Node* child : scene->getChildren()) {
      if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
  }

  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  testsupport::TouchInjector touch;
  engine::Scene* scene = nullptr;
  RecordingBattle* battle = nullptr;
};

}  // namespace battlescreens
