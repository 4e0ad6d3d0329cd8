#include "data/CLoginConfig.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>

#include "data/ConfigFile.h"
#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/IPublicData.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "session/CFileDownload.h"
#include "session/PlatformBridge.h"
#include "widgets/ShareFunction.h"

CLoginConfig* m_pConfig = nullptr;

namespace {

const char* kPath = "config/login.xml";

std::string attr(const tinyxml2::XMLElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? v : "";
}

int intAttr(const tinyxml2::XMLElement* e, const char* name) {
  return ConfigRow::toInt(e->Attribute(name));
}

float floatAttr(const tinyxml2::XMLElement* e, const char* name) {
  return ConfigRow::toFloat(e->Attribute(name));
}

// Set by the host before launch; empty host means the file's addresses hold.
struct {
  std::string host;
  int gamePort = 0;
  int httpPort = 0;
} g_override;

// `url` with its scheme-and-authority part replaced by the overriding HTTP
// address; unchanged when there is no override.
std::string overriddenUrl(const std::string& url) {
  if (g_override.host.empty()) return url;
  const size_t scheme = url.find("://");
  const size_t pathStart =
      scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
  const std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
  return "http://" + g_override.host + ":" + std::to_string(g_override.httpPort) + path;
}

// A platform user id for a device that has none yet: ten decimal digits that
// still fit a signed 32-bit number, as a time in seconds would, but drawn
// from the system's random source so that two devices started in the same
// second do not share it and nobody can guess it from the start time.
std::string newPlatformUid() {
  std::random_device source;
  std::uniform_int_distribution<uint32_t> draw(1000000000u, 2147483647u);
  return std::to_string(draw(source));
}

}  // namespace

void CLoginConfig::setServerOverride(const std::string& host, int gamePort, int httpPort) {
  g_override.host = host;
  g_override.gamePort = gamePort;
  g_override.httpPort = httpPort;
}

CLoginConfig::CLoginConfig() {}

CLoginConfig::~CLoginConfig() {
  engine::UserDefault::getInstance()->setIntegerForKey(
      "offline_time", static_cast<int>(engine::Clock::wallSeconds()));
  if (m_pConfig == this) m_pConfig = nullptr;
}

CLoginConfig* CLoginConfig::create() { return ConfigTable::create<CLoginConfig>(); }

bool CLoginConfig::init() {
  if (!Node::init()) return false;
  bool ok = initWithXml(kPath);
  if (ok) m_pConfig = this;
  return ok;
}

CLoginConfig* CLoginConfig::getLoginConfig() { return m_pConfig; }

bool CLoginConfig::initWithXml(const std::string& path) {
  using namespace tinyxml2;
  std::string text;
  if (!ConfigFile::read(path, "can not read m_xml file", text)) return false;
  XMLError err = m_doc.Parse(text.data(), text.size());
  if (err != XML_SUCCESS) {
    engine::log("Parse xml(%s) error = %d", ConfigFile::baseName(path).c_str(),
                static_cast<int>(err));
    return false;
  }
  XMLElement* root = m_doc.RootElement();
  if (!root || std::string(root->Name()) != "LoginConfig") {
    engine::log("login configuration %s: root is not LoginConfig", path.c_str());
    return false;
  }
  // Checked before the server list is fetched: without a design size the
  // client cannot lay out a single screen.
  if (!root->FirstChildElement("Resolution")) {
    engine::log("login configuration %s has no Resolution", path.c_str());
    return false;
  }

  if (const XMLElement* server = root->FirstChildElement("Server")) readServers(server);
  if (!chooseResolution(root)) return false;
  if (const XMLElement* platform = root->FirstChildElement("Platform")) readPlatform(platform);
  return true;
}

void CLoginConfig::readServers(const tinyxml2::XMLElement* server) {
  SERVER_STRUCT fallback;
  fallback.sid = 1;
  fallback.ip = attr(server, "domain");
  fallback.port = intAttr(server, "port");
  fallback.name = attr(server, "name");
  m_nLastSid = engine::UserDefault::getInstance()->getIntegerForKey("lastsid", -1);

  if (!g_override.host.empty()) {
    fallback.ip = g_override.host;
    fallback.port = g_override.gamePort;
  }
  // The main thread waits for this fetch before the login screen can show: a
  // list host that accepts and stays silent may hold it only for the list's
  // own short limit, never for the general transfer limit.
  GET_PARAM fetch;
  fetch.url = overriddenUrl(attr(server, "url"));
  fetch.connectTimeoutMs = std::min(fetch.connectTimeoutMs, kServerListTimeoutMs);
  fetch.transferTimeoutMs = kServerListTimeoutMs;
  const std::string& url = fetch.url;
  std::vector<SERVER_STRUCT> fetched;
  bool ok =
      !url.empty() && CFileDownload::GetContent(&fetch) && ServerList::parse(fetch.body, fetched);
  if (ok) {
    for (const SERVER_STRUCT& s : fetched) {
      if (s.sid == m_nLastSid) m_sLastServerName = s.name;
    }
    m_vServerList = std::move(fetched);
  } else {
    engine::log("server list from %s not available, offering %s", url.c_str(),
                fallback.name.c_str());
    fallback.sid = m_nLastSid;
    m_vServerList.assign(1, fallback);
  }
}

