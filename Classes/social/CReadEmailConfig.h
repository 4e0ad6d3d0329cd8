#pragma once
// Which mails and legion notices the player has opened, kept across sessions
// in "mail_read_flag.config" in the writable folder. A singleton created on
// first use and kept for the life of the process; main thread.
//
// The file: a little-endian int32 count N, then N little-endian int32 ids,
// each > 0, ascending; exactly 4 + 4 * N bytes. It is rewritten whole and
// atomically on each save, so a crash mid-save leaves the old or the new set.

#include <set>
#include <string>

class CReadEmailConfig {
 public:
  static CReadEmailConfig* getInstance();

  // loadData(), then clearUselessData().
  void initData();
  // Merges the file's ids into the set (the set is not emptied first). A
  // missing file loads nothing and counts as success; a file that cannot be
  // opened gives false. A malformed file (negative count, size not matching
  // the count) loads the whole ids present, at most the count, with one log
  // line naming the file.
  bool loadData();
  // Rewrites the file with the set's ids > 0. False, with one log line, when
  // the file could not be written; the set in memory stays.
  bool saveData();
  void addMailData(int id) { m_read.insert(id); }
  bool findMailData(int id) const { return m_read.count(id) != 0; }
  void delMailData(int id) { m_read.erase(id); }
  // Drops the ids of mails that are in neither of the player's mail lists and
  // saves the file when it dropped any.
  void clearUselessData();

  const std::set<int>& ids() const { return m_read; }
  // The writable folder followed by "mail_read_flag.config".
  static std::string filePath();

 private:
  CReadEmailConfig() = default;
  std::set<int> m_read;
};
