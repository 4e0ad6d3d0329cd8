#pragma once
// The resource list, "config/res_list.xml": the sprite sheets the first
// loading preloads, by name without extension, in file order (duplicates
// kept).
//
//   <ResList><res path="ui/common"/>...</ResList>
//
// Created by the one-time table creation during loading; a child of the main
// scene under tag 4. Main thread only.

#include <string>
#include <vector>

#include "engine/scene/Node.h"

class CResList : public engine::Node {
 public:
  CResList();
  ~CResList() override;

  static CResList* create();
  // Loads "config/res_list.xml" and on success takes tag 4. Logs no line of
  // its own.
  bool init() override;
  // False when the file is empty or unreadable ("can not read xml file") or
  // not well-formed. A file without the ResList root gives an empty list.
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  std::vector<std::string> getList() const { return m_vList; }
  // The list of the running scene's table under tag 4, or an empty list.
  static std::vector<std::string> getResList();
  // The sprite sheet of a list entry: "<name>.plist", or for a name ending in
  // '@' the sheet of the current resolution class, "<name><RESOLUTION>.plist".
  static std::string sheetFile(const std::string& name);

 private:
  std::vector<std::string> m_vList;
};
