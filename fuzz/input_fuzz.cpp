// Fuzzes the text a player or a test author hands the game: scripts (`--script`), key maps and axis
// settings. Inputs are "keys\n<json>", "axes\n<json>", or a script. Beyond not crashing: a script that
// loads has every command vetted, so running it never meets an unknown or malformed command, and a
// key map that loads binds every action to a key that reads back by its name.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/app/Script.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/AxisSettings.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Key.h"
#include "platform/input/KeyMap.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "input_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

bool isInput(std::string_view command) {
  std::string_view verb = command.substr(0, command.find_first_of(" \t"));
  return verb == "key" || verb == "axis" || verb == "pointer";
}

void fuzzScript(const std::string& text) {
  kb::Script script;
  std::string error;
  if (!script.parse(text, error)) {
    if (error.empty()) fail("a refused script gave no reason", text);
    if (error.size() > 400) fail("an error quotes too much of the script", error.substr(0, 200));
    return;
  }
  kb::World world(kb::WorldConfig{1, true});
  world.requireSystem<kb::InputSystem>();
  int ran = 0;
  for (const kb::ScriptCommand& c : script.commands()) {
    if (c.at < 0 || c.at > kb::toNanos(kb::kMaxScriptSeconds)) fail("a command time is out of range", c.text);
    std::string why;
    // At run time only the world may object (an axis that does not exist, a pointer already down).
    if (!kb::Script::execute(world, c.text, why) && why.find("unknown command") != std::string::npos)
      fail("a vetted command is unknown when it runs", c.text);
    if (++ran % 8 == 0) world.step(1);
  }
  world.step(2);
  kb::Script::clearQuit();
}

void fuzzKeys(const std::string& text) {
  kb::KeyMap map({{"Left", kb::Key::Left}, {"PunchKey", kb::keyFromName("c")}, {"JumpKey", kb::Key::Space}});
  map.parse(text, "fuzz-keys.json");
  for (const auto& [action, key] : map.bindings())
    if (key != kb::Key::None && kb::keyFromName(kb::keyName(key)) != key)
      fail("a bound key does not read back", action);
}

void fuzzAxes(const std::string& text) {
  kb::AxisSettings axes = kb::AxisSettings::parse(text, "fuzz-axes.json");
  if (!axes.has("Joypad Left-Right") || !axes.has("Joypad Up-Down"))
    fail("a default axis went missing", text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::setLogEcho(false);
  // The executable's input commands, vetted the same way at load.
  kb::Script::addHandler(
      [](kb::World&, std::string_view command, bool& handled, std::string& error) {
        if (!isInput(command)) return true;
        handled = true;
        return kb::queueScriptCommand(command, &error);
      },
      [](std::string_view command, bool& handled, std::string& error) {
        if (!isInput(command)) return true;
        handled = true;
        kb::InputCommand parsed;
        return kb::parseInputCommand(command, parsed, &error);
      });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.rfind("keys\n", 0) == 0) {
    fuzzKeys(input.substr(5));
  } else if (input.rfind("axes\n", 0) == 0) {
    fuzzAxes(input.substr(5));
  } else {
    fuzzScript(input);
  }
  return 0;
}
