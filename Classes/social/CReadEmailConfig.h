#pragma once
// Which mails the player has read. A singleton created on first use; so far
// the flags live in memory only. Main thread.

#include <set>

class CReadEmailConfig {
 public:
  static CReadEmailConfig* getInstance();
  // Drops the flags of mails that are no longer among the player's mails.
  void initData();
  void setRead(int mailId) { m_read.insert(mailId); }
  bool isRead(int mailId) const { return m_read.count(mailId) != 0; }
  // Keeps the flags past this session; they live in memory only so far.
  void saveData() {}

 private:
  CReadEmailConfig() = default;
  std::set<int> m_read;
};
