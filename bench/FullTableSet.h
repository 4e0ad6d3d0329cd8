#pragma once
// The full-size table set the table and home-base benches share: a copy of
// the sample resources in a fresh temporary folder (removed at exit) whose
// tables hold a few thousand rows each (buildings 3,000 rows, troops 2,000,
// entities 1,000, animations 2,000, stages 1,000, ...). Every sample row stays
// and the generated rows take ids clear of the sample's, so the devserver's
// scenario finds its home base whole; the small tables are the sample's rows
// repeated. Included by one bench program each.

#include <stdlib.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fulltables {

constexpr int kBuildingKinds = 300;  // x 10 levels
constexpr int kTroopKinds = 200;     // x 10 levels
constexpr int kEntities = 1000;
constexpr int kAnimations = 2000;
constexpr int kStages = 1000;
constexpr int kBosses = 300;
constexpr int kWeapons = 300;

// The generated rows take ids of their own, clear of the sample's, which stay
// in every table so the home base of the devserver's scenario is whole.
constexpr int kFirstBuilding = 50001;
constexpr int kFirstTroop = 60001;
constexpr int kFirstOtherEntity = 80001;
constexpr int kFirstBoss = 200001;
constexpr int kFirstWeapon = 1001;
constexpr int kFirstAnimation = 1001;

inline std::string field(const std::string& name, const std::string& value) {
  return "<field name=\"" + name + "\">" + value + "</field>";
}

inline std::string dump(const std::vector<std::string>& rows) {
  std::string t = "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n<table_data>\n";
  for (const std::string& r : rows) t += "<row>" + r + "</row>\n";
  return t + "</table_data></database></mysqldump>\n";
}

inline std::string buildingRow(int id, int level) {
  std::string r = field("Fid", std::to_string(id)) + field("Ftype", std::to_string(id % 3 + 1)) +
                  field("Flevel", std::to_string(level)) + field("Fname", "Building") +
                  field("Fdesc", "A building of the base") + field("Fbuild_max", "1,2,3,4,5,6") +
                  field("Fvip_max", "0,1,2") + field("Fhead_level", std::to_string(level));
  const char* numeric[] = {"Fconsume_time",    "Fconsume_gold",    "Fconsume_steel",
                           "Fconsume_oil",     "Fconsume_diamond", "Fconsume_point_type",
                           "Fconsume_point",   "Fgold_max",        "Fsteel_max",
                           "Foil_max",         "Fbring_type",      "Fbring_resource",
                           "Fblood",           "Fsoldier_max",     "Fground_attack",
                           "Fair_attack",      "Fground_str",      "Fair_str",
                           "Fattack_multiply", "Fdamage_type",     "Frange_of_fire",
                           "Fspeed_of_fire",   "Fdamage_range",    "Fattack_cd",
                           "Fdefense"};
  int i = 0;
  for (const char* c : numeric) r += field(c, std::to_string((id + level * 7 + i++) % 900));
  return r + field("Fattack_favour", "20001,20002");
}

inline std::string troopRow(int id, int level) {
  std::string r = field("Fid", std::to_string(id)) + field("Ftype", std::to_string(id % 2 + 1)) +
                  field("Flevel", std::to_string(level)) + field("Fname", "Troop") +
                  field("Fdesc", "A troop kind") + field("Fattack_favour", "0") +
                  field("Ffavour_desc", "Anything");
  const char* numeric[] = {"Flevelup_consume_gold",
                           "Flevelup_consume_steel",
                           "Flevelup_consume_oil",
                           "Flevelup_time",
                           "Flevelup_needed",
                           "Fproduce_consume_steel",
                           "Fproduce_time",
                           "Fcamp_level",
                           "Fhead_level",
                           "Fpopulation",
                           "Fblood",
                           "Fground_attack",
                           "Fair_attack",
                           "Fground_str",
                           "Fair_str",
                           "Fattack_multiply",
                           "Fdamage_type",
                           "Frange_of_fire",
                           "Fmove_speed",
                           "Fspeed_of_fire",
                           "Fdefense",
                           "Fdamage_range"};
  int i = 0;
  for (const char* c : numeric) r += field(c, std::to_string((id + level * 3 + i++) % 500));
  return r;
}

constexpr int kSampleCopies = 100;  // the sample tables repeated to full size

