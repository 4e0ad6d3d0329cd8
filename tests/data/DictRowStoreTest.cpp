// The compact rows behind the dictionary tables: a row asked for is the
// dictionary its record makes (TableDumpLoader::toDictRow, GetXmlLine), made
// once and released with its row or its store; keys replace and order as a
// dictionary's do; and the tables over the store answer with the
// dictionaries they answered with when they held every row as one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TableFixture.h"
#include "data/CAnimationConfig.h"
#include "data/CGeneralSkillData.h"
#include "data/CLevelupExpXml.h"
#include "data/CMilitaryRankXml.h"
#include "data/CSkillDataXml.h"
#include "data/CUnitConfig.h"
#include "data/CVipInfoData.h"
#include "data/ConfigRow.h"
#include "data/DictRowStore.h"
#include "data/RapidXmlDocument.h"
#include "data/TableDumpLoader.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/String.h"
#include "support/LogCapture.h"
#include "widgets/ShareFunction.h"

using tabletest::dump;
using tabletest::Row;

namespace {

using Contents = std::vector<std::pair<std::string, std::string>>;

// A dictionary of strings as its keys and texts, in its own order.
Contents contents(const engine::Dictionary* d) {
  Contents out;
  if (d == nullptr) return out;
  for (const engine::DictElement& e : *d) {
    auto* text = dynamic_cast<engine::String*>(e.getObject());
    out.emplace_back(e.getStrKey(), text ? text->getString() : "<not a string>");
  }
  return out;
}

// Records of every shape the tables meet: the columns of the row before, a
// column repeated (once, thrice, with an empty text), none at all.
const std::vector<DumpRecord> kRecords = {
    {{"Fid", "1"}, {"Fname", "a"}},
    {{"Fid", "2"}, {"Fname", "b"}},
    {{"Fid", "3"}, {"Fname", "x"}, {"Fid", "33"}},
    {{"Fa", "1"}, {"Fb", "2"}, {"Fa", "3"}, {"Fc", ""}, {"Fa", "4"}},
    {{"Fname", "x"}, {"Fid", "5"}},
    {{"Fname", "y"}, {"Fname", "z"}},
    {},
};

TEST(DictRowStore, ARowIsTheDictionaryItsRecordMakes) {
  DictRowStore store;
  for (size_t i = 0; i < kRecords.size(); ++i) store.set(i, store.rowOf(kRecords[i]));
  for (size_t i = 0; i < kRecords.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(store.get(i), nullptr);
    EXPECT_EQ(contents(store.get(i)), contents(TableDumpLoader::toDictRow(kRecords[i])));
    // Read without a dictionary, the stored row answers as ConfigRow reads one.
    for (const auto& field : kRecords[i]) {
      EXPECT_EQ(DictRowStore::text(store.find(i), field.first),
                ConfigRow::text(store.get(i), field.first));
      EXPECT_EQ(DictRowStore::intValue(store.find(i), field.first),
                ConfigRow::intValue(store.get(i), field.first));
      EXPECT_EQ(DictRowStore::intValue(kRecords[i], field.first),
                ConfigRow::intValue(store.get(i), field.first));
    }
  }
  EXPECT_EQ(store.get(99), nullptr);
  EXPECT_EQ(store.find(99), nullptr);
  EXPECT_EQ(DictRowStore::text(nullptr, "Fid"), "");
  EXPECT_EQ(DictRowStore::intValue(nullptr, "Fid"), 0);
}

TEST(DictRowStore, KeysReplaceAndOrderAsADictionarysDo) {
  // Keys set again, before and after rows were asked for.
  const std::vector<std::pair<intptr_t, size_t>> sets = {{5, 0},  {1, 1}, {5, 2}, {7, 3},
                                                         {-2, 4}, {1, 5}, {7, 6}, {5, 1}};
  DictRowStore store;
  engine::Dictionary* reference = engine::Dictionary::create();
  for (size_t n = 0; n < sets.size(); ++n) {
    store.set(sets[n].first, store.rowOf(kRecords[sets[n].second]));
    reference->setObject(TableDumpLoader::toDictRow(kRecords[sets[n].second]), sets[n].first);
    if (n == 3) {
      ASSERT_NE(store.get(5), nullptr);
    }
    EXPECT_EQ(store.keys(), reference->allIntKeys()) << "after set " << n;
  }
  EXPECT_EQ(store.size(), reference->count());
  for (intptr_t key : reference->allIntKeys()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(contents(store.get(key)),
              contents(dynamic_cast<engine::Dictionary*>(reference->objectForKey(key))));
  }
}

TEST(DictRowStore, ADictionaryIsMadeOnceAndGoesWithItsRowOrItsStore) {
  auto drain = [] { engine::AutoreleasePool::getInstance().drain(); };
  drain();
  const long baseline = engine::Ref::liveCount();
  {
    DictRowStore store;
    store.set(1, store.rowOf(kRecords[0]));
    store.set(2, store.rowOf(kRecords[3]));
    drain();
    // Stored compact: no engine object until a row is asked for.
    EXPECT_EQ(engine::Ref::liveCount(), baseline);
    engine::Dictionary* first = store.get(1);
    drain();
    const long withOne = engine::Ref::liveCount();
    EXPECT_GT(withOne, baseline);
    EXPECT_EQ(store.get(1), first);  // the same dictionary every time
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(engine::Ref::liveCount(), withOne);
    // Replaced, the made dictionary goes at once, as setObject releases.
    store.set(1, store.rowOf(kRecords[1]));
    EXPECT_EQ(engine::Ref::liveCount(), baseline);
    EXPECT_EQ(contents(store.get(1)), contents(TableDumpLoader::toDictRow(kRecords[1])));
    ASSERT_NE(store.get(2), nullptr);
    drain();
  }
  EXPECT_EQ(engine::Ref::liveCount(), baseline);
}

class CompactTablesTest : public tabletest::TableTest {
 protected:
  void TearDown() override {
    CLevelupExpXml::m_nMaxLv = 0;
    CVipInfoData::m_nMaxLv = 0;
  }
};

// Each dictionary table: a key read twice (the later row with a column
// repeated) and another key; the table answers each key with the dictionary
// of its last record, the same one every time.
TEST_F(CompactTablesTest, DumpTablesAnswerTheDictionaryOfTheirLastRecordOfAKey) {
  using Rows = std::function<engine::Dictionary*(engine::Node*, int)>;
  struct Case {
    const char* file;
    const char* key;
    std::function<engine::Node*()> load;
    Rows row;
  };
  const std::vector<Case> cases = {
      {"t_dict_vip.xml", "Fviplevel", [] { return CVipInfoData::create(); },
       [](engine::Node* t, int k) { return static_cast<CVipInfoData*>(t)->getVipInfo(k); }},
      {"t_dict_role_level_exp.xml", "Flevel", [] { return CLevelupExpXml::create(); },
       [](engine::Node* t, int k) { return static_cast<CLevelupExpXml*>(t)->getLevelupExpDic(k); }},
      {"t_dict_military.xml", "Flevel", [] { return CMilitaryRankXml::create(); },
       [](engine::Node* t, int k) {
         return static_cast<CMilitaryRankXml*>(t)->getMilitaryRankDic(k);
       }},
      {"t_dict_skill.xml", "Fid", [] { return CSkillDataXml::create(); },
       [](engine::Node* t, int k) { return static_cast<CSkillDataXml*>(t)->getSkillInfo(k); }},
      {"t_dict_general_skill.xml", "Flevel", [] { return CGeneralSkillData::create(); },
       [](engine::Node* t, int k) {
         return static_cast<CGeneralSkillData*>(t)->getSkillInfo(1, k);
       }},
  };
  testsupport::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<Row> rows = {
        {{"Ftype", "1"}, {c.key, "3"}, {"Fa", "1"}, {"Fname", "first"}},
        {{"Ftype", "1"}, {"Fa", "2"}, {c.key, "3"}, {"Fb", "x"}, {"Fa", "9"}, {"Fname", ""}},
        {{"Ftype", "1"}, {c.key, "4"}, {"Fa", "5"}},
    };
    write(c.file, dump(rows));
    engine::Node* table = c.load();
    ASSERT_NE(table, nullptr);
    scene_->addChild(table);
    EXPECT_EQ(contents(c.row(table, 3)), contents(TableDumpLoader::toDictRow(rows[1])));
    EXPECT_EQ(contents(c.row(table, 4)), contents(TableDumpLoader::toDictRow(rows[2])));
    EXPECT_EQ(c.row(table, 3), c.row(table, 3));
    EXPECT_EQ(c.row(table, 5), nullptr);
    table->removeFromParent();
  }
}

