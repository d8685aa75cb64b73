#include <gtest/gtest.h>

#include "platform/core/Log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests capture what they assert on; echo only when asked, to keep CTest output readable.
  kb::setLogEcho(std::getenv("KB_LOG_ECHO") != nullptr);
  return RUN_ALL_TESTS();
}
