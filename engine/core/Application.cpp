/*
 * Tracks the current application object and turns the host's calls into game hooks and custom
 * events. The requested GL attributes, URL handler and recorded URLs are process-wide, not per
 * object, and last until resetRecorders() clears them.
 */
#include "engine/core/Application.h"

#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/events/EventDispatcher.h"
#include "engine/storage/FileUtils.h"

namespace engine {
namespace {

Application* g_application = nullptr;
GLContextAttrs g_attrs;
bool g_attrsSet = false;
Application::URLHandler g_urlHandler;
std::vector<std::string> g_urls;

void registerReset() {
  // The constructor, openURL() and the setters all call this, so whichever runs first installs the
  // hook, even before an application object exists.
  static bool done = false;
  if (done) return;
  done = true;
  EngineReset::registerHook(
      "Application", [] { Application::resetRecorders(); }, EngineReset::kOrderManagers);
}

}  // namespace

Application::Application() {
  g_application = this;
  registerReset();
}

Application::~Application() {
  // An older object destroyed after a newer one was built must not clear the newer one's
  // registration.
  if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

bool Application::launch() {
  // A run killed in the middle of a save leaves the save's temporary file;
  // the next start clears them before anything reads or writes there.
  FileUtils::removeAbandonedTempFiles(FileUtils::getInstance()->getWritablePath());
  initGLContextAttrs();
  return applicationDidFinishLaunching();
}

void Application::enterBackground() {
  applicationDidEnterBackground();
  // getInstance() builds a Director if there is none; its new dispatcher lacks listeners added to
  // an earlier one.
  Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("app_background");
}

void Application::enterForeground() {
  applicationWillEnterForeground();
  Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("app_foreground");
}

bool Application::openURL(const std::string& url) {
  registerReset();
  // With a handler set, its result is returned and the URL is not recorded.
  if (g_urlHandler) return g_urlHandler(url);
  g_urls.push_back(url);
  return true;
}

void Application::setGLContextAttrs(const GLContextAttrs& attrs) {
  registerReset();
  g_attrs = attrs;
  g_attrsSet = true;
}

GLContextAttrs Application::getGLContextAttrs() { return g_attrs; }
bool Application::hasGLContextAttrs() { return g_attrsSet; }

void Application::setURLHandler(URLHandler handler) {
  registerReset();
  g_urlHandler = std::move(handler);
}

std::vector<std::string> Application::openedURLs() { return g_urls; }

void Application::resetRecorders() {
  // g_application is left alone, since the object outlives a reset of its recorders.
  g_attrs = GLContextAttrs();
  g_attrsSet = false;
  g_urlHandler = nullptr;
  g_urls.clear();
}

}  // namespace engine
