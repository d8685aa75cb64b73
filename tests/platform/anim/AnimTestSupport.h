#pragma once
// Shared pieces of the animation tests: a receiver of animation events, a component with animatable
// fields, and a fixture that writes clip and controller files to a scratch folder.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "testing/HeadlessWorld.h"

namespace kb::test {

/// Records the animation events it receives with the frame they arrived in.
class EventProbe : public Behaviour {
  KB_COMPONENT(EventProbe, Behaviour)
 public:
  struct Call {
    std::string op;
    std::int64_t frame;
    std::string text;
    float number = 0.0f;
  };
  std::vector<Call> calls;
  bool destroyOnHit = false;
  static inline int readyTotal = 0;  ///< Ready calls of every probe

  void Check4Hit();
  void Ready();
  void PlaySFX(const std::string& name);
  void AddForce(float force);
  int count(const std::string& op) const;
  std::vector<std::int64_t> frames(const std::string& op) const;
};

/// Fields a property track can drive (like a UI rectangle's alpha and anchored position).
class Fader : public Behaviour {
  KB_COMPONENT(Fader, Behaviour)
 public:
  float alpha = 1.0f;
  Vec2 anchoredPosition{0.0f};
  std::string label;
};

class AnimFixture : public HeadlessWorld {
 protected:
  AnimFixture();
  ~AnimFixture() override;
  /// Writes `text` to NAME in the scratch folder and returns its absolute path.
  std::string write(const std::string& name, const std::string& text);
  /// An object with an Animator (and an EventProbe) playing the controller text, with children
  /// created for `parts` (slash paths).
  Animator& rig(const std::string& controllerText, const std::vector<std::string>& parts = {});
  /// Replaces {DIR} with the scratch folder.
  std::string expand(std::string text) const;

  std::filesystem::path dir;
  EventProbe* probe = nullptr;
  SceneObject* animated = nullptr;
};

}  // namespace kb::test
