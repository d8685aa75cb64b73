/*
 * Keeps meshes, textures and static batches in reusable slots behind generation-checked handles,
 * and turns a draw list into a sorted, culled plan that the backend draws. Creating a resource
 * validates the input, takes a free slot, bumps its generation and then calls the backend's upload
 * hook, while destroying one calls the release hook before the slot is marked free. Each frame,
 * render() fills the shared plan and statistics first and hands both to the backend's draw().
 * Later pixel reads take the frame back from the backend, whose rows run bottom to top.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Log.h"

namespace kb {

namespace {

constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
// Mesh and texture slots must fit the 19-bit fields of the sort key.
constexpr uint32_t kMaxSortedSlots = 1u << 19;

// The slot is stored plus one, so low bits of zero mean "no slot". Slot 0 in generation 1 gives (1
// << 20) | 1 = 1048577.
uint32_t makeId(uint32_t slot, uint32_t generation) { return (generation << kSlotBits) | (slot + 1); }

// Slot of a handle id, or false when it cannot name a slot.
bool splitId(uint32_t id, uint32_t& slot, uint32_t& generation) {
  if ((id & kSlotMask) == 0) return false;
  slot = (id & kSlotMask) - 1;
  generation = id >> kSlotBits;
  return true;
}

// Returns the lowest free slot, appending one when none is free. It doesn't mark the slot live:
// the caller must do so before the next call, or the same slot is handed out twice.
template <class Slot>
uint32_t acquire(std::vector<Slot>& slots) {
  for (uint32_t i = 0; i < slots.size(); ++i)
    if (!slots[i].live) return i;
  slots.emplace_back();
  return uint32_t(slots.size() - 1);
}

// Resolves an id to its slot, or null when the id is empty, out of range, freed or from an earlier
// generation. The pointer refers into the vector, so it must not be kept across a creation that
// may grow it.
template <class Slot>
Slot* lookup(std::vector<Slot>& slots, uint32_t id, uint32_t* slotOut = nullptr) {
  uint32_t slot, gen;
  if (!splitId(id, slot, gen) || slot >= slots.size()) return nullptr;
  Slot& s = slots[slot];
  if (!s.live || s.generation != gen) return nullptr;
  if (slotOut) *slotOut = slot;
  return &s;
}

// Generations have 12 bits, so 4095 is followed by 1. Zero is skipped because it is the value of a
// slot that was never used.
uint32_t nextGeneration(uint32_t g) { return ((g + 1) & ((1u << (32 - kSlotBits)) - 1)) == 0 ? 1 : g + 1; }

// Callers drop items with a NaN or infinite matrix: a NaN depth would break the strict ordering
// that std::sort relies on.
bool finite(const Mat4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

Vec4 toVec4(Color c) { return Vec4(c.r, c.g, c.b, c.a); }

}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

// Batches go first, then meshes, then textures. Clearing `live` makes a second call do nothing and
// stops old handles from resolving.
void Renderer::releaseAll() {
  for (uint32_t i = 0; i < m_batches.size(); ++i)
    if (m_batches[i].live) releaseBatch(i), m_batches[i].live = false;
  for (uint32_t i = 0; i < m_meshes.size(); ++i)
    if (m_meshes[i].live) releaseMesh(i), m_meshes[i].live = false;
  for (uint32_t i = 0; i < m_textures.size(); ++i)
    if (m_textures[i].live) releaseTexture(i), m_textures[i].live = false;
}

// [SECTION] Meshes

MeshHandle Renderer::createMesh(const Mesh& mesh) {
  // Six indices pass as two triangles; seven are refused because one would be left over.
  if (mesh.vertices.empty() || mesh.indices.size() < 3 || mesh.indices.size() % 3 != 0) {
    logWarning("RENDER: mesh with {} vertices and {} indices refused (needs whole triangles)",
               mesh.vertices.size(), mesh.indices.size());
    return {};
  }
  // Merging into a static batch only adds an offset to these indices, so a bad one would reach
  // into another part's vertices.
  for (uint32_t i : mesh.indices) {
    if (i >= mesh.vertices.size()) {
      logWarning("RENDER: mesh refused: index {} out of range ({} vertices)", i, mesh.vertices.size());
      return {};
    }
  }
  uint32_t slot = acquire(m_meshes);
  if (slot >= kMaxSortedSlots) {
    // A slot this high is returned only when all lower ones are live, so it was just appended; the
    // resize drops it again and the vector stays at the limit.
    m_meshes.resize(kMaxSortedSlots);
    logError("RENDER: too many meshes, mesh refused");
    return {};
  }
  MeshSlot& s = m_meshes[slot];
  // Bumped on each reuse, so a handle to the slot's previous mesh fails the generation test
  // instead of naming the new one.
  s.generation = nextGeneration(s.generation);
  s.live = true;
  s.cpu = mesh;
  s.bounds = mesh.bounds();
  uploadMesh(slot, mesh);
  return MeshHandle{makeId(slot, s.generation)};
}

MeshHandle Renderer::builtInMesh(MeshKind kind) {
  int k = std::clamp(int(kind), 0, 6);
  // Looking the handle up, rather than testing whether it was ever set, rebuilds the shape if
  // someone destroyed it through its handle.
  if (!findMesh(m_builtIn[k])) m_builtIn[k] = createMesh(Mesh::builtIn(MeshKind(k)));
  return m_builtIn[k];
}

void Renderer::destroyMesh(MeshHandle h) {
  uint32_t slot;
  MeshSlot* s = lookup(m_meshes, h.id, &slot);
  if (!s) return;
  releaseMesh(slot);
  s->live = false;
  // Frees the CPU copy. Static batches built from this mesh keep drawing, since they hold their
  // own merged vertices.
  s->cpu = Mesh{};
}

const Renderer::MeshSlot* Renderer::findMesh(MeshHandle h) const {
  return lookup(const_cast<std::vector<MeshSlot>&>(m_meshes), h.id);
}

size_t Renderer::meshTriangles(MeshHandle h) const {
  const MeshSlot* s = findMesh(h);
  return s ? s->cpu.triangleCount() : 0;
}

Aabb Renderer::meshBounds(MeshHandle h) const {
  const MeshSlot* s = findMesh(h);
  return s ? s->bounds : Aabb{};
}

// [SECTION] Textures

TextureHandle Renderer::createTexture(const Image& image, bool smooth) {
  if (image.empty()) {
    logWarning("RENDER: empty image refused as texture");
    return {};
  }
  uint32_t slot = acquire(m_textures);
  if (slot >= kMaxSortedSlots) {
    m_textures.resize(kMaxSortedSlots);
    logError("RENDER: too many textures, texture refused");
    return {};
  }
  TextureSlot& s = m_textures[slot];
  s.generation = nextGeneration(s.generation);
  s.live = true;
  s.width = image.width;
  s.height = image.height;
  uploadTexture(slot, image, smooth);
  return TextureHandle{makeId(slot, s.generation)};
}

void Renderer::destroyTexture(TextureHandle h) {
  uint32_t slot;
  TextureSlot* s = lookup(m_textures, h.id, &slot);
  if (!s) return;
  releaseTexture(slot);
  s->live = false;
}

const Renderer::TextureSlot* Renderer::findTexture(TextureHandle h) const {
  return lookup(const_cast<std::vector<TextureSlot>&>(m_textures), h.id);
}

Vec2 Renderer::textureSize(TextureHandle h) const {
  const TextureSlot* s = findTexture(h);
  return s ? Vec2(float(s->width), float(s->height)) : Vec2(0);
}

// Slot plus one, with 0 for an absent or destroyed texture, so items whose texture is gone group
// with untextured ones.
uint32_t Renderer::textureKey(TextureHandle h) const {
  uint32_t slot;
  if (!h.valid() || !lookup(const_cast<std::vector<TextureSlot>&>(m_textures), h.id, &slot)) return 0;
  return slot + 1;
}

// [SECTION] Static batches

StaticBatchHandle Renderer::createStaticBatch(std::span<const StaticPart> parts, float cellSize) {
  // Written as a negated comparison so that NaN also falls back to the default, along with zero
  // and negative sizes.
  if (!(cellSize > 0) || !std::isfinite(cellSize)) cellSize = 24.0f;
  struct Key {
    uint32_t texture;
    bool lit, transparent;
    int64_t cell;
    auto operator<=>(const Key&) const = default;
  };
  std::map<Key, StaticBatchGroup> groups;
  int skipped = 0;
  for (const StaticPart& part : parts) {
    const MeshSlot* m = findMesh(part.mesh);
    if (!m || !finite(part.model)) {
      ++skipped;
      continue;
    }
    Aabb world = m->bounds.transformed(part.model);
    // A part belongs wholly to the cell of its bounds' centre, so a group's bounds may reach past
    // the cell. Floor keeps cells even across zero: with 24 m cells, x = 30 gives cell 1 and x =
    // -5 gives cell -1, where truncation would give 0.
    Key key{textureKey(part.material.texture), part.material.lit, part.material.transparent(),
            int64_t(std::floor(world.center().x / cellSize))};
    StaticBatchGroup& g = groups[key];
    g.texture = part.material.texture;
    g.lit = part.material.lit;
    g.transparent = part.material.transparent();
    g.bounds.grow(world);
    // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1),
    // the direction (1, 1, 0) becomes (0.5, 1, 0) before it is normalized.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(part.model)));
    bool mirrored = glm::determinant(glm::mat3(part.model)) < 0;
    uint32_t base = uint32_t(g.vertices.size());
    const Material& mat = part.material;
    for (const MeshVertex& v : m->cpu.vertices) {
      BatchVertex b;
      b.position = Vec3(part.model * Vec4(v.position, 1.0f));
      Vec3 n = nm * v.normal;
      float len = glm::length(n);
      // The test is false for a NaN length as well as a tiny one, so a normal lost to a flattened
      // matrix points up.
      b.normal = len > 1e-12f ? n / len : Vec3(0, 1, 0);
      b.uv = v.uv;
      b.color = toVec4(mat.color);
      b.emissive = Vec3(mat.emissive.r, mat.emissive.g, mat.emissive.b);
      g.vertices.push_back(b);
    }
    const auto& idx = m->cpu.indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      uint32_t a = idx[i] + base, b = idx[i + 1] + base, c = idx[i + 2] + base;
      // A mirroring matrix reverses the winding, and swapping two corners restores it. With base
      // 24, triangle 0 1 2 becomes 24 26 25 when mirrored and 24 25 26 otherwise.
      if (mirrored) std::swap(b, c);
      g.indices.insert(g.indices.end(), {a, b, c});
    }
  }
  if (skipped > 0)
    logWarning("RENDER: static batch skipped {} part(s) naming no mesh or a bad matrix", skipped);
  // Reached even when all parts were skipped: the result is then a valid handle to a batch without
  // groups.
  uint32_t slot = acquire(m_batches);
  BatchSlot& s = m_batches[slot];
  s.generation = nextGeneration(s.generation);
  s.live = true;
  s.groups.clear();
  for (auto& [key, g] : groups) s.groups.push_back(std::move(g));
  uploadBatch(slot, s.groups);
  return StaticBatchHandle{makeId(slot, s.generation)};
}

void Renderer::destroyStaticBatch(StaticBatchHandle h) {
  uint32_t slot;
  BatchSlot* s = lookup(m_batches, h.id, &slot);
  if (!s) return;
  releaseBatch(slot);
  s->live = false;
  s->groups.clear();
  s->groups.shrink_to_fit();
}

// The span views the slot's own storage, so it must not be used after the batch is destroyed.
std::span<const StaticBatchGroup> Renderer::staticBatchGroups(StaticBatchHandle h) const {
  const BatchSlot* s = lookup(const_cast<std::vector<BatchSlot>&>(m_batches), h.id);
  if (!s) return {};
  return s->groups;
}

// [SECTION] Frames

void Renderer::plan(const CameraView& camera, const DrawList& list) {
  FramePlan& p = m_plan;
  p.instances.clear();
  p.groups.clear();
  p.batchGroups.clear();
  p.shadows.clear();
  p.shadowStrength.clear();
  p.view = camera.view();
  p.projection = camera.projection();
  p.cameraPosition = camera.position;
  p.viewport = camera.viewport;
  m_stats = RenderStats{};
  RenderStats& st = m_stats;
  const Frustum frustum = Frustum::fromMatrix(p.projection * p.view);
  const Vec3 forward = camera.forward();

  // Opaque keys: mesh slot (19 bits) | texture key (19 bits) | lit (1 bit) | item index (24 bits).
  m_sortKeys.clear();
  m_transparent.clear();
  const auto& items = list.items();
  st.meshItems = int(items.size());
  // The key has 24 bits for the item index, so items beyond that count are not planned.
  const size_t maxItems = size_t(1) << 24;
  for (size_t i = 0; i < items.size() && i < maxItems; ++i) {
    const DrawItem& it = items[i];
    uint32_t slot;
    const MeshSlot* m = lookup(const_cast<std::vector<MeshSlot>&>(m_meshes), it.mesh.id, &slot);
    if (!m || !finite(it.model)) {
      ++st.invalidItems;
      continue;
    }
    Aabb world = m->bounds.transformed(it.model);
    if (m_culling && !frustum.visible(world)) {
      ++st.culledItems;
      continue;
    }
    if (it.material.transparent()) {
      // Depth is measured along the view direction to the centre of the world bounds, not as
      // straight-line distance.
      m_transparent.push_back({glm::dot(world.center() - camera.position, forward), uint32_t(i), slot});
      continue;
    }
    // Mesh slot 3, texture key 2, lit, item 5 packs as (3 << 44) | (2 << 25) | (1 << 24) | 5.
    // Shifting right by 24 leaves the part shared by a group, and the low 24 bits give back item
    // 5.
    uint64_t key = (uint64_t(slot & 0x7FFFF) << 44) |
                   (uint64_t(textureKey(it.material.texture) & 0x7FFFF) << 25) |
                   (uint64_t(it.material.lit ? 1 : 0) << 24) | uint64_t(i);
    m_sortKeys.push_back(key);
  }
  std::sort(m_sortKeys.begin(), m_sortKeys.end());
  std::sort(m_transparent.begin(), m_transparent.end(),
            [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });

  auto addInstance = [&](const DrawItem& it) {
    const Material& mat = it.material;
    p.instances.push_back(FramePlan::Instance{it.model, toVec4(mat.color), toVec4(mat.emissive)});
  };
  uint64_t lastGroupKey = ~uint64_t(0);
  for (uint64_t key : m_sortKeys) {
    const DrawItem& it = items[key & 0xFFFFFF];
    uint64_t groupKey = key >> 24;
    // Sorting has put equal group keys side by side, so a new group starts only where the key
    // changes. With instancing off, each item starts its own.
    if (!m_instancing || groupKey != lastGroupKey || p.groups.empty()) {
      FramePlan::Group g;
      g.mesh = uint32_t(key >> 44);  // the whole slot: mesh slots stay below kMaxSortedSlots
      g.texture = textureKey(it.material.texture);
      g.lit = it.material.lit;
      g.first = uint32_t(p.instances.size());
      p.groups.push_back(g);
      lastGroupKey = groupKey;
    }
    addInstance(it);
    ++p.groups.back().count;
  }
  // Nearest first inside each opaque group: the depth test then rejects what lies behind before it is
  // shaded (fill is what a weak GPU runs out of).
  auto depthOf = [&](const FramePlan::Instance& in) {
    // Uses the translation column of the matrix, the object's origin, because instances carry no
    // bounds.
    return glm::dot(Vec3(in.model[3]) - camera.position, forward);
  };
  // Reorders instances only within each group's range, so `first` and `count` stay right. This
  // must run before the blended groups are appended.
  for (const FramePlan::Group& g : p.groups)
    if (g.count > 1)
      std::sort(p.instances.begin() + g.first, p.instances.begin() + g.first + g.count,
                [&](const FramePlan::Instance& a, const FramePlan::Instance& b) {
                  return depthOf(a) < depthOf(b);
                });
  // One group per item, even for equal meshes: merging them could break the back-to-front order
  // that blending needs.
  for (const Transparent& t : m_transparent) {
    const DrawItem& it = items[t.item];
    FramePlan::Group g;
    g.mesh = t.meshSlot;
    g.texture = textureKey(it.material.texture);
    g.lit = it.material.lit;
    g.transparent = true;
    g.first = uint32_t(p.instances.size());
    g.count = 1;
    p.groups.push_back(g);
    addInstance(it);
  }
  for (const FramePlan::Group& g : p.groups)
    st.triangles += int(m_meshes[g.mesh].cpu.triangleCount() * g.count);
  st.instanceGroups = int(p.groups.size());

  for (StaticBatchHandle h : list.staticBatches()) {
    uint32_t slot;
    const BatchSlot* b = lookup(const_cast<std::vector<BatchSlot>&>(m_batches), h.id, &slot);
    if (!b) {
      ++st.invalidItems;
      continue;
    }
    for (uint32_t gi = 0; gi < b->groups.size(); ++gi) {
      const StaticBatchGroup& g = b->groups[gi];
      if (g.indices.empty()) continue;
      if (m_culling && !frustum.visible(g.bounds)) {
        ++st.culledItems;
        continue;
      }
      // The texture is resolved anew each frame, so one destroyed after the batch was built yields
      // key 0 rather than a stale slot.
      p.batchGroups.push_back(FramePlan::BatchGroup{slot, gi, textureKey(g.texture)});
      st.triangles += int(g.indices.size() / 3);
    }
  }
  // Opaque batch groups before blended ones, the opaque ones nearest first (cells along the street).
  const auto firstBlended = std::stable_partition(
      p.batchGroups.begin(), p.batchGroups.end(),
      [&](const FramePlan::BatchGroup& bg) { return !m_batches[bg.batch].groups[bg.group].transparent; });
  auto cellDepth = [&](const FramePlan::BatchGroup& bg) {
    return glm::dot(m_batches[bg.batch].groups[bg.group].bounds.center() - camera.position, forward);
  };
  // std::sort with a full tie-break: the same order every frame, and no buffer (stable_sort allocates).
  std::sort(p.batchGroups.begin(), firstBlended,
            [&](const FramePlan::BatchGroup& a, const FramePlan::BatchGroup& b) {
              const float da = cellDepth(a), db = cellDepth(b);
              if (da != db) return da < db;
              return a.batch != b.batch ? a.batch < b.batch : a.group < b.group;
            });

  for (const BlobShadowItem& s : list.blobShadows()) {
    // A flat slab around the blob, 0.05 in its vertical extent. Culled shadows are not added to
    // `culledItems`.
    Aabb box = Aabb::fromCenterExtents(s.position, Vec3(s.radius, 0.05f, s.radius));
    if (m_culling && !frustum.visible(box)) continue;
    // The two vectors are parallel: entry i of one belongs to entry i of the other, so both pushes
    // must stay together.
    p.shadows.push_back(Vec4(s.position, s.radius));
    p.shadowStrength.push_back(s.strength);
  }
  st.blobShadows = int(p.shadows.size());
  st.particles = int(list.particles().size());
}

// The plan must come first, since it resets the statistics that the backend then receives to
// update.
void Renderer::render(const CameraView& camera, const Environment& environment, const DrawList& list) {
  plan(camera, list);
  draw(m_plan, environment, list, m_stats);
}

bool Renderer::readPixels(Image& out) {
  Image img;
  if (!readRawPixels(img) || img.empty()) return false;
  const size_t row = size_t(img.width) * 4;
  // Swaps rows from the outside in. With height 5, rows 0 and 4 then 1 and 3 trade places, and the
  // middle row stays.
  for (int y = 0; y < img.height / 2; ++y)
    std::swap_ranges(img.pixels.begin() + ptrdiff_t(size_t(y) * row),
                     img.pixels.begin() + ptrdiff_t(size_t(y + 1) * row),
                     img.pixels.begin() + ptrdiff_t(size_t(img.height - 1 - y) * row));
  out = std::move(img);
  return true;
}

bool Renderer::screenshot(const std::string& path) {
  Image img;
  if (!readRawPixels(img) || img.empty()) {
    logError("RENDER: [{}] no frame to read, screenshot skipped", path);
    return false;
  }
  // GL rows run bottom to top: written with a negative stride.
  return img.writePng(path, true);
}

}  // namespace kb
