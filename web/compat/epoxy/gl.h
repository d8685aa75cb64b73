// The web build talks to WebGL 2 through emscripten's OpenGL ES 3.0 headers; the two calls the
// renderer asks the GL loader answer for that context.
#pragma once
#include <GLES3/gl3.h>
// The extensions header needs the core one before it.
#include <GLES2/gl2ext.h>

inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_has_gl_extension(const char*) { return false; }
