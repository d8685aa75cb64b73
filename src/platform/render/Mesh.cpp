/*
 * Generates the built-in shapes as indexed triangles and merges meshes. Round shapes describe a
 * profile that lathe revolves around y; flat-sided ones lay grids with boxFace, whose callback
 * sets each position and normal. Both builders wind triangles counter-clockwise seen from outside,
 * and append preserves that under mirroring. Vertices are shared only where the normal is
 * continuous, so a hard edge needs its points twice.
 */
#include "platform/render/Mesh.h"

#include <cstring>

namespace kb {

namespace {

// A point of a profile revolved around y: radius from the axis, height, and the normal in (r, y).
struct ProfilePoint {
  float r, y, nr, ny;
  float v;  // texture v
};

// Revolves a profile (top to bottom) around the y axis. Bands between two points at the same place
// (normal splits) are skipped; bands touching the axis become fans.
Mesh lathe(const std::vector<ProfilePoint>& profile, int segments) {
  Mesh m;
  // One column more than there are segments: the last repeats the first position with u = 1, so
  // the texture does not run backwards across the seam.
  const int cols = segments + 1;
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s <= segments; ++s) {
      float u = float(s) / float(segments);
      float a = u * 2.0f * kPi;
      float c = std::cos(a), sn = std::sin(a);
      MeshVertex v;
      v.position = Vec3(p.r * sn, p.y, p.r * c);
      v.normal = glm::normalize(Vec3(p.nr * sn, p.ny, p.nr * c));
      v.uv = Vec2(u, p.v);
      m.vertices.push_back(v);
    }
  }
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    const ProfilePoint &a = profile[i], &b = profile[i + 1];
    if (std::fabs(a.r - b.r) < 1e-7f && std::fabs(a.y - b.y) < 1e-7f) continue;
    // Each profile point owns cols consecutive vertices, so the ring offsets hold even after a
    // skipped band.
    uint32_t ra = uint32_t(i * cols), rb = uint32_t((i + 1) * cols);
    for (int s = 0; s < segments; ++s) {
      uint32_t a0 = ra + s, a1 = ra + s + 1, b0 = rb + s, b1 = rb + s + 1;
      // Going down the profile and around +angle, (a0, b0, b1) faces outward.
      if (a.r > 1e-7f && b.r > 1e-7f) {
        m.indices.insert(m.indices.end(), {a0, b0, b1, a0, b1, a1});
      } else if (a.r <= 1e-7f) {
        // The upper ring is a single point here, so a0 and a1 coincide and the second triangle
        // would have no area. In the branch below b0 and b1 coincide instead.
        m.indices.insert(m.indices.end(), {a0, b0, b1});
      } else {
        m.indices.insert(m.indices.end(), {a0, b0, a1});
      }
    }
  }
  return m;
}

// One face of a box: a grid over (u, v) axes at +w, each grid point mapped by `place`.
template <class Place>
void boxFace(Mesh& m, Vec3 w, Vec3 u, Vec3 v, const std::vector<float>& us, const std::vector<float>& vs,
             Vec2 uvScale, Place place) {
  uint32_t base = uint32_t(m.vertices.size());
  for (size_t j = 0; j < vs.size(); ++j) {
    for (size_t i = 0; i < us.size(); ++i) {
      MeshVertex vert;
      place(w, u * us[i] + v * vs[j], vert);
      // Grid coordinates are centred on 0, hence the half added. For a face 2 wide, -1 maps to 0
      // and 1 maps to 1.
      vert.uv = Vec2(us[i] / uvScale.x + 0.5f, vs[j] / uvScale.y + 0.5f);
      m.vertices.push_back(vert);
    }
  }
  uint32_t row = uint32_t(us.size());
  for (uint32_t j = 0; j + 1 < vs.size(); ++j) {
    for (uint32_t i = 0; i + 1 < us.size(); ++i) {
      uint32_t a = base + j * row + i, b = a + 1, c = a + row, d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
  }
}

struct FaceAxes {
  Vec3 w, u, v;  // u × v = w, so (u, v) counter-clockwise seen from outside
};
const FaceAxes kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

// With a signed unit axis this picks out the matching extent whatever the sign: half size (1, 2,
// 3) against (0, 0, -1) gives 3.
float absDot(Vec3 a, Vec3 b) { return std::fabs(glm::dot(a, b)); }

}  // namespace

Aabb Mesh::bounds() const {
  Aabb b;
  for (const MeshVertex& v : vertices) b.grow(v.position);
  return b;
}

