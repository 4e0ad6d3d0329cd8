#pragma once
// Named shader programs. Holds the standard position-texture-colour program
// without a model-view matrix from the start, so restoring a node's normal
// look never needs a file. Main thread.

#include <map>
#include <string>

namespace engine {

class GLProgram;

class GLProgramCache {
 public:
  static GLProgramCache* getInstance();
  static void destroyInstance();

  // Null when no program has that key.
  GLProgram* getGLProgram(const std::string& key) const;
  // Retains `program`, replacing (and releasing) any program under `key`.
  void addGLProgram(GLProgram* program, const std::string& key);

 private:
  GLProgramCache();
  ~GLProgramCache();
  std::map<std::string, GLProgram*> programs_;
};

}  // namespace engine
