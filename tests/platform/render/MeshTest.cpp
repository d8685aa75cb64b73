/*
 * Builds a table of generated meshes and runs the same geometric checks on each row, then tests
 * bounds, appending and kind names on their own. A row carries the finished mesh with its expected
 * triangle count, and a closed shape may add a volume. Index range is proved first, because the
 * later loops fetch vertices through the indices unguarded. Edge pairing and signed volume come
 * last and apply to closed shapes only.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

#include "platform/render/Mesh.h"

using namespace kb;

namespace {

struct MeshCase {
  const char* name;
  Mesh mesh;
  size_t triangles;
  bool closed;
  float volume;     // expected enclosed volume (closed meshes), 0 = don't check
  float tolerance;  // relative
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in MeshCase's namespace;
// without it a failing row would print as raw bytes.
void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

// Triangle counts are written as formulas. A rounded box face has (2n+1)² cells of two triangles,
// so n = 3 gives 12 × 49. At full radius the flat middle strip vanishes and (2n)² cells remain, so
// n = 4 gives 12 × 64. Flat facets only approximate curved volumes, hence the looser tolerances
// there.
std::vector<MeshCase> meshCases() {
  const float pi = kPi;
  return {
      {"Box", Mesh::box(Vec3(1, 2, 3)), 12, true, 6.0f, 1e-4f},
      {"RoundedBoxChamfer", Mesh::roundedBox(Vec3(1), 0.2f, 1), size_t{12} * 9, true, 0, 0},
      {"RoundedBox", Mesh::roundedBox(Vec3(2, 1, 1), 0.25f, 3), size_t{12} * 49, true,
       // The inner box (1.5 × 0.5 × 0.5) grown by a ball of radius 0.25.
       0.375f + 2 * 0.25f * 1.75f + pi * 0.0625f * 2.5f + 4.0f / 3.0f * pi * 0.015625f, 0.01f},
      {"RoundedBoxFullRadius", Mesh::roundedBox(Vec3(1), 0.5f, 4), size_t{12} * 64, true,
       4.0f / 3.0f * pi * 0.125f, 0.03f},
      {"RoundedBoxZeroRadiusIsABox", Mesh::roundedBox(Vec3(1), 0, 3), 12, true, 1.0f, 1e-4f},
      {"Capsule", Mesh::capsule(0.5f, 2.0f, 16, 6), size_t{4} * 6 * 16, true,
       pi * 0.25f * 1.0f + 4.0f / 3.0f * pi * 0.125f, 0.05f},
      {"CapsuleThatIsASphere", Mesh::capsule(0.5f, 0.5f, 12, 4), size_t{4} * 4 * 12 - size_t{2} * 12, true, 0,
       0},
      {"Cylinder", Mesh::cylinder(0.5f, 2.0f, 24), size_t{4} * 24, true, pi * 0.25f * 2.0f, 0.015f},
      {"Sphere", Mesh::sphere(1.0f, 24, 16), size_t{2} * 24 * 15, true, 4.0f / 3.0f * pi, 0.03f},
      {"SphereMinimal", Mesh::sphere(1.0f, 3, 2), size_t{2} * 3 * 1, true, 0, 0},
      {"Plane", Mesh::plane(Vec2(4, 2), 3), size_t{2} * 9, false, 0, 0},
      {"Quad", Mesh::quad(), 2, false, 0, 0},
  };
}

// Signed volume by the divergence theorem; positive when the winding faces outward.
float signedVolume(const Mesh& m) {
  double v = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
         c = m.vertices[m.indices[i + 2]].position;
    // A signed tetrahedron between the origin and this triangle. The parts outside the mesh
    // cancel, so the origin need not lie inside it.
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return float(v);
}

using Key = std::tuple<long, long, long>;
// Rounds to a 0.0001 grid, so vertices split for their normal or uv share one key: 0.25 becomes
// 2500.
Key weld(Vec3 p) { return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; }

class MeshTable : public ::testing::TestWithParam<MeshCase> {};

}  // namespace

TEST_P(MeshTable, IsWellFormed) {
  const MeshCase& c = GetParam();
  const Mesh& m = c.mesh;
  ASSERT_EQ(m.indices.size() % 3, 0u);
  EXPECT_EQ(m.triangleCount(), c.triangles);
  for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
  for (const MeshVertex& v : m.vertices) {
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    EXPECT_GE(v.uv.x, -1e-4f);
    EXPECT_LE(v.uv.x, 1 + 1e-4f);
  }
  // Every triangle has area, and its winding agrees with its vertex normals (faces outward).
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                     &d = m.vertices[m.indices[i + 2]];
    // The length of n is twice the triangle's area, and its direction follows from the order of
    // the corners.
    Vec3 n = glm::cross(b.position - a.position, d.position - a.position);
    ASSERT_GT(glm::length(n), 1e-8f) << "degenerate triangle " << i / 3;
    EXPECT_GT(glm::dot(n, a.normal + b.normal + d.normal), 0) << "triangle " << i / 3 << " winds inward";
  }
  if (!c.closed) return;
  // Closed: with equal positions merged, each directed edge appears once and its reverse once.
  std::map<std::pair<Key, Key>, int> edges;
  for (size_t i = 0; i < m.indices.size(); i += 3)
    for (int e = 0; e < 3; ++e) {
      Key a = weld(m.vertices[m.indices[i + e]].position),
          b = weld(m.vertices[m.indices[i + (e + 1) % 3]].position);
      ++edges[{a, b}];
    }
  for (const auto& [edge, count] : edges) {
    // A second use in one direction means a repeated triangle or a neighbour wound the other way.
    ASSERT_EQ(count, 1) << c.name << ": an edge is used twice in one direction";
    auto rev = edges.find({edge.second, edge.first});
    ASSERT_TRUE(rev != edges.end()) << c.name << ": open edge";
  }
  float vol = signedVolume(m);
  // Edges pair up just as well in a mesh turned inside out; the sign of the volume tells the two
  // apart.
  EXPECT_GT(vol, 0);
  if (c.volume > 0) {
    EXPECT_NEAR(vol, c.volume, c.volume * c.tolerance) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Mesh, MeshTable, ::testing::ValuesIn(meshCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mesh, ShapesAreCentredWithTheirSize) {
  Aabb b = Mesh::roundedBox(Vec3(2, 1, 0.5f), 0.1f, 2).bounds();
  EXPECT_NEAR(b.min.x, -1, 1e-4f);
  EXPECT_NEAR(b.max.y, 0.5f, 1e-4f);
  EXPECT_NEAR(b.max.z, 0.25f, 1e-4f);
  // The height includes the round caps: 1.8 spans -0.9 to 0.9.
  Aabb c = Mesh::capsule(0.3f, 1.8f).bounds();
  EXPECT_NEAR(c.max.y, 0.9f, 1e-4f);
  EXPECT_NEAR(c.min.y, -0.9f, 1e-4f);
  EXPECT_NEAR(c.max.x, 0.3f, 1e-2f);
}

TEST(Mesh, AppendTransformsAndKeepsMirroredWindingOutward) {
  Mesh merged;
  merged.append(Mesh::box(), glm::translate(Mat4(1), Vec3(3, 0, 0)));
  merged.append(Mesh::box(), glm::scale(Mat4(1), Vec3(-2, 1, 1)));  // mirrored
  EXPECT_EQ(merged.triangleCount(), 24u);
  // The mirrored box has volume 2. If append kept its index order, it would count as -2 and the
  // sum would be -1.
  EXPECT_NEAR(signedVolume(merged), 1.0f + 2.0f, 1e-4f);
  for (const MeshVertex& v : merged.vertices) EXPECT_NEAR(glm::length(v.normal), 1, 1e-5f);
}

TEST(Mesh, KindNamesRoundTripAndUnknownNamesAreRefused) {
  // The bound covers kinds 0 to 6; a kind with a higher number is not visited until it is raised.
  for (int k = 0; k < 7; ++k) {
    MeshKind out = MeshKind::Quad;
    ASSERT_TRUE(parseMeshKind(meshKindName(MeshKind(k)), out));
    EXPECT_EQ(int(out), k);
    EXPECT_GT(Mesh::builtIn(MeshKind(k)).triangleCount(), 0u);
  }
  MeshKind out = MeshKind::Sphere;
  EXPECT_FALSE(parseMeshKind("Box", out));
  EXPECT_FALSE(parseMeshKind(nullptr, out));
  // A refused name leaves the output as the caller set it.
  EXPECT_EQ(out, MeshKind::Sphere);
}