void Mesh::append(const Mesh& other, const Mat4& transform) {
  // The inverse transpose keeps normals perpendicular to the surface under uneven scale. Scaling x
  // by 2 turns the direction (1, 1, 0) into (0.5, 1, 0), which is then normalised.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(transform)));
  uint32_t base = uint32_t(vertices.size());
  vertices.reserve(vertices.size() + other.vertices.size());
  for (MeshVertex v : other.vertices) {
    v.position = Vec3(transform * Vec4(v.position, 1.0f));
    Vec3 n = nm * v.normal;
    float len = glm::length(n);
    v.normal = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    vertices.push_back(v);
  }
  // A mirroring transform turns the winding inside out; swap two corners to keep it outward.
  bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
  indices.reserve(indices.size() + other.indices.size());
  // Indices are taken in threes; an incomplete triple at the end is dropped.
  for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    uint32_t a = other.indices[i] + base, b = other.indices[i + 1] + base, c = other.indices[i + 2] + base;
    if (mirrored) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
}

Mesh Mesh::box(Vec3 size) {
  Mesh m;
  Vec3 h = glm::abs(size) * 0.5f;
  for (const FaceAxes& f : kFaces) {
    float hu = absDot(f.u, h), hv = absDot(f.v, h);
    // The tiny addend prevents 0 / 0 in the texture coordinates of a box with no thickness on some
    // axis.
    boxFace(m, f.w, f.u, f.v, {-hu, hu}, {-hv, hv}, Vec2(2 * hu, 2 * hv) + 1e-12f,
            [&](Vec3 w, Vec3 p, MeshVertex& out) {
              out.position = p + w * absDot(w, h);
              out.normal = w;
            });
  }
  return m;
}

Mesh Mesh::roundedBox(Vec3 size, float radius, int segments) {
  Vec3 h = glm::abs(size) * 0.5f;
  // Limiting the radius to the smallest half extent keeps the inner box from turning negative. A
  // unit cube with radius 0.5 shrinks it to a point, and the result is a sphere.
  float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
  // Without a radius the offset normalised below would have no length, so the plain box takes
  // over.
  if (r <= 1e-6f) return box(size);
  segments = std::clamp(segments, 1, 16);
  Vec3 inner = h - Vec3(r);
  Mesh m;
  for (const FaceAxes& f : kFaces) {
    float iu = absDot(f.u, inner), iv = absDot(f.v, inner);
    // Grid lines placed so the projected points step evenly in angle across the bevel.
    auto lines = [&](float in) {
      // The tangent runs up to tan 45° = 1, so the outermost line lies at in + r, the full half
      // extent, where neighbouring faces meet. With in = 0.4, r = 0.1 and two segments the
      // positive lines are 0.4, 0.441 and 0.5.
      std::vector<float> out;
      for (int k = segments; k >= 1; --k)
        out.push_back(-in - r * std::tan(float(k) / segments * kPi * 0.25f));
      out.push_back(-in);
      // With no flat part both inner lines would fall on 0 and enclose a strip without width.
      if (in > 1e-6f) out.push_back(in);
      for (int k = 1; k <= segments; ++k) out.push_back(in + r * std::tan(float(k) / segments * kPi * 0.25f));
      return out;
    };
    float iw = absDot(f.w, inner);
    boxFace(m, f.w, f.u, f.v, lines(iu), lines(iv), Vec2(2 * absDot(f.u, h), 2 * absDot(f.v, h)),
            [&](Vec3 w, Vec3 p, MeshVertex& out) {
              // The grid point starts on the flat face plane, then is pulled to distance r from
              // the nearest point of the inner box. Over the flat part that leaves it in place
              // with normal w; past an edge or corner it bends round. q is at least r from the
              // inner box, so the normalisation has a length to work with.
              Vec3 q = p + w * (iw + r);
              Vec3 c = glm::clamp(q, -inner, inner);
              Vec3 n = glm::normalize(q - c);
              out.position = c + n * r;
              out.normal = n;
            });
  }
  return m;
}

Mesh Mesh::capsule(float radius, float height, int segments, int rings) {
  radius = std::max(radius, 1e-4f);
  segments = std::clamp(segments, 3, 256);
  rings = std::clamp(rings, 1, 128);
  // The height includes both caps. Radius 0.5 and height 2 leave half = 0.5; a height below twice
  // the radius gives a sphere, never a squashed capsule.
  float half = std::max(height * 0.5f - radius, 0.0f);
  float total = 2 * (half + radius);
  std::vector<ProfilePoint> p;
  for (int i = 0; i <= rings; ++i) {  // top cap, pole to equator
    float a = float(i) / rings * kPi * 0.5f;
    float nr = std::sin(a), ny = std::cos(a);
    float y = half + radius * ny;
    p.push_back({radius * nr, y, nr, ny, 0.5f + y / total});
  }
  // The equator is emitted a second time, lower by the straight part, and the band between the two
  // rings forms the wall. When half is 0 they coincide and lathe skips that band.
  for (int i = 0; i <= rings; ++i) {  // bottom cap, equator to pole
    float a = kPi * 0.5f + float(i) / rings * kPi * 0.5f;
    float nr = std::sin(a), ny = std::cos(a);
    float y = -half + radius * ny;
    // The sine of a float pi is only close to 0, so the pole's radius and horizontal normal are
    // set to exactly 0.
    p.push_back({i == rings ? 0.0f : radius * nr, y, i == rings ? 0.0f : nr, ny, 0.5f + y / total});
  }
  p.front().r = 0;
  p.front().nr = 0;
  return lathe(p, segments);
}

