/*
 * Maps class names to creator functions in one process-wide table that is built on first use and
 * never destroyed.
 */
#include "engine/base/ObjectFactory.h"

namespace engine {

ObjectFactory* ObjectFactory::getInstance() {
  static ObjectFactory* factory = new ObjectFactory();
  return factory;
}

void ObjectFactory::registerType(const std::string& className, Creator creator) {
  creators_[className] = std::move(creator);
}

void ObjectFactory::unregisterType(const std::string& className) { creators_.erase(className); }

bool ObjectFactory::isRegistered(const std::string& className) const {
  return creators_.count(className) != 0;
}

Ref* ObjectFactory::create(const std::string& className) const {
  auto it = creators_.find(className);
  // An empty std::function can be registered and would throw when called, so it answers null like
  // an unknown name.
  if (it == creators_.end() || !it->second) return nullptr;
  return it->second();
}

}  // namespace engine
