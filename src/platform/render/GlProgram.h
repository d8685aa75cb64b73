#pragma once
// Compiling and linking GL programs, shared by the 3D renderer and the UI pass. Backend-internal:
// includes epoxy, so only GL-side .cpp files include it.

#include <epoxy/gl.h>

#include <string>

namespace kb {

/// Compiles both stages and links them. On failure returns 0 after one log line
/// "<tag>: shader '<name>' (<stage>) failed to compile: …" or "… failed to link: …".
GLuint buildGlProgram(const std::string& vertexSource, const std::string& fragmentSource, const char* tag,
                      const char* name);

}  // namespace kb