// The element tables: the later element of an id, a repeated attribute.
TEST_F(CompactTablesTest, ElementTablesAnswerTheRecordOfTheirLastElementOfAnId) {
  const std::string animations =
      "<AnimationConfig><Animation id=\"3\" name=\"a\"/>"
      "<Animation name=\"b\" id=\"3\" path=\"p@\" name=\"c\" start=\"\"/>"
      "<Animation id=\"4\" name=\"d\"/></AnimationConfig>";
  const std::string entities =
      "<EntityConfig><Entity id=\"7\" type=\"100\"/>"
      "<Entity type=\"101\" id=\"7\" desc=\"x\" type=\"102\"/>"
      "<Entity id=\"8\" type=\"103\"/></EntityConfig>";
  testsupport::LogCapture log;
  RapidXmlDocument a, e;
  ASSERT_TRUE(a.parse(animations, "animation.xml"));
  ASSERT_TRUE(e.parse(entities, "entity.xml"));
  auto element = [](RapidXmlDocument& doc, const char* root, int index) {
    rapidxml::xml_node<>* n = doc.root(root)->first_node();
    while (index-- > 0) n = n->next_sibling();
    return n;
  };
  auto* anim = load<CAnimationConfig>("animation.xml", animations);
  auto* units = load<CUnitConfig>("entity.xml", entities);
  ASSERT_NE(anim, nullptr);
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(contents(anim->getAnimationInfo(3)),
            contents(ShareFunction::GetXmlLine(element(a, "AnimationConfig", 1))));
  EXPECT_EQ(contents(anim->getAnimationInfo(4)),
            contents(ShareFunction::GetXmlLine(element(a, "AnimationConfig", 2))));
  EXPECT_EQ(anim->getAnimationInfo(3), anim->getAnimationInfo(3));
  EXPECT_EQ(contents(units->getUnitInfo(7)),
            contents(ShareFunction::GetXmlLine(element(e, "EntityConfig", 1))));
  EXPECT_EQ(units->GetUnitType(7), 102);
  EXPECT_EQ(contents(units->getUnitInfo(8)),
            contents(ShareFunction::GetXmlLine(element(e, "EntityConfig", 2))));
  EXPECT_EQ(units->getUnitInfo(7), units->getUnitInfo(7));
  EXPECT_EQ(units->GetUnitParts(7), units->GetUnitParts(7));
}

}  // namespace
