#pragma once
// A shader program record. Nothing is compiled headless: the program keeps
// the source file names, attribute bindings and whether it was linked, which
// is how tests observe a node's look (a grey program versus the standard
// one). Main thread.

#include <map>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class GLProgram : public Ref {
 public:
  // Standard attribute names and locations.
  static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
  static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
  static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
  enum { VERTEX_ATTRIB_POSITION = 0, VERTEX_ATTRIB_COLOR = 1, VERTEX_ATTRIB_TEX_COORD = 2 };

  // Key of the standard position-texture-colour program without a model-view
  // matrix in the program cache.
  static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP =
      "ShaderPositionTextureColor_noMVP";

  static GLProgram* createWithFilenames(const std::string& vertexFile,
                                        const std::string& fragmentFile);
  GLProgram() = default;

  // False, with one log line, when either source file cannot be found.
  bool initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
  void bindAttribLocation(const std::string& name, int index) { attributes_[name] = index; }
  // Always succeeds headless.
  bool link() {
    linked_ = true;
    return true;
  }
  void updateUniforms() { ++uniformUpdates_; }
  void use() {}

  const std::string& getVertexShaderName() const { return vertexFile_; }
  const std::string& getFragmentShaderName() const { return fragmentFile_; }
  // -1 when `name` was never bound.
  int getAttribLocation(const std::string& name) const {
    auto it = attributes_.find(name);
    return it == attributes_.end() ? -1 : it->second;
  }
  const std::map<std::string, int>& getAttributeBindings() const { return attributes_; }
  bool isLinked() const { return linked_; }
  int getUniformUpdateCount() const { return uniformUpdates_; }

 private:
  std::string vertexFile_;
  std::string fragmentFile_;
  std::map<std::string, int> attributes_;
  bool linked_ = false;
  int uniformUpdates_ = 0;
};

}  // namespace engine
