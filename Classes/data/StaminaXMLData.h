#pragma once
// The stamina purchase table, "config/t_dict_stamina.xml" (a table dump read
// with TinyXML-2 into map rows): the diamond price and the stamina gained by
// the n-th purchase of the day, n counting from 1.
//
// The rows live in the class-wide list m_pStaminaArray in file order (rows of
// one Fid all stay; the first answers). All lookups are static and work
// without the node; a purchase number without a row costs 0 and gives 0. A
// child of the main scene under tag 20. Main thread only.

#include <string>
#include <vector>

#include "data/ConfigRow.h"
#include "engine/scene/Node.h"

class StaminaXMLData : public engine::Node {
 public:
  StaminaXMLData();
  ~StaminaXMLData() override;

  static StaminaXMLData* create();
  // Logs "before StaminaXMLData::init", loads the file, takes tag 20 and logs
  // "after StaminaXMLData::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  static bool loadText(const std::string& text, const std::string& fileName);

  static StaminaXMLData* getStaminaXMLData();

  // The first row whose integer Fid is n (the stored row), or null.
  static const MapRow* getStaminaData(int n);
  static int getStaminaBuyCost(int n);  // Fconsume_diamond, 0 without a row
  static int getStaminaBuyAdd(int n);   // Fadd_stamina, 0 without a row
  // The number of rows (priced purchases).
  static int getMaxBuyStamin() { return static_cast<int>(m_pStaminaArray.size()); }

  static std::vector<MapRow> m_pStaminaArray;
};