Mesh Mesh::cylinder(float radius, float height, int segments) {
  radius = std::max(radius, 1e-4f);
  segments = std::clamp(segments, 3, 256);
  float h = std::fabs(height) * 0.5f;
  // Each rim point appears twice, with the cap's normal and the side's, which keeps the edge
  // sharp. Since v is constant over a cap, it samples a single row of the texture.
  return lathe({{0, h, 0, 1, 1},
                {radius, h, 0, 1, 1},
                {radius, h, 1, 0, 1},
                {radius, -h, 1, 0, 0},
                {radius, -h, 0, -1, 0},
                {0, -h, 0, -1, 0}},
               segments);
}

Mesh Mesh::sphere(float radius, int segments, int rings) {
  radius = std::max(radius, 1e-4f);
  segments = std::clamp(segments, 3, 256);
  // At least two rings, because one would leave just the poles with no surface between them.
  rings = std::clamp(rings, 2, 256);
  std::vector<ProfilePoint> p;
  for (int i = 0; i <= rings; ++i) {
    float a = float(i) / rings * kPi;
    float nr = (i == 0 || i == rings) ? 0.0f : std::sin(a), ny = std::cos(a);
    p.push_back({radius * nr, radius * ny, nr, ny, 1.0f - float(i) / rings});
  }
  return lathe(p, segments);
}

Mesh Mesh::plane(Vec2 size, int divisions) {
  divisions = std::clamp(divisions, 1, 1024);
  Mesh m;
  Vec2 h = glm::abs(size) * 0.5f;
  std::vector<float> us, vs;
  for (int i = 0; i <= divisions; ++i) {
    us.push_back(-h.x + 2 * h.x * float(i) / divisions);
    vs.push_back(-h.y + 2 * h.y * float(i) / divisions);
  }
  // v runs towards -z so that u × v points up and the plane faces +y. It has one side; n divisions
  // give (n + 1)² vertices and 2n² triangles.
  boxFace(m, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, us, vs, Vec2(2 * h.x, 2 * h.y) + 1e-12f,
          [](Vec3, Vec3 p, MeshVertex& out) {
            out.position = p;
            out.normal = Vec3(0, 1, 0);
          });
  return m;
}

Mesh Mesh::quad() {
  Mesh m;
  boxFace(m, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-0.5f, 0.5f}, {-0.5f, 0.5f}, Vec2(1),
          [](Vec3, Vec3 p, MeshVertex& out) {
            out.position = p;
            out.normal = Vec3(0, 0, 1);
          });
  return m;
}

Mesh Mesh::builtIn(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
      return box();
    case MeshKind::RoundedBox:
      return roundedBox();
    case MeshKind::Capsule:
      return capsule(0.5f, 2.0f);
    case MeshKind::Cylinder:
      return cylinder();
    case MeshKind::Sphere:
      return sphere();
    case MeshKind::Plane:
      return plane();
    case MeshKind::Quad:
      return quad();
  }
  // Reached for a value outside the enum, and matches the "box" that meshKindName returns for it.
  return box();
}

namespace {
// Indexed by the numeric value of MeshKind, so the order must follow the enum. The count 7 is
// repeated in both functions below and has to change with this list.
const char* const kKindNames[] = {"box", "roundedBox", "capsule", "cylinder", "sphere", "plane", "quad"};
}

const char* meshKindName(MeshKind kind) {
  int i = int(kind);
  return i >= 0 && i < 7 ? kKindNames[i] : "box";
}

// Matches the exact spelling, case included. On failure, a null name included, out keeps its
// previous value.
bool parseMeshKind(const char* name, MeshKind& out) {
  if (!name) return false;
  for (int i = 0; i < 7; ++i) {
    if (std::strcmp(name, kKindNames[i]) == 0) {
      out = MeshKind(i);
      return true;
    }
  }
  return false;
}

}  // namespace kb
