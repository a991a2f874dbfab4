// A linked GLSL 3.30 program and its uniform locations by name.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "platform/base/math.h"

namespace platform {

class GlProgram {
 public:
  // None, with the compiler's log as an error line, when a stage does not compile or link.
  static std::unique_ptr<GlProgram> Build(const char* vertexSource, const char* fragmentSource);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  void Use() const;
  void Set(const char* name, float v);
  void Set(const char* name, int v);
  void Set(const char* name, Vector2 v);
  void Set(const char* name, Vector3 v);
  void Set(const char* name, Vector4 v);
  void Set(const char* name, const glm::mat3& m);
  void Set(const char* name, const Matrix4x4& m);

 private:
  explicit GlProgram(unsigned id) : id_(id) {}
  int Location(const char* name);

  unsigned id_;
  std::map<std::string, int, std::less<>> locations_;
};

// Points attributes 0, 1, ... of the bound vertex array at interleaved floats of these sizes, read
// from the bound array buffer.
void SetFloatAttributes(std::initializer_list<int> sizes);

}  // namespace platform
