/*
 * Exposes the light's colours and intensities as component fields and copies them into an
 * Environment. The direction is no field: it comes from the object's transform whenever applyTo
 * runs. Enabling and disabling add the light to RenderSystem and remove it.
 */
#include "platform/render/Light.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace kb {

KB_DEFINE_COMPONENT(Light, "Light")

void Light::describe(TypeBuilder<Light>& t) {
  t.field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("ambient", &Light::ambient)
      .field("ambientGround", &Light::ambientGround)
      .field("ambientIntensity", &Light::ambientIntensity);
}

void Light::applyTo(Environment& env) const {
  env.light.direction = transform().forward();
  env.light.color = color;
  env.light.intensity = intensity;
  env.ambientSky = ambient;
  env.ambientGround = ambientGround;
  env.ambientIntensity = ambientIntensity;
}

void Light::onEnable() { world().requireSystem<RenderSystem>().add(*this); }

void Light::onDisable() {
  // Unlike enabling, this tolerates a world without a RenderSystem.
  if (auto* rs = world().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace kb
