#pragma once
// GlRenderer: the OpenGL 3.3 core / GLES 3.0 renderer.

#include <memory>

#include "platform/render/Renderer.h"

namespace kb {

class Window;

/// Draws into the window's GL context (which must stay current and outlive the renderer).
/// One shader source for both GL flavours; it is prefixed with the right version line.
class GlRenderer final : public Renderer {
 public:
  /// Compiles the shaders and makes the shared buffers; null after one log line on failure.
  [[nodiscard]] static std::unique_ptr<GlRenderer> create(Window& window);
  ~GlRenderer() override;

  bool headless() const override { return false; }
  /// Waits until the GPU has finished the frame (for benchmarks).
  void finish();

  /// The 3D view is drawn at this fraction of the window's pixels and stretched over it (fill is what a
  /// weak GPU runs out of; the UI stays sharp, it is drawn after at full size). Clamped to
  /// [kMinRenderScale, 1]; 1 (the default) draws straight into the window.
  void setRenderScale(float scale);
  float renderScale() const;
  static constexpr float kMinRenderScale = 0.25f;
  /// True when the driver rasterises on the CPU (Mesa's llvmpipe or softpipe, SwiftShader).
  bool softwareRasteriser() const;

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);

  void uploadMesh(uint32_t slot, const Mesh& mesh) override;
  void releaseMesh(uint32_t slot) override;
  void uploadTexture(uint32_t slot, const Image& image, bool smooth) override;
  void releaseTexture(uint32_t slot) override;
  void uploadBatch(uint32_t slot, const std::vector<StaticBatchGroup>& groups) override;
  void releaseBatch(uint32_t slot) override;
  void draw(const FramePlan& plan, const Environment& env, const DrawList& list, RenderStats& stats) override;
  // glReadPixels of the frame drawn last: valid until the window swaps.
  bool readRawPixels(Image& out) override;

  std::unique_ptr<Impl> m_impl;
};

}  // namespace kb
