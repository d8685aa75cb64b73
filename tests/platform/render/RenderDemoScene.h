#pragma once
// A small street built in code, shared by the render tests: ground, a few boxes and capsules, a light.

#include "platform/render/CameraView.h"
#include "platform/render/DrawList.h"
#include "platform/render/Environment.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace kb::test {

struct RenderDemoScene {
  CameraView camera;
  Environment environment;
  DrawList list;
  StaticBatchHandle street;
  Vec3 redBoxCenter{0};  ///< world centre of the red crate the screenshot test looks for
  ParticleSystem dust{ParticleSettings{}, 7};
  ParticleSystem sparks{ParticleSettings{}, 9};

  /// Builds the street into `renderer` and fills `list` for a `width` × `height` frame.
  void build(Renderer& renderer, int width, int height);
};

}  // namespace kb::test
