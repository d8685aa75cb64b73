#include <gtest/gtest.h>

#include "platform/core/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests capture what they assert on; echo only when asked, to keep CTest output readable.
  kb::setLogEcho(std::getenv("KB_LOG_ECHO") != nullptr);
  return RUN_ALL_TESTS();
}

// Mesa's software GL driver keeps a few allocations per screen that it never frees; LeakSanitizer
// reports them at exit. They belong to the driver, so every test program suppresses them by module.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libEGL_mesa\n"
         "leak:libGLX_mesa\n";
}
