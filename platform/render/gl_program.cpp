/*
 * Builds shader programs and sets their uniforms by name. Build hands out an object only once both
 * stages compile and link, and deletes what it made on each failing path. The Set overloads write
 * to whichever program is in use, not to id_, so Use has to come first. Location asks the driver
 * once per name and answers from its map afterwards.
 */
#include "platform/render/gl_program.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "platform/base/log.h"

namespace platform {
namespace {

// Gives 0 on failure, which is no valid shader name, so Build can test the result directly.
GLuint Compile(GLenum stage, const char* source) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[2048] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  Log::Error(std::string(stage == GL_VERTEX_SHADER ? "Vertex" : "Fragment") + " shader does not compile: " + log);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::Build(const char* vertexSource, const char* fragmentSource) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
  // Both stages are compiled before either is checked, so one run logs the errors of both.
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
  if (!vs || !fs) {
    // OpenGL ignores the name 0, so the stage that failed needs no test.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return nullptr;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked for deletion and goes when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    Log::Error(std::string("Shader program does not link: ") + log);
    glDeleteProgram(program);
    return nullptr;
  }
  return std::unique_ptr<GlProgram>(new GlProgram(program));
}

GlProgram::~GlProgram() { glDeleteProgram(id_); }

void GlProgram::Use() const { glUseProgram(id_); }

// A name the program lacks gives -1, which is stored as well; glUniform calls ignore -1, so
// setting an unused uniform has no effect.
int GlProgram::Location(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  int location = glGetUniformLocation(id_, name);
  locations_.emplace(name, location);
  return location;
}

void GlProgram::Set(const char* name, float v) { glUniform1f(Location(name), v); }
void GlProgram::Set(const char* name, int v) { glUniform1i(Location(name), v); }
void GlProgram::Set(const char* name, Vector2 v) { glUniform2fv(Location(name), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* name, Vector3 v) { glUniform3fv(Location(name), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* name, Vector4 v) { glUniform4fv(Location(name), 1, glm::value_ptr(v)); }
void GlProgram::Set(const char* name, const glm::mat3& m) {
  // Not transposed: glm stores matrices by column, as OpenGL expects.
  glUniformMatrix3fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}
void GlProgram::Set(const char* name, const Matrix4x4& m) {
  glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}

void SetFloatAttributes(std::initializer_list<int> sizes) {
  int total = 0;
  for (int size : sizes) total += size;
  // The sizes {3, 2, 4} make a stride of 36 bytes, with attributes starting at bytes 0, 12 and 20.
  const auto stride = static_cast<GLsizei>(total * static_cast<int>(sizeof(float)));
  GLuint attribute = 0;
  std::size_t offset = 0;
  for (int size : sizes) {
    glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(attribute, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset * sizeof(float)));
    ++attribute;
    offset += static_cast<std::size_t>(size);
  }
}

}  // namespace platform
