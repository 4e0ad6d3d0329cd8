/*
 * Holds the ids of opened mails in a set and mirrors them in a small binary file. initData merges
 * the file into the set and then drops ids that are in neither mail list, so both lists have to be
 * filled before it is called. Adding or removing an id changes only the memory; it lasts beyond
 * the session once saveData has run.
 */
#include "social/CReadEmailConfig.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "engine/storage/Data.h"
#include "engine/storage/FileUtils.h"

namespace {

const char* const kFileName = "mail_read_flag.config";

// Works on unsigned values, so the result does not depend on the machine's byte order and no shift
// touches a sign bit. The bytes 2C 01 00 00 give 300.
int32_t readLittle(const unsigned char* p) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(u);
}

void writeLittle(int32_t value, std::vector<unsigned char>* out) {
  const uint32_t u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<unsigned char>((u >> shift) & 0xff));
}

}  // namespace

CReadEmailConfig* CReadEmailConfig::getInstance() {
  static CReadEmailConfig* instance = new CReadEmailConfig();
  return instance;
}

std::string CReadEmailConfig::filePath() { return engine::FileUtils::getInstance()->getWritablePath() + kFileName; }

void CReadEmailConfig::initData() {
  loadData();
  clearUselessData();
}

bool CReadEmailConfig::loadData() {
  const std::string path = filePath();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // A first run has no file yet; anything else that stops the open is a
    // failure the caller hears of.
    if (errno == ENOENT) return true;
    engine::log("CReadEmailConfig: cannot open %s", path.c_str());
    return false;
  }
  unsigned char word[4];
  if (std::fread(word, 1, 4, file) != 4) {
    std::fclose(file);
    engine::log("CReadEmailConfig: %s is shorter than its count; nothing loaded", path.c_str());
    return true;
  }
  const int32_t count = readLittle(word);
  if (count < 0) {
    std::fclose(file);
    engine::log("CReadEmailConfig: %s has a negative count (%d); nothing loaded", path.c_str(), count);
    return true;
  }
  // One id at a time: the count is never trusted for an allocation.
  int32_t read = 0;
  // Stops at the first incomplete id: a file of 10 bytes with the count 3 yields one id, and the 2
  // bytes left over are ignored.
  while (read < count && std::fread(word, 1, 4, file) == 4) {
    const int32_t id = readLittle(word);
    // Ids of 0 or less are skipped but still counted as read, so the length checks below compare
    // stored words, not accepted ids.
    if (id > 0) m_read.insert(id);
    ++read;
  }
  const bool trailing = read == count && std::fgetc(file) != EOF;
  std::fclose(file);
  if (read < count)
    engine::log("CReadEmailConfig: %s holds %d of its %d ids; loaded those", path.c_str(), read, count);
  else if (trailing)
    engine::log("CReadEmailConfig: %s is longer than its %d ids; the rest ignored", path.c_str(), count);
  return true;
}

bool CReadEmailConfig::saveData() {
  std::vector<unsigned char> bytes;
  int32_t count = 0;
  // The count goes into the file first, so it is taken beforehand with the same test as the
  // writing loop; the two tests must stay alike.
  for (int id : m_read)
    if (id > 0) ++count;
  bytes.reserve(4 + 4 * static_cast<size_t>(count));
  writeLittle(count, &bytes);
  for (int id : m_read)
    if (id > 0) writeLittle(id, &bytes);
  // Temporary file then rename: a kill mid-save leaves the old or the new set.
  return engine::FileUtils::getInstance()->writeDataToFile(engine::Data(bytes), filePath());
}

void CReadEmailConfig::clearUselessData() {
  std::set<int> current;
  for (const auto& mail : IPublicData::m_mail_list) current.insert(mail.id());
  for (const auto& mail : IPublicData::m_legion_notice_list) current.insert(mail.id());
  bool dropped = false;
  for (auto it = m_read.begin(); it != m_read.end();) {
    if (current.count(*it) == 0) {
      // erase returns the next element, so the iterator moves on by itself only in the other
      // branch.
      it = m_read.erase(it);
      dropped = true;
    } else {
      ++it;
    }
  }
  if (dropped) saveData();
}
