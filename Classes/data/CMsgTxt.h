#pragma once
// The message text table, "config/msg_txt.xml": every text the player sees,
// by number.
//
//   <MsgTxt><txt id="27">Not enough diamonds</txt>...</MsgTxt>
//
// Created by the main scene's init and kept as its child under tag 3.
// Read-only after loading; main thread only. A missing id answers "" and is
// not logged.

#include <map>
#include <string>

#include "engine/scene/Node.h"

class CMsgTxt : public engine::Node {
 public:
  CMsgTxt();
  ~CMsgTxt() override;

  static CMsgTxt* create();
  // Loads "config/msg_txt.xml" and on success takes tag 3. Logs no line of
  // its own.
  bool init() override;
  // False when the file is empty or unreadable ("can not read xml file") or
  // not well-formed. A file without the MsgTxt root loads as an empty table.
  bool initWithXml(const std::string& path);
  // Parses text already read; `fileName` names it in log lines.
  bool loadText(const std::string& text, const std::string& fileName);

  // The text of `id` from the table under tag 3 of the running scene; "" when
  // there is no such table or no such id.
  static std::string getMsgTxt(int id);
  std::string getTxt(int id) const;

 private:
  std::map<int, std::string> m_mapTxt;
};
