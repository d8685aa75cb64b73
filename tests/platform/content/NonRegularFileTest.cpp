// Data files that are not regular files (a FIFO, a link to /dev/zero, a directory) are refused at
// once with one line: no loader blocks on a FIFO or reads a device until memory runs out.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/input/AxisSettings.h"
#include "platform/input/KeyMap.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/UiFont.h"
#include "player/InputManager.h"

using namespace kb;
namespace fs = std::filesystem;

namespace {

struct Loader {
  const char* name;
  std::function<bool(const std::string&)> load;  // true when it loaded something from the file
};

std::vector<Loader> loaders() {
  return {
      {"animation clip", [](const std::string& p) { return AnimationClip::load(p) != nullptr; }},
      {"animator controller",
       [](const std::string& p) {
         AnimationLibrary library;
         return AnimatorController::load(p, library) != nullptr;
       }},
      {"axis settings", [](const std::string& p) { return AxisSettings::load(p).axes().size() > 4; }},
      {"key map",
       [](const std::string& p) {
         return KeyMap({{"Left", Key::Left}}).load(p);
       }},
      {"physics layers", [](const std::string& p) { return PhysicsLayers().loadFile(p); }},
      {"font", [](const std::string& p) { return UiFont::load(p) != nullptr; }},
      {"fighter key file",
       [](const std::string& p) {
         // Loaded: the file changed some key from the authored one (as a missing file does not).
         auto keysFrom = [](const std::string& file) {
           InputManager::keyMapFile = file;
           InputManager::forgetKeyMapFiles();
           auto keys = InputManager::shippedKeys();
           InputManager::keyMapFile.clear();
           InputManager::forgetKeyMapFiles();
           return keys;
         };
         const auto authored = keysFrom("/nonexistent/fighter-keys.json");
         return keysFrom(p) != authored;
       }},
  };
}

}  // namespace

TEST(NonRegularFiles, EveryDataLoaderRefusesAFifoADeviceAndADirectoryAtOnce) {
  const fs::path dir = fs::temp_directory_path() / ("kb-nonregular-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "a-directory.json");
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.json");
  for (const char* file : {"fifo.json", "zero.json", "a-directory.json"}) {
    for (const Loader& l : loaders()) {
      SCOPED_TRACE(std::string(l.name) + " from " + file);
      LogCapture log;
      EXPECT_FALSE(l.load((dir / file).string()));
      EXPECT_EQ(log.count("not a regular file"), 1) << log.text();
    }
  }
  fs::remove_all(dir);
}

TEST(NonRegularFiles, AFileLargerThanTheCapIsNotRead) {
  const fs::path dir = fs::temp_directory_path() / ("kb-large-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path big = dir / "big.json";
  { std::ofstream create(big); }
  // Past every loader's cap (the font's is the largest); sparse, so it costs no disk.
  fs::resize_file(big, (32u << 20) + 1);
  for (const Loader& l : loaders()) {
    SCOPED_TRACE(l.name);
    LogCapture log;
    EXPECT_FALSE(l.load(big.string()));
    EXPECT_EQ(log.count("larger than"), 1) << log.text();
  }
  fs::remove_all(dir);
}
