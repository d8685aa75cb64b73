#pragma once
// NullRenderer: the headless renderer. Keeps resources, culling, grouping and statistics; draws nothing.

#include "platform/render/Renderer.h"

namespace kb {

/// Same interface as GlRenderer with no GPU. `stats()` reports the draw calls a GL frame would make.
class NullRenderer final : public Renderer {
 public:
  NullRenderer() = default;
  ~NullRenderer() override;
  bool headless() const override { return true; }

 private:
  void uploadMesh(uint32_t, const Mesh&) override {}
  void releaseMesh(uint32_t) override {}
  void uploadTexture(uint32_t, const Image&, bool) override {}
  void releaseTexture(uint32_t) override {}
  void uploadBatch(uint32_t, const std::vector<StaticBatchGroup>&) override {}
  void releaseBatch(uint32_t) override {}
  void draw(const FramePlan& plan, const Environment& env, const DrawList& list, RenderStats& stats) override;
  /// There are never pixels: readPixels and screenshot always fail.
  bool readRawPixels(Image&) override { return false; }
};

}  // namespace kb
