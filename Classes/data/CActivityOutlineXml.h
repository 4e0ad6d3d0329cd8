#pragma once
// The activity outline table, "config/t_dict_activity_outline.xml" (a table
// dump read with TinyXML-2 into dictionary rows): one row per activity of the
// activities screen, in file order, each keeping only Fid, Fshow_type, Fname,
// Fimage and Fdesc.
//
// The rows live in the class-wide array m_pArrActivityOutlineData, null until
// the table loads and again after it is destroyed. A child of the main scene
// under tag 24. Main thread only.

#include <string>

#include "data/TableDumpLoader.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class CActivityOutlineXml : public engine::Node {
 public:
  CActivityOutlineXml();
  ~CActivityOutlineXml() override;

  static CActivityOutlineXml* create();
  // Logs "before CActivityOutlineXml::init", loads the file, takes tag 24 and
  // logs "after CActivityOutlineXml::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CActivityOutlineXml* getActivityOutlineXml();
  // Every row in file order, or null before loading.
  static engine::Array* getActivityOutlineData() { return m_pArrActivityOutlineData; }
  // The first row whose integer Fid is `id`, or null.
  engine::Dictionary* getActivityDicById(int id) const;

  static engine::Array* m_pArrActivityOutlineData;  // retained by the table

 private:
  bool begin();
  void addRecord(const DumpRecord& record);
};
