/*
 * Reads a map file whole and hands its text to the engine's parser, passing readFile along as the
 * loader for the files it refers to.
 */
#include "support/TmxFile.h"

#include <fstream>
#include <sstream>

namespace testsupport {

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

std::unique_ptr<engine::TMXMapInfo> parseTmxFile(const std::string& path) {
  std::string xml;
  if (!readFile(path, xml)) return nullptr;
  return engine::TMXParser::parse(xml, path, readFile);
}

}  // namespace testsupport
