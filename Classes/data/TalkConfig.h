#pragma once
// The dialogue table, "config/talk.xml" (an element layout read with
// RapidXML): the conversations that scripts show, each an ordered list of
// lines with a speaker portrait, a side and a text.
//
//   <TalkConfig><Talk id="1"><Element person="2" pos="0" text="..."/></Talk></TalkConfig>
//
// A later talk of an id replaces the earlier one. A child of the main scene
// under tag 17. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class TalkConfig : public engine::Node {
 public:
  struct TALK_INFO {
    int person = 0;  // portrait number
    int pos = 0;     // 0 left, 1 right
    std::string text;
  };

  TalkConfig();
  ~TalkConfig() override;

  static TalkConfig* create();
  // Logs "before TalkConfig::init", loads the file, takes tag 17 and logs
  // "after TalkConfig::init"; false when the load fails.
  bool init() override;
  // False for an empty or unreadable file ("can not read xml file") or text
  // that is not well-formed; a file without the root loads with no talks.
  bool initWithXml(const std::string& path);
  bool loadText(std::string_view text, const std::string& fileName);

  static TalkConfig* getTalkConfig();

  // Appends the talk's lines in file order (out is not cleared). An unknown
  // id appends nothing and still answers true; false only without talks.
  bool getTalkInfo(int id, std::vector<TALK_INFO>& out) const;

 private:
  engine::Dictionary* m_pTalks = nullptr;  // id -> array of line records, retained
};
