#pragma once
// HealthBar: a health slider that follows the health event. A player bar follows the fighter; an
// enemy bar shows whichever enemy was hit last, with its name, and hides 2 s after that enemy's health
// reaches 0.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class SceneObject;
class UiSlider;
class UiText;
}  // namespace kb

class HealthBar : public kb::Behaviour {
  KB_COMPONENT(HealthBar, kb::Behaviour)
 public:
  kb::Ref<kb::UiText> nameField;
  kb::Ref<kb::UiSlider> HpSlider;
  bool isPlayer = false;

  /// The health event's handler: `percentage` 0..1 of `unit`'s health.
  void UpdateHealth(float percentage, kb::SceneObject* unit);
  /// Hides an enemy bar (its slider off, the name empty).
  void HideOnDestroy();

  void onEnable() override;
  void onDisable() override;
  void onFirstFrame() override;
};
