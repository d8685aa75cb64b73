#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/MissingLink.h"

namespace {

// A link a scene should have installed and did not is a failure of the running test, reported once
// per test and link (a per-frame caller would otherwise fail it thousands of times).
void failOnMissingLink(std::string_view message) {
  static std::string test;
  static std::set<std::string, std::less<>> seen;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string now = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
  if (now != test) {
    test = std::move(now);
    seen.clear();
  }
  if (!seen.emplace(message).second) return;
  kb::logError(message);
  ADD_FAILURE() << message;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests capture what they assert on; echo only when asked, to keep CTest output readable.
  // Asked-for echo shows every level: it is for reading what a test did.
  kb::setLogEcho(std::getenv("KB_LOG_ECHO") != nullptr);
  kb::setTerminalLogLevel(kb::LogLevel::Info);
  kb::setMissingLinkHandler(failOnMissingLink);
  return RUN_ALL_TESTS();
}

// Mesa's software GL driver keeps a few allocations per screen that it never frees; LeakSanitizer
// reports them at exit. They belong to the driver, so every test program suppresses them by module.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks this hook up by this exact name.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libEGL_mesa\n"
         "leak:libGLX_mesa\n";
}
