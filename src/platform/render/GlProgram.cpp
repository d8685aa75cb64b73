/*
 * Compiles a vertex and a fragment shader and links them into a program. Each failure is logged
 * with the driver's message, frees what was made so far and returns 0, so callers need only test
 * the result.
 */
#include "platform/render/GlProgram.h"

#include "platform/core/Log.h"

namespace kb {
namespace {

GLuint compileStage(GLenum stage, const std::string& source, const char* tag, const char* name) {
  GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    logError("{}: shader '{}' ({}) failed to compile: {}", tag, name,
             stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint buildGlProgram(const std::string& vertexSource, const std::string& fragmentSource, const char* tag,
                      const char* name) {
  GLuint v = compileStage(GL_VERTEX_SHADER, vertexSource, tag, name);
  GLuint f = compileStage(GL_FRAGMENT_SHADER, fragmentSource, tag, name);
  // Both stages are compiled before this check, so errors in both are reported in one run. Either
  // one may have succeeded and need deleting.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The shaders are still attached, so GL only marks them here and frees them along with the
  // program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    logError("{}: shader '{}' failed to link: {}", tag, name, log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace kb
