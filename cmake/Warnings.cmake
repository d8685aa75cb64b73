# Compiler flags shared by every target of the project.
add_library(kb_flags INTERFACE)
target_compile_options(kb_flags INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(KB_WERROR)
  target_compile_options(kb_flags INTERFACE -Werror)
endif()
if(KB_SANITIZE)
  target_compile_options(kb_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                            -fno-sanitize-recover=undefined)
  target_link_options(kb_flags INTERFACE -fsanitize=address,undefined)
endif()
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A unity build includes each source into a generated unit, and GCC then reports a class of the
  # source that holds an anonymous-namespace type as if the class were in a header. The builds that
  # are not unity builds (dev, asan) keep the warning for the real headers.
  target_compile_options(kb_flags INTERFACE -Wno-subobject-linkage)
endif()
