#pragma once
// Creates objects by class name for the layout reader (the game registers its
// own widget classes).
//
// A creator returns a new object the way `create()` does (autoreleased) or
// null. create(className) gives null for an unknown name. Registering a name
// again replaces its creator. The registry is a type table, not per-run state,
// so the engine reset leaves it alone. Main thread only.

#include <functional>
#include <string>
#include <unordered_map>

namespace engine {

class Ref;

class ObjectFactory {
 public:
  using Creator = std::function<Ref*()>;

  static ObjectFactory* getInstance();

  void registerType(const std::string& className, Creator creator);
  void unregisterType(const std::string& className);
  bool isRegistered(const std::string& className) const;
  Ref* create(const std::string& className) const;

 private:
  ObjectFactory() = default;
  std::unordered_map<std::string, Creator> creators_;
};

}  // namespace engine
