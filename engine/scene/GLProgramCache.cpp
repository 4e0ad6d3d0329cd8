/*
 * Keeps shader programs by key in one instance built on first use. The constructor seeds the map
 * with the standard program. Lookups return the stored pointer without retaining it, while
 * additions take a reference that the destructor gives back.
 */
#include "engine/scene/GLProgramCache.h"

#include "engine/core/EngineReset.h"
#include "engine/scene/GLProgram.h"

namespace engine {

namespace {
GLProgramCache* g_instance = nullptr;
}

GLProgramCache* GLProgramCache::getInstance() {
  if (g_instance == nullptr) {
    g_instance = new GLProgramCache();
    // The hook deletes the cache and nulls the pointer, so the next getInstance() builds a fresh
    // cache and registers the hook again.
    EngineReset::registerHook("GLProgramCache", [] { GLProgramCache::destroyInstance(); },
                              EngineReset::kOrderCaches);
  }
  return g_instance;
}

void GLProgramCache::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

GLProgramCache::GLProgramCache() {
  auto* standard = new GLProgram();
  standard->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION,
                               GLProgram::VERTEX_ATTRIB_POSITION);
  standard->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR);
  standard->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD,
                               GLProgram::VERTEX_ATTRIB_TEX_COORD);
  standard->link();
  programs_[GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP] = standard;
}

GLProgramCache::~GLProgramCache() {
  for (auto& p : programs_) p.second->release();
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
  auto it = programs_.find(key);
  return it == programs_.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
  if (program == nullptr) return;
  // Retained before the old entry is released, so adding a program again under its own key cannot
  // drop its last reference in between.
  program->retain();
  auto it = programs_.find(key);
  if (it != programs_.end()) it->second->release();
  programs_[key] = program;
}

}  // namespace engine
