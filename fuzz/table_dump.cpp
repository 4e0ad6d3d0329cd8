// Arbitrary bytes as a table dump read with TinyXML-2, in both log styles,
// each record turned into a map row as the tables do.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/CSysParam.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const engine::LogSink quiet = engine::setLogSink([](const std::string&) {});
  (void)quiet;
  size_t fields = 0;
  RecordSink sink = [&](const DumpRecord& record) {
    MapRow row = TableDumpLoader::toMapRow(record);
    fields += row.size();
  };
  const char* text = reinterpret_cast<const char*>(data);
  TableDumpLoader::parseWithTinyXml(text, size, "t_dict_fuzz.xml", TableDumpLoader::LogStyle::Plain,
                                    sink);
  TableDumpLoader::parseWithTinyXml(text, size, "t_dict_fuzz.xml", TableDumpLoader::LogStyle::Named,
                                    sink);
  // The system parameters as loaded at start-up, then asked.
  CSysParam::m_mapSysParam.clear();
  CSysParam::loadText(std::string(text, size), "t_dict_system_param.xml");
  (void)CSysParam::goldToDiamond(-250);
  (void)CSysParam::timeToDiamond(61);
  (void)CSysParam::cdAddStamina();
  return 0;
}