// The generated resource root, removed at exit: a copy of the sample
// resources whose tables are the full-size ones.
struct FullSet {
  std::string dir;
  std::vector<std::string> texts;  // every generated file, for the reference pass
  ~FullSet() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

inline std::string readSample(const std::string& name) {
  std::ifstream in(std::string(GAME_RESOURCE_DIR) + "/config/" + name, std::ios::binary);
  if (!in) std::abort();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The element holding a table's rows: the root, or a dump's table_data.
inline tinyxml2::XMLElement* rowsOf(tinyxml2::XMLDocument& doc) {
  tinyxml2::XMLElement* rows = doc.RootElement();
  if (rows == nullptr) std::abort();
  if (tinyxml2::XMLElement* db = rows->FirstChildElement("database")) {
    rows = db->FirstChildElement("table_data");
    if (rows == nullptr) std::abort();
  }
  return rows;
}

inline std::string printed(const tinyxml2::XMLDocument& doc) {
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

// A sample table with every row repeated kSampleCopies times; copy k adds k *
// 100,000 to the row's id (the "id" attribute, or the first field of a dump
// row), so no two rows share one.
inline std::string grown(const std::string& text) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) std::abort();
  tinyxml2::XMLElement* rows = rowsOf(doc);
  std::vector<tinyxml2::XMLElement*> originals;
  for (tinyxml2::XMLElement* e = rows->FirstChildElement(); e; e = e->NextSiblingElement()) {
    originals.push_back(e);
  }
  for (int k = 1; k < kSampleCopies; ++k) {
    for (tinyxml2::XMLElement* e : originals) {
      auto* copy = e->DeepClone(&doc)->ToElement();
      if (copy->Attribute("id") != nullptr) {
        copy->SetAttribute("id", std::to_string(copy->IntAttribute("id") + k * 100000).c_str());
      } else if (tinyxml2::XMLElement* first = copy->FirstChildElement("field")) {
        first->SetText(
            std::to_string(std::atoi(first->GetText() ? first->GetText() : "0") + k * 100000)
                .c_str());
      }
      rows->InsertEndChild(copy);
    }
  }
  return printed(doc);
}

// The sample table `name` with the generated table's rows after its own.
inline std::string withSampleRows(const char* name, const std::string& generated) {
  const std::string text = readSample(name);
  tinyxml2::XMLDocument doc, more;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS ||
      more.Parse(generated.data(), generated.size()) != tinyxml2::XML_SUCCESS) {
    std::abort();
  }
  tinyxml2::XMLElement* rows = rowsOf(doc);
  for (tinyxml2::XMLElement* e = rowsOf(more)->FirstChildElement(); e;
       e = e->NextSiblingElement()) {
    rows->InsertEndChild(e->DeepClone(&doc));
  }
  return printed(doc);
}

inline void writeFile(FullSet& set, const std::string& name, const std::string& text) {
  std::string path = set.dir + "config/" + name;
  std::ofstream(path, std::ios::binary) << text;
  set.texts.push_back(text);
}

// Entity ids of the generated rows: the building kinds, the troop kinds, the
// bosses, then others.
inline int entityId(int k) {
  if (k < kBuildingKinds) return kFirstBuilding + k;
  k -= kBuildingKinds;
  if (k < kTroopKinds) return kFirstTroop + k;
  k -= kTroopKinds;
  if (k < kBosses) return kFirstBoss + k;
  return kFirstOtherEntity + k - kBosses;
}

