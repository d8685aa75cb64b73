#pragma once
// Renderer: resources (meshes, textures, static batches) and drawing a DrawList through a CameraView.
// GlRenderer draws with OpenGL; NullRenderer draws nothing but keeps handles, culling and statistics.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/CameraView.h"
#include "platform/render/DrawList.h"
#include "platform/render/Environment.h"
#include "platform/render/Image.h"
#include "platform/render/Mesh.h"

namespace kb {

/// One piece of static geometry to merge: a mesh with its material at a world matrix.
struct StaticPart {
  MeshHandle mesh;
  Material material;
  Mat4 model{1.0f};
};

/// Vertex of merged static geometry: world position, normal, uv, and the material baked in.
struct BatchVertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
  Vec4 color{1};
  Vec3 emissive{0};
};

/// Static geometry of one texture and lit flag inside one cell along the street: drawn in one call.
struct StaticBatchGroup {
  TextureHandle texture;
  bool lit = true;
  bool transparent = false;
  Aabb bounds;
  std::vector<BatchVertex> vertices;
  std::vector<uint32_t> indices;
};

/// Counts of the last rendered frame.
struct RenderStats {
  int drawCalls = 0;    ///< every draw call, sky, shadows and particles included
  int triangles = 0;    ///< triangles of meshes and static batches drawn
  int meshItems = 0;    ///< mesh items submitted
  int culledItems = 0;  ///< mesh items and batch groups outside the view
  int instanceGroups = 0;
  int invalidItems = 0;  ///< items naming a destroyed or unknown resource (skipped)
  int blobShadows = 0;
  int particles = 0;
};

/// What one frame draws, after culling and sorting (filled by the renderer, read by its backend).
struct FramePlan {
  struct Instance {
    Mat4 model;
    Vec4 color;
    Vec4 emissive;
  };
  struct Group {
    uint32_t mesh = 0;     ///< mesh slot
    uint32_t texture = 0;  ///< texture slot + 1; 0 = white
    bool lit = true;
    bool transparent = false;
    uint32_t first = 0, count = 0;  ///< range of `instances`
  };
  struct BatchGroup {
    uint32_t batch = 0, group = 0;  ///< static batch slot and group inside it
    uint32_t texture = 0;
  };
  std::vector<Instance> instances;
  std::vector<Group>
      groups;  ///< opaque groups first (instances nearest first), then transparent ones back to front
  std::vector<BatchGroup> batchGroups;  ///< opaque ones first, nearest first; then blended ones
  std::vector<Vec4> shadows;            ///< xyz centre, w radius; strength in `shadowStrength`
  std::vector<float> shadowStrength;
  Mat4 view{1}, projection{1};
  Vec3 cameraPosition{0};
  Vec2 viewport{0};
};

class Renderer {
 public:
  virtual ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// True for the null renderer (nothing reaches a screen).
  virtual bool headless() const = 0;

  /// Uploads a mesh. An empty mesh or one with out-of-range indices is refused (absent handle, one log line).
  [[nodiscard]] MeshHandle createMesh(const Mesh& mesh);
  /// The built-in shape of `kind` at 1 m, created on first use and kept.
  MeshHandle builtInMesh(MeshKind kind);
  void destroyMesh(MeshHandle mesh);
  /// Triangles of a mesh (0 when absent); bounds in the mesh's own units.
  size_t meshTriangles(MeshHandle mesh) const;
  Aabb meshBounds(MeshHandle mesh) const;

  /// Uploads an image; `smooth` filters linearly (with mipmaps), else nearest. Empty images are refused.
  [[nodiscard]] TextureHandle createTexture(const Image& image, bool smooth = true);
  void destroyTexture(TextureHandle texture);
  /// Pixel size of a texture (0, 0 when absent).
  Vec2 textureSize(TextureHandle texture) const;

