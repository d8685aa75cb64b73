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
