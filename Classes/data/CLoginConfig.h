#pragma once
// The login configuration, "config/login.xml", read once while the main scene
// initialises:
//
//   <LoginConfig>
//     <Server domain="127.0.0.1" port="18600" name="Local" url="http://.../serverlist"/>
//     <Resolution type="2" size="1280,720" init="1.0" max="2.0"/>   (one or more)
//     <Platform pid="1" channel="1" sid="1" ver="1" update="http://.../update/"/>
//   </LoginConfig>
//
// Loading fetches the server list (a JSON document at the Server's url) on
// the calling (main) thread, for at most kServerListTimeoutMs; chooses the
// resolution class (RESOLUTION, DEFAULT_RESOLUTION), fills the platform ids
// of IPublicData and restores the stored "puid" (a new random id when none is
// stored), "offline_time" and
// "arena_reporttime". A node of the main
// scene without a tag, reached through the global pointer m_pConfig. Main
// thread only.
//
// The load fails (create() gives null, m_pConfig stays null) when the file is
// unreadable, its root is not LoginConfig, it has no Resolution element, or
// the chosen Resolution has no positive design size: every screen divides by
// the design size.

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "data/Resolution.h"
#include "data/ServerList.h"
#include "engine/scene/Node.h"

class CLoginConfig : public engine::Node {
 public:
  // sid, ip (host name or address), port, name; copies copy all four.
  using SERVER_STRUCT = ServerEntry;

  // The memory figure from which a device prefers resolution class 2.
  static constexpr long long kLargeMemory = 1500000;
  static constexpr int kLargeMemoryClass = 2;
  // The whole server-list fetch, connection included, ends after this long
  // (it blocks the main thread at start-up); a failure offers the fallback.
  static constexpr long kServerListTimeoutMs = 5 * 1000;

  CLoginConfig();
  ~CLoginConfig() override;

  static CLoginConfig* create();
  bool init() override;
  bool initWithXml(const std::string& path);
  static CLoginConfig* getLoginConfig();
  // Points every later load at another server, for a host that runs the game
  // against a server of its choosing: the Server element's address becomes
  // `host`:`gamePort`, and the server list's and the data update's addresses
  // become http://`host`:`httpPort` with the file's paths. The servers the
  // list names are taken as listed. An empty `host` ends the override. The
  // kept document (what setVer saves) keeps the file's own addresses.
  static void setServerOverride(const std::string& host, int gamePort, int httpPort);

  // Replaces `list` with a copy of the server list and writes the last server
  // id (-1 when none was stored).
  void getServerList(std::vector<SERVER_STRUCT>& list, int& lastSid) const;
  // Remembers `sid` (stored under "lastsid"); the name of the first listed
  // server with that id becomes the last server name (kept when none has it).
  void setLoginSid(int sid);
  std::string getServerName() const { return m_sLastServerName; }
  std::string getUpdateUrl() const { return m_sUpdateUrl; }
  int getVer() const { return m_nVer; }
  // Sets the data version: into the kept document's Platform element, the
  // document saved as "config/login.xml" under the writable path (never over
  // the packaged file), and under the stored key "ver".
  void setVer(int ver);
  float getInitScale() const { return m_fInitScale; }
  float getMaxScale() const { return m_fMaxScale; }

 private:
  void readServers(const tinyxml2::XMLElement* server);
  bool chooseResolution(const tinyxml2::XMLElement* root);
  void readPlatform(const tinyxml2::XMLElement* platform);

  std::string m_sUpdateUrl;
  tinyxml2::XMLDocument m_doc;
  std::vector<SERVER_STRUCT> m_vServerList;
  int m_nLastSid = -1;
  std::string m_sLastServerName;
  float m_fInitScale = 0;
  float m_fMaxScale = 0;
  int m_nVer = 0;
};

extern CLoginConfig* m_pConfig;
