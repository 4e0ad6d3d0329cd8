/*
 * Accepts a vertex and fragment shader pair by checking that both files exist, then records their
 * names; nothing is read or compiled here.
 */
#include "engine/scene/GLProgram.h"

#include "engine/core/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile,
                                          const std::string& fragmentFile) {
  auto* p = new GLProgram();
  if (!p->initWithFilenames(vertexFile, fragmentFile)) {
    delete p;
    return nullptr;
  }
  p->autorelease();
  return p;
}

bool GLProgram::initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
  FileUtils* files = FileUtils::getInstance();
  // Both names are checked before either is stored, so a failed call leaves the object's earlier
  // names untouched.
  for (const std::string* name : {&vertexFile, &fragmentFile}) {
    if (!files->isFileExist(*name)) {
      log("shader: cannot find %s", name->c_str());
      return false;
    }
  }
  vertexFile_ = vertexFile;
  fragmentFile_ = fragmentFile;
  return true;
}

}  // namespace engine
