#pragma once
// A headless world whose content library reads from a scratch folder the test fills.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "ContentProbes.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "testing/HeadlessWorld.h"

namespace kb::test {

class ContentFixture : public HeadlessWorld {
 protected:
  ContentFixture() {
    static std::atomic<int> counter{0};
    dir = std::filesystem::temp_directory_path() /
          ("kb-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    content().setRoot(dir);
    hookJournal().clear();
  }
  ~ContentFixture() override {
    world.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  Content& content() { return Content::of(w()); }
  /// Writes `text` to `relative` inside the scratch content folder.
  void put(const std::string& relative, const std::string& text) {
    auto p = dir / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::vector<std::string> takeJournal() {
    auto j = hookJournal();
    hookJournal().clear();
    return j;
  }

  std::filesystem::path dir;
};

}  // namespace kb::test