bool CLoginConfig::chooseResolution(const tinyxml2::XMLElement* root) {
  long long memory = PlatformBridge::getInstance()->getTotalMemorySize();
  engine::log("getTotalMemorySize = %ld", static_cast<long>(memory));
  const int preferred = memory >= kLargeMemory ? kLargeMemoryClass : -1;

  float frameHeight = 0;
  if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
    frameHeight = view->getFrameSize().height;
  }
  // With the elements in order of falling design height, the first that fits
  // the screen is taken; a device with that much memory stops at the first
  // class-2 element unless an earlier one already fits. Without a stop the
  // last element's values stay.
  for (const tinyxml2::XMLElement* r = root->FirstChildElement("Resolution"); r;
       r = r->NextSiblingElement("Resolution")) {
    m_fInitScale = floatAttr(r, "init");
    m_fMaxScale = floatAttr(r, "max");
    RESOLUTION = intAttr(r, "type");
    DEFAULT_RESOLUTION = ShareFunction::strToSize(r->Attribute("size"));
    engine::log("RESOLUTION = %d DEFAULT_RESOLUTION = %f * %f", RESOLUTION,
                DEFAULT_RESOLUTION.width, DEFAULT_RESOLUTION.height);
    if ((preferred >= 0 && preferred == RESOLUTION) || frameHeight >= DEFAULT_RESOLUTION.height) {
      break;
    }
  }
  if (!(DEFAULT_RESOLUTION.width > 0) || !(DEFAULT_RESOLUTION.height > 0)) {
    engine::log("login configuration: Resolution %d has no design size", RESOLUTION);
    return false;
  }
  return true;
}

void CLoginConfig::readPlatform(const tinyxml2::XMLElement* platform) {
  engine::UserDefault* store = engine::UserDefault::getInstance();
  IPublicData::m_nPid = intAttr(platform, "pid");
  IPublicData::m_nChannel = intAttr(platform, "channel");
  IPublicData::m_nSid = intAttr(platform, "sid");
  m_nVer = store->getIntegerForKey("ver", 0);
  if (m_nVer < 1) m_nVer = intAttr(platform, "ver");
  m_sUpdateUrl = overriddenUrl(attr(platform, "update"));

  std::string puid = store->getStringForKey("puid", "");
  IPublicData::m_nOfflineTime = store->getIntegerForKey("offline_time", 0);
  IPublicData::m_ArenaReportOfflineTime = store->getIntegerForKey("arena_reporttime", 0);
  const int now = static_cast<int>(engine::Clock::wallSeconds());
  if (puid.empty()) puid = newPlatformUid();
  if (IPublicData::m_ArenaReportOfflineTime == 0) {
    IPublicData::m_ArenaReportOfflineTime = now;
    store->setIntegerForKey("arena_reporttime", now);
  }
  store->setStringForKey("puid", puid);
  IPublicData::m_sPUid = puid;
}

void CLoginConfig::getServerList(std::vector<SERVER_STRUCT>& list, int& lastSid) const {
  list = m_vServerList;
  lastSid = m_nLastSid;
}

void CLoginConfig::setLoginSid(int sid) {
  m_nLastSid = sid;
  for (const SERVER_STRUCT& s : m_vServerList) {
    if (s.sid == sid) {
      m_sLastServerName = s.name;
      break;
    }
  }
  engine::UserDefault::getInstance()->setIntegerForKey("lastsid", sid);
}

void CLoginConfig::setVer(int ver) {
  m_nVer = ver;
  tinyxml2::XMLElement* root = m_doc.RootElement();
  tinyxml2::XMLElement* platform = root ? root->FirstChildElement("Platform") : nullptr;
  if (platform) {
    platform->SetAttribute("ver", ver);
    engine::log("setVer %d", ver);
  }
  // The packaged resources are read-only to the game; the updated copy goes
  // to the writable path, where the data-file update puts its files.
  engine::FileUtils* files = engine::FileUtils::getInstance();
  std::string target = files->getWritablePath() + kPath;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
  tinyxml2::XMLPrinter printer;
  m_doc.Print(&printer);
  files->writeStringToFile(
      std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0), target);
  engine::UserDefault::getInstance()->setIntegerForKey("ver", ver);
}