  /// Merges parts that share a texture and lit flag into one buffer per cell of `cellSize` metres along x
  /// (so a long street still culls). Call once when a level is built, not every frame. Parts naming a
  /// destroyed mesh are skipped with one log line.
  [[nodiscard]] StaticBatchHandle createStaticBatch(std::span<const StaticPart> parts,
                                                    float cellSize = 24.0f);
  void destroyStaticBatch(StaticBatchHandle batch);
  /// The merged groups of a batch (empty when absent).
  std::span<const StaticBatchGroup> staticBatchGroups(StaticBatchHandle batch) const;

  /// Draws one frame: sky, lit geometry, blob shadows, particles. Render phase only. The viewport is
  /// the camera's. The frame stays readable with readPixels until the window swaps.
  void render(const CameraView& camera, const Environment& environment, const DrawList& list);
  /// The last frame as RGBA rows top to bottom; false (and `out` untouched) when there is none.
  [[nodiscard]] bool readPixels(Image& out);
  /// Renders nothing new; reads the last frame and writes it as PNG. False when there is no frame.
  [[nodiscard]] bool screenshot(const std::string& path);

  /// Instancing on (default): items sharing a mesh, texture and lit flag draw in one call. Off: one
  /// draw call per item, the naive path (kept for comparison).
  void setInstancing(bool on) { m_instancing = on; }
  bool instancing() const { return m_instancing; }
  /// Frustum culling of items and batch groups (default on).
  void setCulling(bool on) { m_culling = on; }

  const RenderStats& stats() const { return m_stats; }
  /// The last frame's plan (for tests and tools).
  const FramePlan& lastPlan() const { return m_plan; }

 protected:
  Renderer();

  struct MeshSlot {
    uint32_t generation = 0;
    bool live = false;
    Mesh cpu;  // kept for merging into static batches
    Aabb bounds;
  };
  struct TextureSlot {
    uint32_t generation = 0;
    bool live = false;
    int width = 0, height = 0;
  };
  struct BatchSlot {
    uint32_t generation = 0;
    bool live = false;
    std::vector<StaticBatchGroup> groups;
  };

  // Backend hooks: called after the slot is filled, and before it is emptied.
  virtual void uploadMesh(uint32_t slot, const Mesh& mesh) = 0;
  virtual void releaseMesh(uint32_t slot) = 0;
  virtual void uploadTexture(uint32_t slot, const Image& image, bool smooth) = 0;
  virtual void releaseTexture(uint32_t slot) = 0;
  virtual void uploadBatch(uint32_t slot, const std::vector<StaticBatchGroup>& groups) = 0;
  virtual void releaseBatch(uint32_t slot) = 0;
  virtual void draw(const FramePlan& plan, const Environment& env, const DrawList& list,
                    RenderStats& stats) = 0;
  /// The last frame in GL order (rows bottom to top), opaque; false when there is none.
  virtual bool readRawPixels(Image& out) = 0;
  /// Backends call this in their destructor so releases still reach them.
  void releaseAll();

  const std::vector<MeshSlot>& meshSlots() const { return m_meshes; }
  const std::vector<BatchSlot>& batchSlots() const { return m_batches; }

 private:
  const MeshSlot* findMesh(MeshHandle h) const;
  const TextureSlot* findTexture(TextureHandle h) const;
  uint32_t textureKey(TextureHandle h) const;
  void plan(const CameraView& camera, const DrawList& list);

  std::vector<MeshSlot> m_meshes;
  std::vector<TextureSlot> m_textures;
  std::vector<BatchSlot> m_batches;
  MeshHandle m_builtIn[7];
  bool m_instancing = true;
  bool m_culling = true;
  RenderStats m_stats;
  FramePlan m_plan;
  std::vector<uint64_t> m_sortKeys;
  struct Transparent {
    float depth;  // along the view direction
    uint32_t item, meshSlot;
  };
  std::vector<Transparent> m_transparent;
};

}  // namespace kb
