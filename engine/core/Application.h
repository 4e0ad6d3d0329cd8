#pragma once
// The application object the host drives. The game derives from it and
// overrides the four hooks; the host calls the entry points (launch,
// enterBackground, enterForeground) on the main thread.
//
// After the background and foreground hooks the custom events
// "app_background" and "app_foreground" are dispatched. openURL goes to a
// replaceable handler; by default it is recorded (openedURLs) and succeeds.

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct GLContextAttrs {
  int redBits = 8;
  int greenBits = 8;
  int blueBits = 8;
  int alphaBits = 8;
  int depthBits = 24;
  int stencilBits = 8;
  int multisamplingCount = 0;
};

class Application {
 public:
  using URLHandler = std::function<bool(const std::string& url)>;

  Application();
  virtual ~Application();
  // The one application object (the most recently constructed one), or null.
  static Application* getInstance();

  // Hooks.
  virtual bool applicationDidFinishLaunching() { return true; }
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void initGLContextAttrs() {}

  // Host entry points.
  // initGLContextAttrs, then applicationDidFinishLaunching; returns its result.
  bool launch();
  void enterBackground();
  void enterForeground();

  virtual bool openURL(const std::string& url);

  // Records the attributes the game asks for (from initGLContextAttrs).
  static void setGLContextAttrs(const GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();
  static bool hasGLContextAttrs();

  static void setURLHandler(URLHandler handler);
  static std::vector<std::string> openedURLs();
  // Clears the recorders (the engine reset does this).
  static void resetRecorders();
};

}  // namespace engine