inline const FullSet& fullSet() {
  static const FullSet set = [] {
    FullSet s;
    char pattern[] = "/tmp/bench-tables-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    s.dir = std::string(pattern) + "/";
    std::error_code ec;
    std::filesystem::copy(GAME_RESOURCE_DIR, s.dir, std::filesystem::copy_options::recursive, ec);
    if (ec) std::abort();

    std::vector<std::string> rows;
    for (int k = 0; k < kBuildingKinds; ++k)
      for (int l = 1; l <= 10; ++l) rows.push_back(buildingRow(kFirstBuilding + k, l));
    writeFile(s, "t_dict_buildings.xml", withSampleRows("t_dict_buildings.xml", dump(rows)));
    rows.clear();
    for (int k = 0; k < kTroopKinds; ++k)
      for (int l = 1; l <= 10; ++l) rows.push_back(troopRow(kFirstTroop + k, l));
    writeFile(s, "t_dict_soldiers.xml", withSampleRows("t_dict_soldiers.xml", dump(rows)));
    rows.clear();
    for (int k = 0; k < kBosses; ++k) {
      rows.push_back(
          field("Fid", std::to_string(kFirstBoss + k)) + field("Fname", "Boss") +
          field("Fblood", "5000") + field("Fblood_up", "400") + field("Fground_attack", "200") +
          field("Fground_attack_up", "20") + field("Fair_attack", "50") +
          field("Fair_attack_up", "5") + field("Fspeed", "1.2") + field("Fspeed_up", "0.05") +
          field("Fres_active", "100") + field("Fres_base", "200") + field("Fres_up", "50"));
    }
    writeFile(s, "t_dict_hero_new.xml", withSampleRows("t_dict_hero_new.xml", dump(rows)));
    rows.clear();
    // Stages go on from the sample's last one.
    for (int k = 13; k <= kStages; ++k) {
      rows.push_back(field("Fid", std::to_string(k)) + field("Fname", "Stage") +
                     field("Fstamina", "6") + field("Fuser_level", "3") + field("Fexp", "60") +
                     field("Fposx", "100") + field("Fposy", "200") + field("Fdrop1_type", "1") +
                     field("Funit1", "10001"));
    }
    writeFile(s, "t_dict_pve.xml", withSampleRows("t_dict_pve.xml", dump(rows)));

    std::string w = "<WeaponConfig>\n";
    for (int k = 0; k < kWeapons; ++k) {
      w += "<Weapon id=\"" + std::to_string(kFirstWeapon + k) +
           "\" type=\"cannon\" range=\"300\">"
           "<Status type=\"3\" pos=\"1\" animation=\"1\"/><Status type=\"4\" animation=\"2\"/>"
           "<Bullet type=\"1\" speed=\"600\"/><Bullet type=\"1\" speed=\"600\" delay=\"0.1\"/>"
           "</Weapon>\n";
    }
    writeFile(s, "weapon.xml", withSampleRows("weapon.xml", w + "</WeaponConfig>\n"));
    std::string e = "<EntityConfig path=\"5\">\n";
    for (int k = 0; k < kEntities; ++k) {
      e += "<Entity id=\"" + std::to_string(entityId(k)) + "\" type=\"100\" weapon=\"" +
           std::to_string(kFirstWeapon + k % kWeapons) +
           "\" air_weapon=\"0\" desc=\"Unit\">"
           "<Prop value=\"1,2,3\"/><Tile value=\"0,0;1,0;0,1;1,1\"/><Place value=\"0,8\"/>"
           "<SpriteFrame path=\"unit@%d.plist\"/>"
           "<Part name=\"body\" num=\"8\"><Status type=\"1\" path=\"u_%d.png\"/>"
           "<Status type=\"2\" action=\"1\" count=\"4\"/></Part>"
           "<Effect type=\"6\" id=\"3\"/><Sound type=\"3\" id=\"2\"/><Sound type=\"6\" id=\"7\"/>"
           "</Entity>\n";
    }
    writeFile(s, "entity.xml", withSampleRows("entity.xml", e + "</EntityConfig>\n"));
    std::string a = "<AnimationConfig>\n";
    for (int k = 0; k < kAnimations; ++k) {
      a += "<Animation id=\"" + std::to_string(kFirstAnimation + k) +
           "\" name=\"fx_%02d.png\" path=\"fx@\" start=\"1\" end=\"8\" delay=\"0.05\" "
           "repeat=\"0\" offset=\"0,10\"/>\n";
    }
    writeFile(s, "animation.xml", withSampleRows("animation.xml", a + "</AnimationConfig>\n"));
    // The other tables: the sample set's rows repeated to full size, each
    // copy under ids of its own. The preload list names files, so it stays
    // the sample's.
    for (const char* name :
         {"t_dict_stamina.xml", "t_dict_system_param.xml", "sound.xml", "skill.xml",
          "t_dict_skill.xml", "talk.xml", "t_dict_military.xml", "t_dict_role_level_exp.xml",
          "t_dict_legion_authority.xml", "t_dict_vip.xml", "t_dict_pve_progress_rewards.xml",
          "t_dict_activity_outline.xml", "t_dict_boss_hurt_reward.xml",
          "t_dict_general_skill.xml"}) {
      writeFile(s, name, grown(readSample(name)));
    }
    for (const char* name : {"res_list.xml"}) writeFile(s, name, readSample(name));
    return s;
  }();
  return set;
}

}  // namespace fulltables
