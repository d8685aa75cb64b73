// Fuzzes reading clips and controllers. Beyond not crashing: a clip that loads samples to finite values
// at any time, and a controller that loads can be played with any parameters for a few frames.
// Inputs are "clip\n<text>" or "ctl\n<text>" (other inputs are read as a clip). Controllers naming a
// path with '/' are skipped so the fuzzer never opens files of its own choosing.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "anim_fuzz: %s\n", what);
  std::abort();
}

void checkClip(const kb::AnimationClip& clip) {
  for (const kb::ClipTrack& t : clip.tracks())
    for (float u : {-1.0f, 0.0f, 0.37f, 1.0f, 2.0f}) {
      const kb::Vec4 v = t.sample(u * clip.length());
      for (int i = 0; i < 4; ++i)
        if (std::isnan(v[i]) && !std::isnan(t.values.front()[i]))
          fail("sampling made a NaN from finite keys");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kb::setLogEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (input.rfind("ctl\n", 0) == 0) {
    const std::string text = input.substr(4);
    if (text.find('/') != std::string::npos) return 0;
    kb::World world(kb::WorldConfig{1, true});
    kb::AnimationLibrary lib;
    auto ctl = kb::AnimatorController::parse(text, "fuzz.json", lib);
    if (!ctl) return 0;
    auto* a = world.createObject("Model").addComponent<kb::Animator>();
    a->setController(ctl);
    for (std::size_t i = 0; i < ctl->parameters().size(); ++i) {
      const kb::ParamDef& p = ctl->parameters()[i];
      if (p.type == kb::ParamType::Trigger) a->setTrigger(p.name);
      if (p.type == kb::ParamType::Bool) a->setBool(p.name, i % 2 == 0);
      if (p.type == kb::ParamType::Float) a->setFloat(p.name, static_cast<float>(i) - 1.5f);
      if (p.type == kb::ParamType::Int) a->setInt(p.name, static_cast<int>(i));
    }
    world.step(20);
    if (!ctl->states().empty()) a->play(ctl->states().back().name, 0.5f);
    world.step(5);
    return 0;
  }
  const std::string text = input.rfind("clip\n", 0) == 0 ? input.substr(5) : input;
  if (auto clip = kb::AnimationClip::parse(text, "fuzz.json")) checkClip(*clip);
  return 0;
}
