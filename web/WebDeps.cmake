# The libraries of the web build (emscripten). The compiled ones come static from the cache that
# web/build-deps.sh fills (KB_WEB_PREFIX); the header-only ones are Debian's own headers, seen through
# a folder of links so the rest of /usr/include stays out of the cross build. The targets carry the
# same names as the desktop ones, so the source folders link the same way.
set(KB_WEB_PREFIX "$ENV{HOME}/.cache/kerbside-web/prefix" CACHE PATH "Static libraries of the web build")
if(NOT EXISTS "${KB_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${KB_WEB_PREFIX}: run web/build-deps.sh (tools/web does)")
endif()

set(kb_host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${kb_host_include}")
foreach(dir glm nlohmann CLI stb fmt spdlog)
  if(NOT EXISTS "${kb_host_include}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${kb_host_include}/${dir}" SYMBOLIC)
  endif()
endforeach()

function(kb_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  cmake_parse_arguments(A "" "" "INCLUDES;DEFINES;LIBS;LINK" ${ARGN})
  if(A_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDES}")
  endif()
  if(A_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${A_DEFINES}")
  endif()
  if(A_LIBS OR A_LINK)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${A_LIBS}"
                                             INTERFACE_LINK_OPTIONS "${A_LINK}")
  endif()
endfunction()

kb_web_interface(glm::glm INCLUDES "${kb_host_include}")
kb_web_interface(nlohmann_json::nlohmann_json INCLUDES "${kb_host_include}")
kb_web_interface(CLI11::CLI11 INCLUDES "${kb_host_include}")
kb_web_interface(PkgConfig::STB INCLUDES "${kb_host_include}/stb")
kb_web_interface(fmt::fmt INCLUDES "${kb_host_include}" DEFINES FMT_HEADER_ONLY)
kb_web_interface(spdlog::spdlog INCLUDES "${kb_host_include}" DEFINES SPDLOG_FMT_EXTERNAL
                 LIBS fmt::fmt)
kb_web_interface(SDL2::SDL2 INCLUDES "${KB_WEB_PREFIX}/include/SDL2" LIBS "${KB_WEB_PREFIX}/lib/libSDL2.a")
kb_web_interface(OpenAL::OpenAL LINK "-lopenal")
kb_web_interface(ZLIB::ZLIB INCLUDES "${KB_WEB_PREFIX}/include" LIBS "${KB_WEB_PREFIX}/lib/libz.a")
# The GL loader's header is a shim over WebGL 2 (OpenGL ES 3.0).
kb_web_interface(PkgConfig::EPOXY INCLUDES "${CMAKE_SOURCE_DIR}/web/compat"
                 LINK "-sUSE_WEBGL2=1;-sFULL_ES3=1;-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
kb_web_interface(PkgConfig::VORBISFILE INCLUDES "${KB_WEB_PREFIX}/include"
                 LIBS "${KB_WEB_PREFIX}/lib/libvorbisfile.a;${KB_WEB_PREFIX}/lib/libvorbis.a;${KB_WEB_PREFIX}/lib/libogg.a")
kb_web_interface(PkgConfig::BULLET INCLUDES "${KB_WEB_PREFIX}/include/bullet"
                 LIBS "${KB_WEB_PREFIX}/lib/libBulletDynamics.a;${KB_WEB_PREFIX}/lib/libBulletCollision.a;${KB_WEB_PREFIX}/lib/libLinearMath.a")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Every source: the C++ library shims (web/compat) and wasm tail calls for the routines' symmetric
# transfer.
target_compile_options(kb_flags INTERFACE -mtail-call -flto -Wno-deprecated-experimental-coroutine
                       "SHELL:-include ${CMAKE_SOURCE_DIR}/web/compat/KbWebCompat.h")
target_include_directories(kb_flags SYSTEM INTERFACE "${CMAKE_SOURCE_DIR}/web/compat")
target_link_options(kb_flags INTERFACE -fexceptions -mtail-call -flto)

# Catching a C++ exception costs the web build on every call that might throw (each goes through a
# JavaScript wrapper), several times the simulation's time. So only the sources that catch one (the
# loaders of content, clips, rigs and settings, main's command line) are compiled to catch; the rest
# still throw, and what they throw reaches those catches as on the desktop, without running the
# destructors of the frames in between (a bad file leaks what its half-read parse held).
function(kb_web_catching_sources)
  file(GLOB_RECURSE kb_sources "${CMAKE_SOURCE_DIR}/src/*.cpp")
  foreach(src ${kb_sources})
    file(STRINGS "${src}" kb_catches REGEX "catch *\\(")
    if(kb_catches)
      # Properties of a source are seen by the targets of the directory that adds it: src/ for the
      # libraries and the executable.
      set_source_files_properties("${src}" DIRECTORY "${CMAKE_SOURCE_DIR}/src" PROPERTIES COMPILE_OPTIONS -fexceptions
                                SKIP_PRECOMPILE_HEADERS ON)
      list(APPEND kb_caught "${src}")
    endif()
  endforeach()
  list(LENGTH kb_caught n)
  message(STATUS "web: ${n} sources compiled to catch exceptions")
endfunction()
